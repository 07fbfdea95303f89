#include <gtest/gtest.h>

#include <limits>

#include "base/core/GArray.h"
#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The codes of the records in order, as digits.
std::string Ops(const GPathBuffer& path) {
    std::string s;
    GPathIterator it(path);
    while (it.Next()) s += static_cast<char>('0' + it.GetOp());
    return s;
}

// The anchor points, as "x,y" joined by spaces.
std::string Anchors(const GPathBuffer& path) {
    std::string s;
    for (int32_t i = 0; i < path.CountAnchorPoints(); ++i) {
        GPoint p;
        path.GetAnchorPoint(i, p);
        char item[64];
        std::snprintf(item, sizeof item, "%s%g,%g", i ? " " : "", p.x, p.y);
        s += item;
    }
    return s;
}

GPathBuffer Polygon(std::initializer_list<GPoint> points, bool close) {
    GPathBuffer path;
    bool first = true;
    for (const GPoint& p : points) {
        if (first) {
            path.MoveTo(p);
        } else {
            path.LineTo(p);
        }
        first = false;
    }
    if (close) path.ClosePath();
    return path;
}

}  // namespace

TEST(GPathBuffer, RecordsAndTheirSizes) {
    GPathBuffer path = Polygon({{0, 0}, {5, 0}}, true);
    EXPECT_EQ(path.GetData().GetLength(), 35);
    EXPECT_TRUE(path.IsClosed());
    EXPECT_EQ(path.CountAnchorPoints(), 2);
    EXPECT_EQ(path.GetData().GetCapacity(), 126);
    path.CurveTo({1, 1}, {2, 2}, {3, 3});
    path.CurveToV({4, 4}, {5, 5});
    path.CurveToY({6, 6}, {7, 7});
    path.AppendRect({1, 2}, {3, 4});
    EXPECT_EQ(Ops(path),
              "137456"
              "2");
    EXPECT_EQ(path.GetData().GetLength(), 35 + 49 + 33 + 33 + 33);
    EXPECT_GE(path.GetData().GetCapacity(), 252);  // doubled once
    EXPECT_TRUE(path.IsClosed());
    for (uint8_t op = 1; op <= 7; ++op) {
        static const int32_t sizes[] = {0, 17, 33, 17, 49, 33, 33, 1};
        EXPECT_EQ(GPathBuffer::RecordSize(op), sizes[op]);
    }
    path.Compact();
    EXPECT_EQ(path.GetData().GetCapacity(), path.GetData().GetLength());
}

TEST(GPathBuffer, UnboundedRectanglesAndQueries) {
    GPathBuffer path;
    path.AppendRect(GRect{0, 0, kInf, 10});
    GPathIterator it(path);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetRectSize(), (GPoint{kInf, kInf}));

    GPathBuffer rect;
    rect.ResetToRect({1, 2}, {3, 4});
    GPoint p;
    EXPECT_EQ(rect.GetAnchorPoint(2, p), 3);
    EXPECT_EQ(p, (GPoint{4, 6}));
    EXPECT_EQ(rect.GetAnchorPoint(0, p), 1);
    p = {-1, -1};
    EXPECT_EQ(rect.GetAnchorPoint(4, p), 0);
    EXPECT_EQ(p, (GPoint{-1, -1}));

    GPathBuffer two = Polygon({{0, 0}, {5, 0}}, true);
    two.Append(Polygon({{9, 9}, {10, 9}}, true));
    two.GetCurrentPoint(p);
    EXPECT_EQ(p, (GPoint{9, 9}));
    EXPECT_TRUE(two.GetLastPoint(p));
    two.LineTo({3, 3});
    EXPECT_FALSE(two.GetLastPoint(p));
    EXPECT_EQ(p, (GPoint{3, 3}));
    two.GetStartPoint(p);
    EXPECT_EQ(p, (GPoint{0, 0}));
    GPathBuffer empty;
    p = {7, 7};
    empty.GetCurrentPoint(p);
    EXPECT_EQ(p, (GPoint{7, 7}));
    EXPECT_FALSE(empty.IsClosed());
}

TEST(GPathBuffer, TransformTurnsRectanglesIntoPolygons) {
    GPathBuffer rect;
    rect.ResetToRect({0, 0}, {10, 20});
    rect.Transform(GMatrix{0, 1, -1, 0, 100, 0});  // a quarter turn, then a shift
    EXPECT_EQ(Ops(rect), "13337");
    EXPECT_EQ(rect.GetData().GetLength(), 4 * 17 + 1);
    EXPECT_EQ(Anchors(rect), "100,0 100,10 80,10 80,0");

    GPathBuffer curve;
    curve.MoveTo({1, 1});
    curve.CurveTo({2, 2}, {3, 3}, {4, 4});
    curve.CurveToV({5, 5}, {6, 6});
    curve.ClosePath();
    curve.Transform(GMatrix{2, 0, 0, 2, 1, 0});
    EXPECT_EQ(Ops(curve), "1457");
    EXPECT_EQ(Anchors(curve), "3,2 9,8 13,12");

    GPathBuffer leading;
    leading.LineTo({1, 1});  // not a move: dropped by the transform
    leading.MoveTo({2, 2});
    leading.Transform(GMatrix{});
    EXPECT_EQ(Ops(leading), "1");
}

TEST(GPathBuffer, RectangleTests) {
    GPoint corners[4];
    GPathBuffer square = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    EXPECT_TRUE(square.IsRectangle(corners));
    EXPECT_EQ(corners[2], (GPoint{4, 4}));
    EXPECT_TRUE(Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, true).IsRectangle(corners));
    EXPECT_TRUE(Polygon({{0, 0}, {0, 3}, {6, 3}, {6, 0}}, true).IsRectangle(corners));
    EXPECT_FALSE(Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 9}}, true).IsRectangle(corners));
    EXPECT_FALSE(Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, false).IsRectangle(corners));
    EXPECT_FALSE(Polygon({{0, 0}, {2, 1}, {4, 0}, {2, -1}}, true).IsRectangle(corners));  // rhombus
    GPathBuffer record;
    record.AppendRect({1, 1}, {2, 2});
    EXPECT_TRUE(record.IsRectangle(corners));
    EXPECT_EQ(corners[1], (GPoint{3, 1}));
    record.AppendRect({1, 1}, {2, 2});
    EXPECT_FALSE(record.IsRectangle(corners));

    double shorter = 0;
    GPoint quad[4];
    GRectToQuad(GRect{0, 0, 3, 5}, quad);
    EXPECT_TRUE(GIsRectangleQuad(quad, shorter));
    EXPECT_DOUBLE_EQ(shorter, 3);
}

TEST(GPathBuffer, ReopenLastSubpath) {
    GPathBuffer closed = Polygon({{0, 0}, {5, 0}}, true);
    closed.ReopenLastSubpath();
    EXPECT_EQ(Ops(closed), "13");
    GPathBuffer rect;
    rect.ResetToRect({0, 0}, {1, 1});
    rect.ReopenLastSubpath();
    EXPECT_EQ(Ops(rect), "1333");
    GPathBuffer small;
    small.MoveTo({0, 0});
    small.ReopenLastSubpath();
    EXPECT_EQ(Ops(small), "1");
}

TEST(GPathBuffer, ReverseRunsTheOtherWay) {
    GPathBuffer path;
    path.MoveTo({0, 0});
    path.LineTo({1, 0});
    path.CurveTo({2, 0}, {3, 1}, {3, 2});
    path.CurveToV({3, 3}, {2, 3});
    path.ClosePath();
    path.Reverse();
    EXPECT_EQ(Ops(path), "16437");
    GPathIterator it(path);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetPoint(), (GPoint{2, 3}));
    ASSERT_TRUE(it.Next());
    GPoint c1, c2, end;
    it.GetTwoPoints(c1, end);  // v becomes y with the same control point
    EXPECT_EQ(c1, (GPoint{3, 3}));
    EXPECT_EQ(end, (GPoint{3, 2}));
    ASSERT_TRUE(it.Next());
    it.GetCurvePoints(c1, c2, end);
    EXPECT_EQ(c1, (GPoint{3, 1}));
    EXPECT_EQ(c2, (GPoint{2, 0}));
    EXPECT_EQ(end, (GPoint{1, 0}));

    GPathBuffer rect;
    rect.AppendRect({0, 0}, {2, 1});
    rect.Reverse();
    EXPECT_EQ(Ops(rect), "133337");
    EXPECT_EQ(Anchors(rect), "0,0 0,1 2,1 2,0 0,0");
}

TEST(GPathBuffer, RemoveAnchorPointsAndSplit) {
    GPathBuffer path = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    GArray<int32_t> drop;
    drop.Append(2);
    drop.Append(2);
    path.RemoveAnchorPoints(drop);
    EXPECT_EQ(Anchors(path), "0,0 1,0 0,1");
    EXPECT_EQ(Ops(path), "1337");
    GArray<int32_t> first;
    first.Append(0);
    path.RemoveAnchorPoints(first);
    EXPECT_EQ(Anchors(path), "1,0 0,1");
    GArray<int32_t> all;
    all.Append(1);
    path.RemoveAnchorPoints(all);
    EXPECT_TRUE(path.IsEmpty());

    GPathBuffer rect;
    rect.AppendRect({0, 0}, {2, 2});
    GArray<int32_t> corner;
    corner.Append(1);
    rect.RemoveAnchorPoints(corner);
    EXPECT_EQ(Anchors(rect), "0,0 2,2 0,2");

    GPathBuffer many = Polygon({{0, 0}, {1, 1}}, true);
    many.AppendRect({5, 5}, {1, 1});
    many.Append(Polygon({{9, 9}, {8, 8}}, false));
    GArray<GPathBuffer> parts;
    many.SplitSubpaths(parts);
    ASSERT_EQ(parts.GetCount(), 3);
    EXPECT_EQ(Ops(parts[0]), "137");
    EXPECT_EQ(Ops(parts[1]), "2");
    EXPECT_EQ(Ops(parts[2]), "13");
}

TEST(GPathIterator, UnknownAndCutRecords) {
    GPathBuffer path;
    path.MoveTo({1, 2});
    char* junk = path.AppendSpace(2);
    junk[0] = 9;  // unknown: skipped one byte at a time
    junk[1] = 3;  // a line record cut short by the end
    GPathIterator it(path);
    EXPECT_TRUE(it.Next());
    EXPECT_EQ(it.GetOp(), 1);
    EXPECT_TRUE(it.Next());
    EXPECT_EQ(it.GetOp(), 0);
    EXPECT_TRUE(it.Next());
    EXPECT_EQ(it.GetOp(), 0);
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(path.CountAnchorPoints(), 1);
    path.Transform(GMatrix{});
    EXPECT_EQ(Ops(path), "1");
}
