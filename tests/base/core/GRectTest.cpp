#include <gtest/gtest.h>

#include <limits>

#include "base/core/GMatrix.h"
#include "base/core/GRect.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(GRect, TransformGivesTheBoundingBoxOfTheCorners) {
    struct Case {
        GRect rect;
        GMatrix m;
        GRect expected;
    } const cases[] = {
        {{0, 0, 612, 792}, {0, -1, 1, 0, 0, 612}, {0, 0, 792, 612}},
        {{10, 20, 30, 60}, {1, 0, 0, 1, 5, -5}, {15, 15, 35, 55}},
        {{10, 20, 30, 60}, {-1, 0, 0, -1, 0, 0}, {-30, -60, -10, -20}},
        {{1, 1, 3, 3}, {0.5, 0.5, -0.5, 0.5, 0, 0}, {-1, 1, 1, 3}},
        // Unbounded sides stay unbounded; 0 times infinity gives 0.
        {{0, 0, kInf, 10}, {1, 0, 0, 1, 0, 0}, {0, 0, kInf, 10}},
        {{-kInf, -kInf, kInf, kInf}, {0, 1, -1, 0, 5, 5}, {-kInf, -kInf, kInf, kInf}},
        {{0, 0, kInf, 10}, {0, 1, 1, 0, 0, 0}, {0, 0, 10, kInf}},
    };
    for (const auto& c : cases) {
        GRect r = c.rect;
        r.Transform(c.m);
        EXPECT_EQ(r, c.expected) << c.rect.x0 << " " << c.rect.y0 << " " << c.rect.x1 << " " << c.rect.y1;
    }
}

TEST(GRect, TheOriginAloneIsNotEmpty) {
    GRect r{0, 0, 0, 0};
    r.Transform(GMatrix{});
    EXPECT_EQ(r, (GRect{-GRect::kOriginEpsilon, -GRect::kOriginEpsilon, GRect::kOriginEpsilon,
                        GRect::kOriginEpsilon}));
    EXPECT_FALSE(r.IsEmpty());
    GRect point;
    point.AddPoint(3, 4);
    EXPECT_EQ(point, (GRect{3, 4, 3, 4}));
    point.AddPoint(-1, 10);
    EXPECT_EQ(point, (GRect{-1, 4, 3, 10}));
}

TEST(GMatrix, ProductsAndTolerantEquality) {
    GMatrix rotate{0, 1, -1, 0, 0, 0};
    GMatrix shift{1, 0, 0, 1, 10, 20};
    GPoint p = rotate.Then(shift).Apply({1, 0});
    EXPECT_EQ(p, (GPoint{10, 21}));
    p = shift.Then(rotate).Apply({1, 0});
    EXPECT_EQ(p, (GPoint{-20, 11}));
    EXPECT_TRUE(GMatrix{}.IsEqual({1.00001, 0, 0, 1, 0, 0.00001}));
    EXPECT_FALSE(GMatrix{}.IsEqual({1.001, 0, 0, 1, 0, 0}));
    GPoint q = GMatrix{1, 0, 0, 1, -kInf, 0}.ApplyExtended({kInf, 3});
    EXPECT_EQ(q, (GPoint{kInf, 3}));  // both infinities: the old value stays
}
