#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "pdf/content/GOPathNode.h"
#include "pdf/content/GOPathSupport.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/content/GOSubPathEditable.h"
#include "pdf/content/GQuad.h"

namespace {

using Node = GOPathNode;

// "kind x y" per node, with "c" after a closed one.
std::string Nodes(const GOSubPathEditable& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetNodeCount(); ++i) {
        const Node& n = s.GetNode(i);
        char text[64];
        std::snprintf(text, sizeof text, "%s%d %g %g%s", out.empty() ? "" : ", ", n.GetKind(), n.GetPoint().x,
                      n.GetPoint().y, n.IsClosed() ? " c" : "");
        out += text;
    }
    return out;
}

// The records as text: op and coordinates.
std::string Records(const GPathBuffer& records) {
    std::string out;
    GPathIterator it(records);
    while (it.Next()) {
        char text[160];
        GPoint a, b, c;
        switch (it.GetOp()) {
            case GPathBuffer::kMove:
            case GPathBuffer::kLine:
                std::snprintf(text, sizeof text, "%s %g %g", it.GetOp() == 1 ? "m" : "l", it.GetPoint().x,
                              it.GetPoint().y);
                break;
            case GPathBuffer::kCurve:
                it.GetCurvePoints(a, b, c);
                std::snprintf(text, sizeof text, "c %g %g %g %g %g %g", a.x, a.y, b.x, b.y, c.x, c.y);
                break;
            case GPathBuffer::kCurveV:
            case GPathBuffer::kCurveY:
                it.GetTwoPoints(a, b);
                std::snprintf(text, sizeof text, "%s %g %g %g %g", it.GetOp() == 5 ? "v" : "y", a.x, a.y, b.x,
                              b.y);
                break;
            case GPathBuffer::kRect:
                std::snprintf(text, sizeof text, "re %g %g %g %g", it.GetPoint().x, it.GetPoint().y,
                              it.GetRectSize().x, it.GetRectSize().y);
                break;
            case GPathBuffer::kClose:
                std::snprintf(text, sizeof text, "h");
                break;
            default:
                std::snprintf(text, sizeof text, "?");
        }
        out += (out.empty() ? "" : " ") + std::string(text);
    }
    return out;
}

// The records and the nodes say the same: rebuilding either from the other
// changes nothing.
void ExpectInStep(const GOSubPathEditable& s, const char* what) {
    GOSubPathEditable fromNodes(s);
    fromNodes.RebuildRecords();
    GOSubPath plain(fromNodes.GetRecords());
    GOSubPathEditable fromRecords(plain);
    EXPECT_EQ(Nodes(fromRecords), Nodes(s)) << what;
    GRect a, b;
    GOPathSupport::GetRecordsBounds(a, s.GetRecords(), GMatrix());
    GOPathSupport::GetRecordsBounds(b, fromNodes.GetRecords(), GMatrix());
    EXPECT_EQ(a, b) << what;
}

GArray<uint32_t> Indices(std::initializer_list<uint32_t> list) {
    GArray<uint32_t> out;
    for (uint32_t i : list) out.Append(i);
    return out;
}

std::vector<uint32_t> Vector(const GArray<uint32_t>& a) { return std::vector<uint32_t>(a.begin(), a.end()); }

TEST(GOPathNodeTest, KindsAndTheClosedBit) {
    struct Case {
        int32_t kind;
        bool anchor, before, after;
    };
    const std::vector<Case> cases = {{1, true, false, false}, {2, true, false, false},
                                     {4, true, true, true},   {8, true, true, false},
                                     {16, true, false, true}, {32, false, false, false}};
    for (const Case& c : cases) {
        Node node(c.kind, {1, 2}, true);
        EXPECT_EQ(node.GetKind(), c.kind);
        EXPECT_TRUE(node.IsClosed());
        EXPECT_EQ(node.GetKindAndFlags(), uint32_t(c.kind) | 0x40u);
        EXPECT_EQ(node.IsAnchor(), c.anchor) << c.kind;
        EXPECT_EQ(node.HasControlBefore(), c.before) << c.kind;
        EXPECT_EQ(node.HasControlAfter(), c.after) << c.kind;
        node.SetKind(2);
        EXPECT_TRUE(node.IsClosed());
        EXPECT_EQ(node.GetKind(), 2);
        EXPECT_EQ(node.GetFlags(), 0);
        EXPECT_EQ(node.GetSelectionBits(), 0);
    }
    EXPECT_EQ(Node::kClosedFlag, 0x40u);
}

TEST(GOSubPathEditableTest, NodesFromRecordsAndBack) {
    GPathBuffer records;
    records.MoveTo({0, 0});
    records.CurveTo({0, 10}, {10, 10}, {10, 0});
    records.ClosePath();
    GOSubPathEditable s{GOSubPath(records)};
    EXPECT_EQ(Nodes(s), "1 0 0, 32 0 10, 4 10 0 c, 32 10 10");
    s.RebuildRecords();
    EXPECT_EQ(Records(s.GetRecords()), "m 0 0 c 0 10 10 10 10 0 h");
    // The recent flag marks the last record's nodes.
    EXPECT_EQ(s.GetNode(0).GetFlags(), 0);
    EXPECT_EQ(s.GetNode(3).GetFlags(), GOSubPathEditable::kRecent);
    // A rectangle comes back as a move, three lines and a close.
    GOSubPathEditable rect;
    rect.SetRect({10, 20}, {30, 40});
    EXPECT_EQ(Nodes(rect), "1 10 20, 2 40 20, 2 40 60, 2 10 60 c");
    rect.SyncRecords();
    EXPECT_EQ(Records(rect.GetRecords()), "m 10 20 l 40 20 l 40 60 l 10 60 h");
    EXPECT_EQ(rect.GetAnchorCount(), 4);
}

TEST(GOSubPathEditableTest, ReverseRunsThePointsBackwards) {
    struct Case {
        const char* name;
        GPathBuffer records;
        const char* reversed;
    };
    GPathBuffer triangle;
    triangle.MoveTo({0, 0});
    triangle.LineTo({1, 0});
    triangle.LineTo({1, 1});
    triangle.ClosePath();
    GPathBuffer v;
    v.MoveTo({0, 0});
    v.CurveToV({5, 5}, {10, 0});
    GPathBuffer mixed;
    mixed.MoveTo({0, 0});
    mixed.CurveTo({1, 2}, {3, 4}, {5, 6});
    mixed.CurveToY({7, 8}, {9, 10});
    mixed.LineTo({11, 12});
    mixed.MoveTo({20, 20});
    mixed.LineTo({30, 30});
    const std::vector<Case> cases = {
        {"closed triangle", triangle, "m 1 1 l 1 0 l 0 0 h"},
        {"v curve", v, "m 10 0 y 5 5 0 0"},
        {"two subpaths", mixed, "m 30 30 l 20 20 m 11 12 l 9 10 v 7 8 5 6 c 3 4 1 2 0 0"},
    };
    for (const Case& c : cases) {
        GOSubPathEditable s{GOSubPath(c.records)};
        const std::string before = Nodes(s);
        s.Reverse();
        EXPECT_EQ(Records(s.GetRecords()), c.reversed) << c.name;
        ExpectInStep(s, c.name);
        s.Reverse();
        EXPECT_EQ(Nodes(s), before) << c.name;
        GOSubPath plain(c.records);
        plain.Reverse();
        EXPECT_EQ(Records(plain.GetRecords()), c.reversed) << c.name;
    }
}

TEST(GOSubPathEditableTest, LinesToCurvesAndBack) {
    GOSubPathEditable s;
    s.StartAt({0, 0});
    s.LineTo({30, 0});
    EXPECT_TRUE(s.ToCurves(Indices({1, 1})));
    EXPECT_EQ(Nodes(s), "1 0 0, 32 10 0, 4 30 0, 32 20 0");
    EXPECT_EQ(s.GetNode(1).GetFlags() & GOSubPathEditable::kRecent, GOSubPathEditable::kRecent);
    EXPECT_EQ(s.GetNode(0).GetFlags() & GOSubPathEditable::kRecent, 0);
    ExpectInStep(s, "to curves");
    EXPECT_FALSE(s.ToCurves(Indices({0})));
    EXPECT_TRUE(s.ToLines(Indices({2})));
    EXPECT_EQ(Nodes(s), "1 0 0, 2 30 0");
    EXPECT_EQ(Records(s.GetRecords()), "m 0 0 l 30 0");
    EXPECT_FALSE(s.ToLines(Indices({1, 0, 99})));
}

TEST(GOSubPathEditableTest, DeleteNodesMergesSegments) {
    struct Case {
        const char* name;
        GPathBuffer records;
        std::vector<uint32_t> deleted;
        const char* nodes;
    };
    GPathBuffer lines;
    lines.MoveTo({0, 0});
    lines.LineTo({1, 0});
    lines.LineTo({2, 0});
    GPathBuffer triangle;
    triangle.MoveTo({0, 0});
    triangle.LineTo({1, 0});
    triangle.LineTo({1, 1});
    triangle.ClosePath();
    GPathBuffer curves;
    curves.MoveTo({0, 0});
    curves.CurveTo({1, 1}, {2, 1}, {3, 0});
    curves.CurveTo({4, -1}, {5, -1}, {6, 0});
    const std::vector<Case> cases = {
        {"middle line anchor", lines, {1}, "1 0 0, 2 2 0"},
        {"move of a closed triangle", triangle, {0}, "1 1 0, 2 1 1 c"},
        {"closed last anchor", triangle, {2}, "1 0 0, 2 1 0 c"},
        {"middle curve anchor", curves, {2}, "1 0 0, 32 1 1, 4 6 0, 32 5 -1"},
        {"a control", curves, {1}, "1 0 0, 16 3 0, 32 2 1, 32 4 -1, 4 6 0, 32 5 -1"},
    };
    for (const Case& c : cases) {
        GOSubPathEditable s{GOSubPath(c.records)};
        GArray<uint32_t> list;
        for (uint32_t i : c.deleted) list.Append(i);
        s.DeleteNodes(list);
        EXPECT_EQ(Nodes(s), c.nodes) << c.name;
        ExpectInStep(s, c.name);
        for (int32_t i = 0; i < s.GetNodeCount(); ++i) EXPECT_EQ(s.GetNode(i).GetFlags(), 0) << c.name;
    }
}

TEST(GOSubPathEditableTest, InsertNodeSplitsTheSegment) {
    GOSubPathEditable s;
    s.StartAt({0, 0});
    s.LineTo({10, 0});
    s.LineTo({10, 10});
    s.ClosePath();
    EXPECT_EQ(s.InsertNode(1, 0.5), 1);
    EXPECT_EQ(Nodes(s), "1 0 0, 2 5 0, 2 10 0, 2 10 10 c");
    // On the move: a point on the closing line, which becomes the last.
    EXPECT_EQ(s.InsertNode(0, 0.5), 4);
    EXPECT_EQ(Nodes(s), "1 0 0, 2 5 0, 2 10 0, 2 10 10, 2 5 5 c");
    ExpectInStep(s, "closing line");
    // A curve splits by de Casteljau and keeps its geometry.
    GOSubPathEditable curve;
    curve.StartAt({0, 0});
    curve.CurveTo({0, 10}, {10, 10}, {10, 0});
    GRect before;
    GOPathSupport::GetRecordsBounds(before, curve.GetRecords(), GMatrix());
    EXPECT_EQ(curve.InsertNode(2, 0.5), 2);
    EXPECT_EQ(Nodes(curve), "1 0 0, 32 0 5, 4 5 7.5, 32 2.5 7.5, 32 7.5 7.5, 4 10 0, 32 10 5");
    GRect after;
    GOPathSupport::GetRecordsBounds(after, curve.GetRecords(), GMatrix());
    EXPECT_NEAR(after.y1, before.y1, 1e-12);
    ExpectInStep(curve, "curve");
    for (int32_t i : {2, 3, 4}) EXPECT_EQ(curve.GetNode(i).GetFlags(), GOSubPathEditable::kRecent);
    EXPECT_EQ(curve.GetNode(0).GetFlags(), 0);
    // "v" and "y" halves stay "v" and "y" where they have to.
    for (int op : {5, 6}) {
        GOSubPathEditable vy;
        vy.StartAt({0, 0});
        if (op == 5)
            vy.CurveToV({10, 10}, {10, 0});
        else
            vy.CurveToY({0, 10}, {10, 0});
        const int32_t end = op == 5 ? 1 : 2;
        const int32_t at = vy.InsertNode(end, 0.25);
        EXPECT_TRUE(vy.GetNode(at).IsAnchor());
        ExpectInStep(vy, op == 5 ? "v" : "y");
    }
}

TEST(GOSubPathEditableTest, SmoothFollowsTheIncomingTangent) {
    GOSubPathEditable s;
    s.StartAt({0, 0});
    s.LineTo({10, 0});
    s.CurveTo({10, 5}, {20, 5}, {20, 0});
    EXPECT_TRUE(s.Smooth(Indices({1})));
    // The first control keeps its distance 5 and points along (1, 0).
    EXPECT_EQ(s.GetNode(2).GetPoint(), (GPoint{15, 0}));
    ExpectInStep(s, "smooth");
    // A "v" curve after the anchor gets a first control.
    GOSubPathEditable v;
    v.StartAt({0, 0});
    v.LineTo({10, 0});
    v.CurveToV({20, 5}, {20, 0});
    EXPECT_TRUE(v.Smooth(Indices({1})));
    EXPECT_EQ(Nodes(v), "1 0 0, 2 10 0, 32 15 0, 4 20 0, 32 20 5");
    ExpectInStep(v, "smooth v");
    // No incoming tangent: a "y" curve, or a line of no length. The node
    // stays as it is (no NaN).
    GOSubPathEditable y;
    y.StartAt({0, 0});
    y.CurveToY({5, 5}, {10, 0});
    y.CurveTo({10, 5}, {20, 5}, {20, 0});
    const std::string before = Nodes(y);
    EXPECT_FALSE(y.Smooth(Indices({2})));
    EXPECT_EQ(Nodes(y), before);
    GOSubPathEditable zero;
    zero.StartAt({0, 0});
    zero.LineTo({0, 0});
    zero.CurveTo({0, 5}, {5, 5}, {5, 0});
    EXPECT_FALSE(zero.Smooth(Indices({1})));
    EXPECT_EQ(zero.GetNode(2).GetPoint(), (GPoint{0, 5}));
}

TEST(GOSubPathEditableTest, SelectionFlagsAndQuads) {
    GOSubPathEditable s;
    s.StartAt({0, 0});
    for (double x : {1.0, 2.0, 3.0, 4.0}) s.LineTo({x, 0});
    s.PushSelection(Indices({1, 3}));
    GArray<uint32_t> selected;
    s.GetSelected(selected);
    EXPECT_EQ(Vector(selected), (std::vector<uint32_t>{1, 3}));
    s.PushSelection(Indices({0}));
    s.PopSelected(selected);
    EXPECT_EQ(Vector(selected), (std::vector<uint32_t>{0}));
    s.GetSelected(selected);
    EXPECT_EQ(Vector(selected), (std::vector<uint32_t>{1, 3}));
    s.SetUserFlags(Indices({2}), 8);
    EXPECT_EQ(s.GetNode(2).GetFlags() & 8, 8);
    s.ClearUserFlags(Indices({2}), 8);
    EXPECT_EQ(s.GetNode(2).GetFlags() & 8, 0);
    // Either way round, the same nodes.
    GQuad clockwise;
    clockwise.points[0] = {0.5, -1};
    clockwise.points[1] = {0.5, 1};
    clockwise.points[2] = {2.5, 1};
    clockwise.points[3] = {2.5, -1};
    GQuad counter(GRect{0.5, -1, 2.5, 1});
    GArray<uint32_t> a, b;
    s.FindNodesInQuad(clockwise, a);
    s.FindNodesInQuad(counter, b);
    EXPECT_EQ(Vector(a), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(Vector(b), Vector(a));
    s.TransformNodes(Indices({4}), GMatrix{1, 0, 0, 1, 0, 5});
    EXPECT_EQ(Records(s.GetRecords()), "m 0 0 l 1 0 l 2 0 l 3 0 l 4 5");
    s.Transform(GMatrix{2, 0, 0, 2, 0, 0});
    EXPECT_EQ(Records(s.GetRecords()), "m 0 0 l 2 0 l 4 0 l 6 0 l 8 10");
    GArray<GPoint> anchors;
    s.GetAnchorPoints(anchors);
    EXPECT_EQ(anchors.GetCount(), 5);
}

}  // namespace
