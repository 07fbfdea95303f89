#include <gtest/gtest.h>

#include <vector>

#include "pdf/content/GQuad.h"

namespace {

GQuad Points(GPoint p0, GPoint p1, GPoint p2, GPoint p3) {
    GQuad quad;
    quad.points[0] = p0;
    quad.points[1] = p1;
    quad.points[2] = p2;
    quad.points[3] = p3;
    return quad;
}

TEST(GQuadTest, BoundsTakeThePointsInOrderAndKeepTheOriginVisible) {
    constexpr double e = GRect::kOriginEpsilon;
    struct Case {
        const char* name;
        GQuad quad;
        GRect bounds;
    };
    const std::vector<Case> cases = {
        // An empty text run at the origin: four equal points.
        {"all at the origin", GQuad(), {-e, -e, e, e}},
        {"all at one other point", Points({3, 4}, {3, 4}, {3, 4}, {3, 4}), {3, 4, 3, 4}},
        {"away from the origin", GQuad(GRect{5, 6, 10, 12}), {5, 6, 10, 12}},
        // The first point makes the tiny box, the rest widen it.
        {"from the origin", GQuad(GRect{0, 0, 10, 20}), {-e, -e, 10, 20}},
        // The origin met later widens as any point does.
        {"through the origin", Points({4, 4}, {0, 0}, {-2, 6}, {4, 6}), {-2, 0, 4, 6}},
        {"turned", Points({0, 5}, {5, 0}, {10, 5}, {5, 10}), {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.quad.GetBounds(), c.bounds);
    }
}

TEST(GQuadTest, ContainsRectTakesCornersOnTheEdgesAndEitherTurn) {
    const GQuad square(GRect{0, 0, 10, 10});
    // The same square walked the other way round.
    const GQuad reversed = Points({0, 0}, {0, 10}, {10, 10}, {10, 0});
    const GQuad diamond = Points({5, 0}, {10, 5}, {5, 10}, {0, 5});
    struct Case {
        const char* name;
        const GQuad* quad;
        GRect rect;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"inside", &square, {2, 2, 8, 8}, true},
        {"the quad itself", &square, {0, 0, 10, 10}, true},
        {"one corner out", &square, {2, 2, 11, 8}, false},
        {"around", &square, {-1, -1, 11, 11}, false},
        {"apart", &square, {20, 20, 30, 30}, false},
        {"inside, other turn", &reversed, {2, 2, 8, 8}, true},
        {"one corner out, other turn", &reversed, {2, 2, 8, 12}, false},
        {"inside a diamond", &diamond, {4, 4, 6, 6}, true},
        // Its corners lie outside the diamond's edges though its centre is in.
        {"the diamond's box", &diamond, {0, 0, 10, 10}, false},
        {"a point on an edge", &diamond, {7.5, 7.5, 7.5, 7.5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.quad->ContainsRect(c.rect), c.inside);
    }
}

}  // namespace
