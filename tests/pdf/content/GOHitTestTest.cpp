#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "pdf/content/GOHitPolygon.h"
#include "pdf/content/GOHitTestPath.h"
#include "pdf/content/GOHitTestPolygons.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GQuad.h"

namespace {

GQuad At(double x, double y, double r = 0.005) { return GQuad(GRect{x - r, y - r, x + r, y + r}); }

struct Stroke {
    Stroke(double width = 2, int cap = 0, int join = 0, double miter = 10, std::vector<double> dash = {},
           double phase = 0)
        : width(width), cap(cap), join(join), miter(miter), dash(std::move(dash)), phase(phase) {}
    double width;
    int cap;
    int join;
    double miter;
    std::vector<double> dash;
    double phase;
};

std::unique_ptr<GOPath> Stroked(const GPathBuffer& records, const Stroke& s) {
    auto path = std::make_unique<GOPath>();
    path->AppendPathBuffer(records);
    path->SetStroked(true);
    path->SetLineWidth(s.width);
    path->SetLineCap(s.cap);
    path->SetLineJoin(s.join);
    path->SetMiterLimit(s.miter);
    GArray<double> dash;
    for (double d : s.dash) dash.Append(d);
    path->SetDash(dash, s.phase);
    return path;
}

GPathBuffer Polyline(std::initializer_list<GPoint> points, bool closed = false) {
    GPathBuffer records;
    bool first = true;
    for (const GPoint& p : points) {
        if (first)
            records.MoveTo(p);
        else
            records.LineTo(p);
        first = false;
    }
    if (closed) records.ClosePath();
    return records;
}

TEST(GOHitTestTest, JoinsCapsAndDashesAsATable) {
    const GPathBuffer corner = Polyline({{0, 0}, {10, 0}, {10, 10}});
    const GPathBuffer line = Polyline({{0, 0}, {20, 0}});
    const GPathBuffer diagonal = Polyline({{0, 0}, {10, 10}});
    GPathBuffer rect;
    rect.AppendRect({0, 0}, {10, 10});
    // Out and back: a full turn at each end, in coordinates whose offsets
    // do not cancel exactly.
    const GPathBuffer back =
        Polyline({{54.41477328400174, 6.4346074657790435}, {26.37941043816604, 36.491628050842181}}, true);
    struct Case {
        const char* name;
        GPathBuffer records;
        Stroke stroke;
        GPoint at;
        bool hit;
    };
    const std::vector<Case> cases = {
        // A right angle has |T - J| = h·sqrt(2): mitred above that limit, bevelled below.
        {"miter 1.5 mitres", corner, {2, 0, 0, 1.5}, {10.9, -0.9}, true},
        {"miter 1.4 bevels", corner, {2, 0, 0, 1.4}, {10.9, -0.9}, false},
        {"miter 1 bevels", corner, {2, 0, 0, 1}, {10.9, -0.9}, false},
        {"bevel keeps the bevel", corner, {2, 0, 2}, {10.4, -0.4}, true},
        {"bevel cuts the corner", corner, {2, 0, 2}, {10.7, -0.7}, false},
        {"round join", corner, {2, 0, 1}, {10.7, -0.7}, true},
        {"round join ends at h", corner, {2, 0, 1}, {10.75, -0.75}, false},
        {"rectangle corners are joined", rect, {2, 0, 0}, {10.9, -0.9}, true},
        {"butt cap", line, {2, 0}, {-0.2, 0}, false},
        {"round cap", line, {2, 1}, {-0.7, 0.7}, true},
        {"round cap ends at h", line, {2, 1}, {-0.75, 0.75}, false},
        {"square cap", line, {2, 2}, {-0.9, 0.9}, true},
        {"square cap depth", line, {2, 2}, {-1.1, 0}, false},
        // The corners of a square cap reach sqrt(2) half widths across.
        {"square cap corner of a diagonal", diagonal, {2, 2, 2}, {-1.3, 0.05}, true},
        {"dash on", line, {2, 0, 0, 10, {3}}, {1.5, 0}, true},
        {"dash off", line, {2, 0, 0, 10, {3}}, {4.5, 0}, false},
        {"dash on again", line, {2, 0, 0, 10, {3}}, {7.5, 0}, true},
        {"dash 3 0 0 is 3", line, {2, 0, 0, 10, {3, 0, 0}}, {4.5, 0}, false},
        {"dash 3 0 0 on", line, {2, 0, 0, 10, {3, 0, 0}}, {7.5, 0}, true},
        {"dash phase", line, {2, 0, 0, 10, {2, 3}, 5}, {1, 0}, true},
        {"dash phase modulo", line, {2, 0, 0, 10, {2, 3}, 5e15 + 5}, {3, 0}, false},
        {"negative dash strokes solid", line, {2, 0, 0, 10, {-1, 2}}, {4.5, 0}, true},
        {"all-zero dash strokes solid", line, {2, 0, 0, 10, {0, 0}}, {4.5, 0}, true},
        {"zero on-length with round caps is a dot", line, {2, 1, 0, 10, {0, 4}}, {4.7, 0}, true},
        {"zero on-length dot is round", line, {2, 1, 0, 10, {0, 4}}, {2, 0}, false},
        {"miss far away", corner, {2}, {50, 50}, false},
        {"round join at a full turn back",
         back,
         {11.945520308859134, 0, 1},
         {54.795813218988357, 3.0719759245368792},
         true},
        {"round join at a full turn ends at h", back, {11.945520308859134, 0, 1}, {58.8, -1.2}, false},
        {"miter at a full turn bevels flat",
         back,
         {11.945520308859134, 0, 0, 10},
         {54.795813218988357, 3.0719759245368792},
         false},
    };
    for (const Case& c : cases) {
        auto path = Stroked(c.records, c.stroke);
        EXPECT_EQ(path->HitTest(At(c.at.x, c.at.y)), c.hit) << c.name;
    }
}

TEST(GOHitTestTest, WorkStaysBounded) {
    // A 1e-6 dash along a line of a million units.
    auto path = Stroked(Polyline({{0, 0}, {1e6, 0}}), {2, 0, 0, 10, {1e-6}});
    EXPECT_TRUE(path->HitTest(GQuad(GRect{-10, -10, 1e6 + 10, 10})));
    EXPECT_LE(GOGetHitTestWork().dashPieces, kGOMaxDashPieces);
    EXPECT_GT(GOGetHitTestWork().dashPieces, 0);
    // Coordinates of 1e20 under a matrix of 1e-20.
    GPathBuffer huge;
    huge.MoveTo({0, 0});
    huge.CurveTo({1e20, 3e20}, {-2e20, 1e20}, {1e20, 0});
    auto far = std::make_unique<GOPath>();
    far->AppendPathBuffer(huge);
    far->SetFillRule(1);
    far->SetStroked(true);
    GArray<double> dash;
    dash.Append(1e-9);
    dash.Append(1e-9);
    far->SetDash(dash, 1e300);
    far->SetMatrix({1e-20, 0, 0, 1e-20, 0, 0});
    GOGetHitTestWork() = GOHitTestWork();
    far->HitTest(GQuad(GRect{-1, -1, 2, 2}));
    EXPECT_LE(GOGetHitTestWork().largestCurveSteps, kGOMaxCurveSteps);
    EXPECT_LE(GOGetHitTestWork().dashPieces, kGOMaxDashPieces);
    // Wang's bound: at least 2 pieces, and 1024 at most.
    EXPECT_EQ(GOCubicSegmentCount({0, 0}, {0, 0}, {0, 0}, {0, 0}, 1), 2);
    EXPECT_EQ(GOCubicSegmentCount({0, 0}, {0, 1e20}, {1e20, 0}, {0, 0}, 1), kGOMaxCurveSteps);
    EXPECT_EQ(GOCubicSegmentCount({0, 0}, {0, 100}, {100, 100}, {100, 0}, 1), 13);
}

TEST(GOHitTestTest, FillRulesOnASelfCrossingStar) {
    GPathBuffer star;
    for (int i = 0; i < 5; ++i) {
        const double a = M_PI / 2 + i * 4 * M_PI / 5;
        const GPoint p{100 * std::cos(a), 100 * std::sin(a)};
        if (i == 0)
            star.MoveTo(p);
        else
            star.LineTo(p);
    }
    star.ClosePath();
    struct Case {
        int rule;
        GPoint at;
        bool hit;
    };
    const std::vector<Case> cases = {{2, {0, 0}, true},  {1, {0, 0}, false},   {2, {0, 80}, true},
                                     {1, {0, 80}, true}, {2, {0, -90}, false}, {1, {70, 70}, false}};
    for (const Case& c : cases) {
        GOPath path;
        path.AppendPathBuffer(star);
        path.SetFillRule(c.rule);
        EXPECT_EQ(path.HitTest(At(c.at.x, c.at.y)), c.hit) << c.rule << " " << c.at.x << " " << c.at.y;
    }
}

TEST(GOHitTestTest, PolygonTestModes) {
    auto square = [](double x0, double y0, double side, bool clockwise) {
        GOHitPolygon polygon;
        std::vector<GPoint> p = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
        if (clockwise) std::reverse(p.begin(), p.end());
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            GOHitEdge edge;
            edge.start = p[i];
            edge.end = p[i + 1];
            polygon.Append(edge);
        }
        return polygon;
    };
    struct Case {
        const char* name;
        bool innerClockwise;
        GQuad quad;
        bool nonZero, evenOdd, anyPiece;
    };
    const std::vector<Case> cases = {
        {"inside the ring", false, GQuad(GRect{2, 2, 3, 3}), true, true, true},
        {"across the outer edge", false, GQuad(GRect{-1, 5, 1, 6}), true, true, true},
        {"outside", false, GQuad(GRect{20, 20, 21, 21}), false, false, false},
        {"in the hole, same way round", false, GQuad(GRect{4.5, 4.5, 5.5, 5.5}), true, false, true},
        {"in the hole, other way round", true, GQuad(GRect{4.5, 4.5, 5.5, 5.5}), false, false, true},
        {"around everything", false, GQuad(GRect{-5, -5, 15, 15}), true, true, true},
    };
    for (const Case& c : cases) {
        for (int mode : {0, 1, 2, 7}) {
            GOHitPolygonList list;
            list.Append(square(0, 0, 10, false));
            list.Append(square(4, 4, 2, c.innerClockwise));
            const bool expected = mode == 0 ? c.nonZero : mode == 1 ? c.evenOdd : c.anyPiece;
            EXPECT_EQ(GOHitTestPolygons(c.quad, GMatrix(), mode, list), expected)
                << c.name << " mode " << mode;
            if (!expected) {
                // A miss leaves the list as it was.
                EXPECT_EQ(list[0].GetCount(), 3);
                EXPECT_EQ(list[1].GetCount(), 3);
            }
        }
    }
    // Kind 1 and 2 records count for the inside test only.
    GOHitPolygonList far;
    far.Append(square(0, 0, 10, false));
    for (GOHitEdge& e : far[0]) e.kind = GOHitEdge::kLineOutside;
    EXPECT_TRUE(GOHitTestPolygons(GQuad(GRect{4, 4, 5, 5}), GMatrix(), 0, far));
    EXPECT_FALSE(GOHitTestPolygons(GQuad(GRect{5, -1, 6, 1}), GMatrix(), 0, far));
    // A singular matrix is the identity.
    GOPath path;
    GPathBuffer rect;
    rect.AppendRect({0, 0}, {10, 10});
    path.AppendPathBuffer(rect);
    path.SetFillRule(2);
    path.SetMatrix({0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(path.HitTest(At(5, 5)));
}

TEST(GOHitTestTest, SubpathPolygonsKeepCurvesWhole) {
    GPathBuffer records;
    records.MoveTo({0, 0});
    records.CurveTo({0, 10}, {10, 10}, {10, 0});
    records.LineTo({10, 0});
    records.ClosePath();
    GOSubPath subpath(records);
    GOHitPolygon polygon;
    GOSubPathToHitPolygon(subpath, polygon);
    ASSERT_EQ(polygon.GetCount(), 2);
    EXPECT_EQ(polygon[0].kind, GOHitEdge::kCurveOutside);
    EXPECT_EQ(polygon[0].closed, 1);
    EXPECT_EQ(polygon[1].kind, GOHitEdge::kLine);
    GOSubPath dot(Polyline({{3, 3}}, true));
    GOHitPolygon point;
    GOSubPathToHitPolygon(dot, point);
    ASSERT_EQ(point.GetCount(), 1);
    EXPECT_EQ(point[0].start, point[0].end);
    // A dot of a round cap can be hit; with a butt cap it paints nothing.
    for (int cap : {0, 1}) {
        auto path = Stroked(Polyline({{3, 3}}, true), {2, cap});
        EXPECT_EQ(path->HitTest(At(3.5, 3.5)), cap == 1);
    }
}

}  // namespace
