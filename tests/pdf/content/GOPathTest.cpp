#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOPathSupport.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"
#include "pdf/processing/GOVisitor.h"

namespace {

class Content : public GOContent {
public:
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
};

GQuad Box(double x0, double y0, double x1, double y1) { return GQuad(GRect{x0, y0, x1, y1}); }

// A small quad about (x, y).
GQuad At(double x, double y, double r = 0.01) { return Box(x - r, y - r, x + r, y + r); }

std::string Ops(const GPathBuffer& records) {
    std::string ops;
    GPathIterator it(records);
    while (it.Next()) ops += char('0' + it.GetOp());
    return ops;
}

std::unique_ptr<GOPath> PathOf(const GPathBuffer& records) {
    auto path = std::make_unique<GOPath>();
    path->AppendPathBuffer(records);
    return path;
}

GPathBuffer Square(double x0, double y0, double side) {
    GPathBuffer records;
    records.MoveTo({x0, y0});
    records.LineTo({x0 + side, y0});
    records.LineTo({x0 + side, y0 + side});
    records.LineTo({x0, y0 + side});
    records.ClosePath();
    return records;
}

TEST(GOPathTest, RecordOpBytesAreThePathOperators) {
    GPathBuffer records;
    records.MoveTo({0, 0});
    records.AppendRect({1, 1}, {2, 2});
    records.LineTo({3, 3});
    records.CurveTo({1, 1}, {2, 2}, {3, 3});
    records.CurveToV({2, 2}, {3, 3});
    records.CurveToY({1, 1}, {3, 3});
    records.ClosePath();
    EXPECT_EQ(Ops(records), "1234567");
    EXPECT_EQ(GPathBuffer::kMove, 1);
    EXPECT_EQ(GPathBuffer::kClose, 7);
}

TEST(GOPathTest, ExactBoxesOfRecords) {
    struct Case {
        const char* name;
        GPathBuffer records;
        GMatrix m;
        GRect exact;
        GRect control;
    };
    GPathBuffer curve;
    curve.MoveTo({0, 0});
    curve.CurveTo({0, 10}, {10, 10}, {10, 0});
    GPathBuffer lone;
    lone.MoveTo({0, 0});
    GPathBuffer rect;
    rect.AppendRect({10, 20}, {30, 40});
    const double e = 1.5999999999999998e-8;
    const std::vector<Case> cases = {
        {"curve", curve, GMatrix(), {0, 0, 10, 7.5}, {0, 0, 10, 10}},
        {"lone move at the origin", lone, GMatrix(), {-e, -e, e, e}, {-e, -e, e, e}},
        {"rectangle, doubled", rect, GMatrix{2, 0, 0, 2, 0, 0}, {20, 40, 80, 120}, {20, 40, 80, 120}},
        {"curve, turned a quarter", curve, GMatrix{0, 1, -1, 0, 0, 0}, {-7.5, 0, 0, 10}, {-10, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        GRect exact, control;
        GOPathSupport::GetRecordsBounds(exact, c.records, c.m);
        GOPathSupport::GetControlBounds(control, c.records, c.m);
        EXPECT_EQ(exact, c.exact) << c.name;
        EXPECT_EQ(control, c.control) << c.name;
    }
    EXPECT_EQ(e, GRect::kOriginEpsilon);
}

TEST(GOPathTest, StrokedBoundsHoldHalfTheWidthUnderAnyRotation) {
    struct Case {
        const char* name;
        GMatrix m;
        double width;
    };
    const double c = std::cos(M_PI / 4);
    const double s = std::sin(M_PI / 4);
    const std::vector<Case> cases = {
        {"identity", GMatrix(), 2},
        {"half turn", GMatrix{-1, 0, 0, -1, 0, 0}, 2},
        {"45 degrees", GMatrix{c, s, -s, c, 0, 0}, 2},
        {"45 degrees, scaled 3", GMatrix{3 * c, 3 * s, -3 * s, 3 * c, 50, 50}, 4},
    };
    for (const Case& k : cases) {
        auto path = PathOf(Square(0, 0, 10));
        path->SetMatrix(k.m);
        path->SetStroked(true);
        path->SetLineWidth(k.width);
        path->SetLineJoin(1);
        GRect box;
        path->GetBounds(box, 0);
        GRect bare;
        GOPathSupport::GetRecordsBounds(bare, Square(0, 0, 10), k.m);
        // Every point of the round-joined stroke lies in the box.
        const double scale = std::hypot(k.m.a, k.m.b);
        const double h = k.width / 2 * scale;
        for (int i = 0; i < 4; ++i) {
            const GPoint corner = k.m.Apply({i == 1 || i == 2 ? 10.0 : 0.0, i >= 2 ? 10.0 : 0.0});
            EXPECT_LE(box.x0, corner.x - h + 1e-9) << k.name;
            EXPECT_GE(box.x1, corner.x + h - 1e-9) << k.name;
            EXPECT_LE(box.y0, corner.y - h + 1e-9) << k.name;
            EXPECT_GE(box.y1, corner.y + h - 1e-9) << k.name;
        }
        EXPECT_NEAR(box.x0, bare.x0 - h, 1e-9) << k.name;
        EXPECT_NEAR(box.y1, bare.y1 + h, 1e-9) << k.name;
        // The subpath's own box holds the stroke too; unstroked it is bare.
        GRect sub;
        path->GetSubPath(0)->GetBounds(sub, 0);
        EXPECT_EQ(sub, box) << k.name;
        path->SetStroked(false);
        path->GetSubPath(0)->GetBounds(sub, 0);
        EXPECT_EQ(sub, bare) << k.name;
    }
}

TEST(GOPathTest, AppendPathBufferSplitsSubpaths) {
    struct Case {
        const char* name;
        GPathBuffer records;
        std::vector<std::string> subpaths;
    };
    GPathBuffer closedThenLine;
    closedThenLine.MoveTo({0, 0});
    closedThenLine.LineTo({1, 0});
    closedThenLine.ClosePath();
    closedThenLine.LineTo({5, 5});
    GPathBuffer rectThenLine;
    rectThenLine.AppendRect({2, 3}, {4, 4});
    rectThenLine.LineTo({9, 9});
    GPathBuffer twoMoves;
    twoMoves.MoveTo({0, 0});
    twoMoves.LineTo({1, 1});
    twoMoves.MoveTo({2, 2});
    twoMoves.CurveToV({3, 3}, {4, 4});
    GPathBuffer lineFirst;
    lineFirst.LineTo({1, 1});
    lineFirst.MoveTo({2, 2});
    const std::vector<Case> cases = {
        {"move, line, close, line", closedThenLine, {"137", "13"}},
        {"rectangle, line", rectThenLine, {"2", "13"}},
        {"two moves", twoMoves, {"13", "15"}},
        {"a line before any move is dropped", lineFirst, {"1"}},
    };
    for (const Case& c : cases) {
        auto path = PathOf(c.records);
        ASSERT_EQ(path->GetSubPathCount(), int32_t(c.subpaths.size())) << c.name;
        for (int32_t i = 0; i < path->GetSubPathCount(); ++i) {
            EXPECT_EQ(Ops(path->GetSubPath(i)->GetRecords()), c.subpaths[size_t(i)]) << c.name << " " << i;
            EXPECT_EQ(path->GetSubPath(i)->GetOwner(), path.get());
        }
    }
    // The second subpath after a close starts where the first started.
    auto path = PathOf(closedThenLine);
    GPoint start;
    path->GetSubPath(1)->GetStartPoint(start);
    EXPECT_EQ(start, (GPoint{0, 0}));
    path = PathOf(rectThenLine);
    path->GetSubPath(1)->GetStartPoint(start);
    EXPECT_EQ(start, (GPoint{2, 3}));
}

TEST(GOPathTest, IndexOperationsAcceptAnyIndex) {
    auto path = PathOf(Square(0, 0, 10));
    path->AppendPathBuffer(Square(20, 0, 10));
    EXPECT_EQ(path->GetSubPath(-1), nullptr);
    EXPECT_EQ(path->GetSubPath(2), nullptr);
    EXPECT_EQ(path->GetSubPath(1000000), nullptr);
    EXPECT_EQ(path->RemoveSubPathAt(2), nullptr);
    EXPECT_EQ(path->RemoveSubPathAt(-1), nullptr);
    GOSubPath stranger;
    EXPECT_EQ(path->RemoveSubPath(&stranger), nullptr);
    EXPECT_EQ(path->GetSubPathCount(), 2);
    EXPECT_EQ(path->GetAnchorCount(), 8);
    // Replacing past the end appends.
    auto extra = std::make_unique<GOSubPath>();
    extra->StartAt({5, 5});
    path->ReplaceSubPath(7, std::move(extra));
    EXPECT_EQ(path->GetSubPathCount(), 3);
    // A removed subpath is the caller's and still names its old owner.
    std::unique_ptr<GOSubPath> removed = path->RemoveSubPathAt(0);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->GetOwner(), path.get());
    EXPECT_EQ(path->IndexOfSubPath(removed.get()), -1);
    EXPECT_EQ(path->GetSubPathCount(), 2);
}

TEST(GOPathTest, SubpathRecordsAndPoints) {
    GOSubPath subpath;
    subpath.SetRect({10, 20}, {30, 40});
    EXPECT_TRUE(subpath.IsClosed());
    EXPECT_EQ(subpath.GetAnchorCount(), 4);
    subpath.Open();
    EXPECT_FALSE(subpath.IsClosed());
    EXPECT_EQ(Ops(subpath.GetRecords()), "1333");
    GPoint p;
    subpath.GetCurrentPoint(p);
    EXPECT_EQ(p, (GPoint{10, 60}));
    subpath.StartAt({1, 1});
    EXPECT_EQ(Ops(subpath.GetRecords()), "1");
    subpath.LineTo({2, 2});
    subpath.ClosePath();
    subpath.ClosePath();
    subpath.GetCurrentPoint(p);
    EXPECT_EQ(p, (GPoint{1, 1}));
    subpath.Open();
    EXPECT_EQ(Ops(subpath.GetRecords()), "13");
    subpath.CurveTo({1, 2}, {3, 4}, {5, 6});
    subpath.ClosePath();
    EXPECT_EQ(subpath.GetAnchorCount(), 3);
    // Edits of a free subpath notify nobody; an owned one notifies its path's content.
    Content content;
    auto path = std::make_unique<GOPath>();
    path->SetParent(&content);
    path->AppendSubPath(std::make_unique<GOSubPath>());
    content.ClearModified();
    path->GetSubPath(0)->StartAt({0, 0});
    EXPECT_TRUE(content.IsModified());
}

TEST(GOPathTest, SettersKeepOrClearTheCachedBounds) {
    auto path = PathOf(Square(0, 0, 10));
    path->SetStroked(true);
    GRect box;
    path->GetBounds(box, 0);
    EXPECT_EQ(box, (GRect{-0.5, -0.5, 10.5, 10.5}));
    path->SetFlatness(5);
    path->SetStrokeAdjustment(true);
    path->GetBounds(box, 0);
    EXPECT_EQ(box, (GRect{-0.5, -0.5, 10.5, 10.5}));
    path->SetLineWidth(4);
    path->GetBounds(box, 0);
    EXPECT_EQ(box, (GRect{-2, -2, 12, 12}));
    path->SetMatrix({1, 0, 0, 1, 100, 0});
    path->GetBounds(box, 0);
    EXPECT_EQ(box, (GRect{98, -2, 112, 12}));
    // Fill rules: 3 changes nothing, 0 removes the fill.
    path->SetFillRule(2);
    path->SetFillRule(3);
    EXPECT_EQ(path->GetFillRule(), 2);
    path->SetFillRule(0);
    EXPECT_FALSE(path->IsFilled());
    // A path without subpaths has the empty box.
    GOPath empty;
    empty.GetBounds(box, 0);
    EXPECT_TRUE(box.IsEmpty());
}

TEST(GOPathTest, LineSettersCopyASharedLinePart) {
    GOPath a;
    GOPath b;
    EXPECT_EQ(&a.GetLineState(), &b.GetLineState());
    a.SetLineWidth(3);
    EXPECT_NE(&a.GetLineState(), &b.GetLineState());
    EXPECT_EQ(b.GetLineWidth(), 1.0);
    GArray<double> dash;
    dash.Append(2);
    dash.Append(1);
    a.SetDash(dash, 0.5);
    a.SetDash(a.GetDashArray(), 1.5);
    EXPECT_EQ(a.GetDashArray().GetCount(), 2);
    EXPECT_EQ(a.GetDashPhase(), 1.5);
    EXPECT_TRUE(b.GetDashArray().IsEmpty());
    b.SetLineState(const_cast<GOLineState*>(&a.GetLineState()));
    b.SetMiterLimit(2);
    EXPECT_EQ(a.GetMiterLimit(), 10);
}

TEST(GOPathTest, OuterLineWidthRoundTrips) {
    const std::vector<GMatrix> matrices = {
        GMatrix(), {2, 0, 0, 2, 5, 5}, {0, 1, -1, 0, 0, 0}, {3, 1, 0.5, 2, 0, 0}, {1, 0, -2, 0, 0, 0}};
    for (const GMatrix& m : matrices) {
        GOPath path;
        path.SetMatrix(m);
        path.SetOuterLineWidth(2.5);
        EXPECT_NEAR(path.GetOuterLineWidth(), 2.5, 1e-12);
    }
    // A matrix taking (1, 1) to the origin leaves the width as given.
    GOPath flat;
    flat.SetMatrix({1, -1, -1, 1, 0, 0});
    flat.SetOuterLineWidth(2.5);
    EXPECT_EQ(flat.GetLineWidth(), 2.5);
    GOPath scaled;
    scaled.SetMatrix({4, 0, 0, 4, 0, 0});
    scaled.SetOuterLineWidth(2);
    EXPECT_NEAR(scaled.GetLineWidth(), 0.5, 1e-15);
}

TEST(GOPathTest, HairlineTestsLeaveThePathAsItWas) {
    // The path paints nothing: tested as a stroke of width 1.
    Content content;
    auto path = PathOf(Square(0, 0, 10));
    path->SetParent(&content);
    path->SetLineWidth(7);
    content.ClearModified();
    EXPECT_TRUE(path->HitTest(At(10.4, 5)));
    EXPECT_FALSE(path->HitTest(At(10.6, 5)));
    EXPECT_FALSE(path->HitTest(At(5, 5)));
    EXPECT_EQ(path->GetLineWidth(), 7);
    EXPECT_FALSE(path->IsStroked());
    EXPECT_FALSE(content.IsModified());
    // A subpath of it: a stroke of width 0.001.
    const GOSubPath* subpath = path->GetSubPath(0);
    EXPECT_TRUE(subpath->HitTest(At(10.0004, 5, 1e-5)));
    EXPECT_FALSE(subpath->HitTest(At(10.002, 5, 1e-5)));
    // Of a filled path the subpath is filled.
    path->SetFillRule(2);
    EXPECT_TRUE(path->GetSubPath(0)->HitTest(At(5, 5)));
    // Of a clip path, a hairline unless the clip's rule is asked for.
    GPathBuffer records = Square(0, 0, 10);
    GOClipPath clip(records);
    clip.SetFillRule(1);
    EXPECT_FALSE(clip.GetSubPath(0)->HitTest(At(5, 5)));
    EXPECT_TRUE(clip.GetSubPath(0)->HitTest(At(5, 5), true));
    EXPECT_TRUE(clip.GetSubPath(0)->HitTest(At(10, 5, 1e-5)));
    // A free subpath: a hairline under the identity.
    GOSubPath free(Square(0, 0, 10));
    EXPECT_TRUE(free.HitTest(At(0, 5, 1e-5)));
    EXPECT_FALSE(free.HitTest(At(5, 5)));
}

// Deletes every second subpath it visits and records what it saw.
class Pruner : public GOVDefault, public GOProcessingStrategyDefault {
public:
    using GOVDefault::Visit;
    Pruner() { AddKinds(GOObjectKindSet(GOObjectKind::kSubPath)); }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }
    GOProcessingStrategy* GetProcessingStrategy() override { return this; }
    void Visit(GOSubPath& subpath) override {
        GPoint p;
        subpath.GetStartPoint(p);
        seen.push_back(p.x);
        if (seen.size() % 2 == 1) subpath.GetOwner()->DeleteSubPath(&subpath);
    }
    void Visit(GOPath&) override { seen.push_back(-1); }
    std::vector<double> seen;
};

TEST(GOPathTest, AVisitorMayDeleteTheSubpathItVisits) {
    GOPath path;
    for (int i = 0; i < 5; ++i) path.AppendPathBuffer(Square(i * 20, 0, 10));
    Pruner pruner;
    path.Accept(&pruner);
    EXPECT_EQ(pruner.seen, (std::vector<double>{0, 20, 40, 60, 80, -1}));
    EXPECT_EQ(path.GetSubPathCount(), 2);
}

TEST(GOPathTest, CloneAndCloneEmpty) {
    auto path = PathOf(Square(0, 0, 10));
    path->SetStroked(true);
    path->SetMatrix({2, 0, 0, 2, 0, 0});
    path->SetFlags(8);
    std::unique_ptr<GOPath> copy(static_cast<GOPath*>(path->Clone(nullptr)));
    EXPECT_EQ(copy->GetSubPathCount(), 1);
    EXPECT_EQ(copy->GetSubPath(0)->GetOwner(), copy.get());
    EXPECT_EQ(&copy->GetLineState(), &path->GetLineState());
    EXPECT_EQ(copy->GetMatrix(), path->GetMatrix());
    std::unique_ptr<GOPath> empty = path->CloneEmpty(nullptr);
    EXPECT_EQ(empty->GetSubPathCount(), 0);
    EXPECT_TRUE(empty->IsStroked());
    EXPECT_EQ(empty->GetMatrix(), path->GetMatrix());
    EXPECT_EQ(empty->GetFlags(), 8);
    EXPECT_TRUE(empty->GetKindSet().Contains(GOObjectKind::kPath));
    EXPECT_TRUE(empty->GetKindSet().Contains(GOObjectKind::kPathBase));
    EXPECT_TRUE(empty->GetKindSet().Contains(GOObjectKind::kElement));
}

}  // namespace

namespace {

// Paths of their own on each thread share the default line part, whose
// count is atomic, and the stateless box and hit-test code.
TEST(GOPathTest, ConcurrentPathsOnSeparateThreads) {
    constexpr int kThreads = 4;
    auto work = [] {
        int hits = 0;
        for (int i = 0; i < 200; ++i) {
            GOPath path;
            path.AppendPathBuffer(Square(i, 0, 10));
            if (i % 2 == 0) path.SetStroked(true);
            path.SetFillRule(i % 3);
            GRect box;
            path.GetBounds(box, 0);
            GRect support;
            GOPathSupport().GetBounds(support, path);
            if (!(box == support)) return -1;
            hits += path.HitTest(At(i + 5, 5)) ? 1 : 0;
            hits += path.HitTest(At(i + 10, 5)) ? 1 : 0;
        }
        return hits;
    };
    const int expected = work();
    std::latch start(kThreads);
    std::vector<int> results(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            results[size_t(t)] = work();
        });
    for (std::thread& thread : threads) thread.join();
    for (int r : results) EXPECT_EQ(r, expected);
}

}  // namespace
