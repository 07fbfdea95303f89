#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/core/GArray.h"
#include "base/io/GAnchor.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

GRect Image(GRect r, const GMatrix& m) { return r.Transform(m); }

void ExpectNear(const GPoint& got, const GPoint& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

}  // namespace

TEST(GAnchor, RotateTable) {
    struct Case {
        int32_t angle;
        int32_t expected[9];
    } const cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},    {360, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {90, {0, 3, 1, 4, 2, 8, 5, 6, 7}},   {-270, {0, 3, 1, 4, 2, 8, 5, 6, 7}},
        {450, {0, 3, 1, 4, 2, 8, 5, 6, 7}},  {180, {0, 4, 3, 2, 1, 7, 8, 5, 6}},
        {-180, {0, 4, 3, 2, 1, 7, 8, 5, 6}}, {270, {0, 2, 4, 1, 3, 6, 7, 8, 5}},
        {-90, {0, 2, 4, 1, 3, 6, 7, 8, 5}},  {45, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        for (int32_t id = 0; id < 9; ++id)
            EXPECT_EQ(GAnchor::Rotate(c.angle, id), c.expected[id]) << c.angle << " " << id;
    }
    EXPECT_EQ(GAnchor::Rotate(0, 12), 12);
    EXPECT_EQ(GAnchor::Rotate(90, 12), -1);
    // Four quarter turns bring every anchor home.
    for (int32_t id = 0; id < 9; ++id) {
        int32_t a = id;
        for (int i = 0; i < 4; ++i) a = GAnchor::Rotate(90, a);
        EXPECT_EQ(a, id);
    }
}

TEST(GAnchor, PointsAndAlignment) {
    GRect r{10, 20, 30, 60};
    const GPoint points[9] = {{20, 40}, {10, 20}, {10, 60}, {30, 20}, {30, 60},
                              {10, 40}, {20, 60}, {30, 40}, {20, 20}};
    for (int32_t id = 0; id < 9; ++id) {
        EXPECT_EQ(GAnchor::GetPoint(r, id, 0), points[id]) << id;
        EXPECT_EQ(GAnchor::GetHorizontalAlignment(id) * 10 + GAnchor::GetVerticalAlignment(id) == 0, false);
        EXPECT_EQ(
            GAnchor::FromAlignment(GAnchor::GetHorizontalAlignment(id), GAnchor::GetVerticalAlignment(id)),
            id);
    }
    EXPECT_EQ(GAnchor::GetPoint(r, 9, 0), (GPoint{0, 0}));
    EXPECT_EQ(GAnchor::GetPoint(r, 1, 90), (GPoint{30, 20}));
    EXPECT_EQ(GAnchor::FromAlignment(2, 3), 0);
    EXPECT_EQ(GAnchor::FromAlignment(4, 2), 0);
    EXPECT_EQ(GAnchor::GetVerticalAlignment(11), 2);
}

TEST(GAnchor, AlignMatrixKeepsTheAnchorForEveryRotation) {
    const GRect box{0, 0, 612, 792};
    EXPECT_EQ(GAnchor::AlignMatrix(GMatrix{}, box, 1), GMatrix{});
    // A page turned by a quarter: [0 -1 1 0 0 612].
    EXPECT_EQ(GAnchor::AlignMatrix(GMatrix{0, -1, 1, 0, 0, 0}, box, 1), (GMatrix{0, -1, 1, 0, 0, 612}));
    const GRect shifted{100, 50, 300, 450};
    for (int32_t angle : {0, 90, 180, 270, -90, 30}) {
        for (int32_t anchor = 0; anchor < 9; ++anchor) {
            GMatrix m = GAnchor::AlignMatrix(GAnchor::RotationMatrix(angle), shifted, anchor);
            ExpectNear(GAnchor::GetPoint(Image(shifted, m), anchor, 0), GAnchor::GetPoint(shifted, anchor, 0),
                       "aligned anchor");
        }
    }
}

TEST(GAnchor, PlaceRotatedPutsTheContentAnchorOnThePageAnchor) {
    const GRect page{0, 0, 600, 800};
    const GRect content{0, 0, 100, 50};
    for (int32_t pageRotation : {0, 90, 180, 270}) {
        for (int32_t anchor = 0; anchor < 9; ++anchor) {
            GMatrix m = GAnchor::PlaceRotated(content, anchor, page, anchor, pageRotation, 0, 5, 7);
            GRect placed = Image(content, m);
            GPoint offset = GAnchor::RotationMatrix(pageRotation).Apply({5, 7});
            GPoint target = GAnchor::GetPoint(page, anchor, pageRotation);
            ExpectNear(GAnchor::GetPoint(placed, anchor, pageRotation),
                       {target.x + offset.x, target.y + offset.y}, "placed");
            // The content is turned with the page: its width lies along the page's turned x axis.
            double width = placed.x1 - placed.x0;
            EXPECT_NEAR(width, pageRotation % 180 == 0 ? 100 : 50, 1e-9);
        }
    }
}

TEST(GAnchor, RotateRectAndTurnPoint) {
    const GRect reference{0, 0, 600, 800};
    EXPECT_EQ(GAnchor::TurnPoint({10, 20}, reference, 0), (GPoint{10, 20}));
    EXPECT_EQ(GAnchor::TurnPoint({10, 20}, reference, 90), (GPoint{580, 10}));
    GRect r = GAnchor::RotateRect({10, 20, 110, 70}, reference, 90);
    EXPECT_EQ(r, (GRect{530, 10, 580, 110}));
    r = GAnchor::RotateRect({0, 0, 10, 10}, reference, 0);
    EXPECT_EQ(r, (GRect{-GRect::kOriginEpsilon, -GRect::kOriginEpsilon, 10, 10}));
}

TEST(GAnchor, RotateMatrixAboutFixesThePoint) {
    GMatrix scale{2, 0, 0, 3, 40, 50};
    GMatrix m = GAnchor::RotateMatrixAbout(scale, 90, 10, 20);
    ExpectNear(m.Apply({10, 20}), {10, 20}, "fixed point");
    EXPECT_NEAR(m.a, 3, 1e-12);
    EXPECT_NEAR(m.d, 2, 1e-12);
    EXPECT_NEAR(m.b, 0, 1e-12);
}

TEST(GAnchor, Classify) {
    const GRect outer{0, 0, 100, 100};
    EXPECT_EQ(GAnchor::Classify({40, 40, 60, 60}, outer, true), 0);
    EXPECT_EQ(GAnchor::Classify({40, 40, 60, 60}, outer, false), 8);
    EXPECT_EQ(GAnchor::Classify({40, 41, 60, 61}, outer, false), 6);
    EXPECT_EQ(GAnchor::Classify({0, 0, 10, 10}, outer, true), 1);
    EXPECT_EQ(GAnchor::Classify({90, 90, 100, 100}, outer, true), 4);
    EXPECT_EQ(GAnchor::Classify({-5, 40, 10, 60}, outer, true), 5);
    EXPECT_EQ(GAnchor::Classify({45, 95, 55, 110}, outer, true), 6);
}

TEST(GAnchor, FindClosestAndShapes) {
    GArray<int32_t> all;
    int32_t a = -1, b = -1;
    GPoint v;
    GAnchor::FindClosest({0, 0, 10, 10}, all, {12, 0, 20, 10}, all, a, b, v);
    EXPECT_EQ(a, 4);  // upper right of A beside upper left of B, found first
    EXPECT_EQ(b, 2);
    EXPECT_EQ(v, (GPoint{-2, 0}));

    double width = 0;
    EXPECT_TRUE(GAnchor::IsPortrait({0, 0, 10, 20}, width));
    EXPECT_EQ(width, 10);
    EXPECT_FALSE(GAnchor::IsPortrait({0, 0, 20, 10}, width));
    EXPECT_TRUE(GAnchor::IsPortrait({0, 0, kInf, 10}, width));
    EXPECT_EQ(width, kInf);
    EXPECT_EQ(GAnchor::MakePortrait({5, 5, 25, 15}), (GRect{5, 5, 15, 25}));
    EXPECT_EQ(GAnchor::MakePortrait({5, 5, 15, 25}), (GRect{5, 5, 15, 25}));
    EXPECT_EQ(GAnchor::MakeLandscape({5, 5, 15, 25}), (GRect{5, 5, 25, 15}));
    EXPECT_EQ(GAnchor::MakeLandscape({5, 5, 25, 15}), (GRect{5, 5, 25, 15}));
    EXPECT_TRUE(GAnchor::IsRectilinear({0, -1, 1, 0, 3, 4}));
    EXPECT_TRUE(GAnchor::IsRectilinear({2, 0.000001, 0, 3, 0, 0}));
    EXPECT_FALSE(GAnchor::IsRectilinear(GAnchor::RotationMatrix(30)));
    double lo = 5, hi = 1;
    EXPECT_FALSE(GInterval::IsValid(lo, hi));
    GInterval::Normalized(lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 5);
}
