#include "pdf/content/GOSubPathEditable.h"

#include <algorithm>
#include <cmath>

#include "base/core/GMatrix.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GPathBuffer.h"
#include "pdf/content/GQuad.h"

namespace {

GPoint Add(const GPoint& a, const GPoint& b) { return {a.x + b.x, a.y + b.y}; }
GPoint Sub(const GPoint& a, const GPoint& b) { return {a.x - b.x, a.y - b.y}; }
GPoint Scale(const GPoint& a, double s) { return {a.x * s, a.y * s}; }
double Length(const GPoint& v) { return std::hypot(v.x, v.y); }
double Cross(const GPoint& a, const GPoint& b) { return a.x * b.y - a.y * b.x; }

using Node = GOPathNode;

}  // namespace

GOSubPathEditable::GOSubPathEditable(const GOSubPath& subpath) : GOSubPath(subpath) { RebuildNodes(); }

GOSubPathEditable::GOSubPathEditable(const GOSubPathEditable& other) : GOSubPath(other), nodes(other.nodes) {}

GOSubPathEditable::~GOSubPathEditable() {
    while (!nodes.IsEmpty()) nodes.RemoveLast();
}

const GOObjectKindSet& GOSubPathEditable::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOSubPath::GetKindSet() | GOObjectKindSet(GOObjectKind::kSubPathEditable);
    return kinds;
}

GOObject* GOSubPathEditable::Clone(GOCloneStrategy*) { return new GOSubPathEditable(*this); }

int32_t GOSubPathEditable::GetAnchorCount() const {
    int32_t count = 0;
    for (const Node& node : nodes) count += node.IsAnchor() ? 1 : 0;
    return count;
}

void GOSubPathEditable::ClearRecent() {
    for (Node& node : nodes) node.ClearFlags(kRecent);
}

void GOSubPathEditable::Append(const GOPathNode& node) {
    nodes.Append(node);
    nodes[nodes.GetCount() - 1].SetFlags(kRecent);
}

void GOSubPathEditable::CurveTo(const GPoint& c1, const GPoint& c2, const GPoint& end) {
    ClearRecent();
    Append(Node(Node::kControl, c1));
    Append(Node(Node::kCurve, end));
    Append(Node(Node::kControl, c2));
    GOSubPath::CurveTo(c1, c2, end);
}

void GOSubPathEditable::CurveToV(const GPoint& c2, const GPoint& end) {
    ClearRecent();
    Append(Node(Node::kCurveV, end));
    Append(Node(Node::kControl, c2));
    GOSubPath::CurveToV(c2, end);
}

void GOSubPathEditable::CurveToY(const GPoint& c1, const GPoint& end) {
    ClearRecent();
    Append(Node(Node::kControl, c1));
    Append(Node(Node::kCurveY, end));
    GOSubPath::CurveToY(c1, end);
}

void GOSubPathEditable::LineTo(const GPoint& p) {
    ClearRecent();
    Append(Node(Node::kLine, p));
    GOSubPath::LineTo(p);
}

void GOSubPathEditable::StartAt(const GPoint& p) {
    nodes.SetSize(0);
    Append(Node(Node::kMove, p));
    GOSubPath::StartAt(p);
}

void GOSubPathEditable::SetRect(const GPoint& origin, const GPoint& size) {
    nodes.SetSize(0);
    const GPoint far = Add(origin, size);
    Append(Node(Node::kMove, origin));
    Append(Node(Node::kLine, {far.x, origin.y}));
    Append(Node(Node::kLine, far));
    Append(Node(Node::kLine, {origin.x, far.y}, true));
    GOSubPath::SetRect(origin, size);
}

void GOSubPathEditable::SetRect(const GRect& rect) {
    nodes.SetSize(0);
    Append(Node(Node::kMove, {rect.x0, rect.y0}));
    Append(Node(Node::kLine, {rect.x1, rect.y0}));
    Append(Node(Node::kLine, {rect.x1, rect.y1}));
    Append(Node(Node::kLine, {rect.x0, rect.y1}, true));
    GOSubPath::SetRect(rect);
}

void GOSubPathEditable::ClosePath() {
    for (int32_t i = nodes.GetCount(); i-- > 0;) {
        if (!nodes[i].IsAnchor()) continue;
        nodes[i].SetClosed(true);
        GOSubPath::ClosePath();
        return;
    }
}

bool GOSubPathEditable::IsClosed() const {
    for (int32_t i = nodes.GetCount(); i-- > 0;)
        if (nodes[i].IsAnchor()) return nodes[i].IsClosed();
    return false;
}

void GOSubPathEditable::Open() {
    for (int32_t i = nodes.GetCount(); i-- > 0;) {
        if (!nodes[i].IsAnchor()) continue;
        nodes[i].SetClosed(false);
        GOSubPath::Open();
        return;
    }
}

GOSubPath& GOSubPathEditable::Transform(const GMatrix& m) {
    for (Node& node : nodes) node.SetPoint(m.Apply(node.GetPoint()));
    SyncRecords();
    return *this;
}

void GOSubPathEditable::GetAnchorPoints(GArray<GPoint>& out) const {
    for (const Node& node : nodes)
        if (node.IsAnchor()) out.Append(node.GetPoint());
}

void GOSubPathEditable::SyncRecords() {
    RebuildRecords();
    RecordsChanged();
}

void GOSubPathEditable::PushSelection(const GArray<uint32_t>& indices) {
    std::vector<bool> listed(size_t(nodes.GetCount()), false);
    for (uint32_t i : indices)
        if (ValidIndex(i)) listed[i] = true;
    for (int32_t i = 0; i < nodes.GetCount(); ++i) nodes[i].Push(listed[size_t(i)] ? 1 : 0);
}

void GOSubPathEditable::GetSelected(GArray<uint32_t>& out) const {
    out.SetSize(0);
    for (int32_t i = 0; i < nodes.GetCount(); ++i)
        if (nodes[i].IsSelected()) out.Append(uint32_t(i));
}

void GOSubPathEditable::PopSelected(GArray<uint32_t>& out) {
    GetSelected(out);
    for (Node& node : nodes) node.Pop();
}

void GOSubPathEditable::SetUserFlags(const GArray<uint32_t>& indices, int32_t mask) {
    for (uint32_t i : indices)
        if (ValidIndex(i)) nodes[int32_t(i)].SetFlags(mask);
}

void GOSubPathEditable::ClearUserFlags(const GArray<uint32_t>& indices, int32_t mask) {
    for (uint32_t i : indices)
        if (ValidIndex(i)) nodes[int32_t(i)].ClearFlags(mask);
}

void GOSubPathEditable::FindNodesInQuad(const GQuad& quad, GArray<uint32_t>& out) const {
    out.SetSize(0);
    const GPoint* q = quad.points;
    for (int32_t i = 0; i < nodes.GetCount(); ++i) {
        const GPoint& p = nodes[i].GetPoint();
        double c[4];
        for (int k = 0; k < 4; ++k) c[k] = Cross(Sub(q[k], p), Sub(q[(k + 1) % 4], p));
        const bool negative = c[0] < 0 && c[1] < 0 && c[2] < 0 && c[3] < 0;
        const bool positive = c[0] >= 0 && c[1] >= 0 && c[2] >= 0 && c[3] >= 0;
        if (negative || positive) out.Append(uint32_t(i));
    }
}

void GOSubPathEditable::TransformNodes(const GArray<uint32_t>& indices, const GMatrix& m) {
    for (int32_t i : Sorted(indices)) nodes[i].SetPoint(m.Apply(nodes[i].GetPoint()));
    SyncRecords();
}

std::vector<int32_t> GOSubPathEditable::Sorted(const GArray<uint32_t>& indices) const {
    std::vector<int32_t> sorted;
    for (uint32_t i : indices)
        if (ValidIndex(i)) sorted.push_back(int32_t(i));
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

int32_t GOSubPathEditable::PreviousAnchor(int32_t index) const {
    for (int32_t i = index - 1; i >= 0; --i)
        if (nodes[i].IsAnchor()) return i;
    return -1;
}

int32_t GOSubPathEditable::NextAnchor(int32_t index) const {
    for (int32_t i = index + 1; i < nodes.GetCount(); ++i)
        if (nodes[i].IsAnchor()) return i;
    return -1;
}

int32_t GOSubPathEditable::ControlBefore(int32_t anchor) const {
    if (!nodes[anchor].HasControlBefore() || anchor == 0 || !nodes[anchor - 1].IsControl()) return -1;
    return anchor - 1;
}

int32_t GOSubPathEditable::ControlAfter(int32_t anchor) const {
    if (!nodes[anchor].HasControlAfter() || anchor + 1 >= nodes.GetCount() || !nodes[anchor + 1].IsControl())
        return -1;
    return anchor + 1;
}

void GOSubPathEditable::RebuildNodes() {
    nodes.SetSize(0);
    int32_t lastStart = 0;
    GPathIterator it(GetRecords());
    while (it.Next()) {
        const uint8_t op = it.GetOp();
        if (op != GPathBuffer::kClose && op != GPathBuffer::kNone) lastStart = nodes.GetCount();
        GPoint c1, c2, end;
        switch (op) {
            case GPathBuffer::kMove:
                nodes.Append(Node(Node::kMove, it.GetPoint()));
                break;
            case GPathBuffer::kLine:
                nodes.Append(Node(Node::kLine, it.GetPoint()));
                break;
            case GPathBuffer::kRect: {
                const GRect r = it.GetRect();
                nodes.Append(Node(Node::kMove, {r.x0, r.y0}));
                nodes.Append(Node(Node::kLine, {r.x1, r.y0}));
                nodes.Append(Node(Node::kLine, {r.x1, r.y1}));
                nodes.Append(Node(Node::kLine, {r.x0, r.y1}, true));
                break;
            }
            case GPathBuffer::kCurve:
                it.GetCurvePoints(c1, c2, end);
                nodes.Append(Node(Node::kControl, c1));
                nodes.Append(Node(Node::kCurve, end));
                nodes.Append(Node(Node::kControl, c2));
                break;
            case GPathBuffer::kCurveV:
                it.GetTwoPoints(c2, end);
                nodes.Append(Node(Node::kCurveV, end));
                nodes.Append(Node(Node::kControl, c2));
                break;
            case GPathBuffer::kCurveY:
                it.GetTwoPoints(c1, end);
                nodes.Append(Node(Node::kControl, c1));
                nodes.Append(Node(Node::kCurveY, end));
                break;
            case GPathBuffer::kClose:
                for (int32_t i = nodes.GetCount(); i-- > 0;) {
                    if (!nodes[i].IsAnchor()) continue;
                    nodes[i].SetClosed(true);
                    break;
                }
                break;
            default:
                break;
        }
    }
    for (int32_t i = 0; i < nodes.GetCount(); ++i) {
        if (i >= lastStart)
            nodes[i].SetFlags(kRecent);
        else
            nodes[i].ClearFlags(kRecent);
    }
}

void GOSubPathEditable::RebuildRecords() {
    GPathBuffer records;
    int32_t pending = -1;
    int32_t first = -1;
    for (int32_t i = 0; i < nodes.GetCount(); ++i) {
        const Node& node = nodes[i];
        const int32_t kind = node.GetKind();
        if (node.IsAnchor()) pending = -1;
        if (kind == Node::kMove || kind == Node::kLine) {
            if (kind == Node::kMove)
                records.MoveTo(node.GetPoint());
            else
                records.LineTo(node.GetPoint());
            if (node.IsClosed()) records.ClosePath();
        } else if (kind == Node::kCurve || kind == Node::kCurveV) {
            pending = i;
        } else if (kind == Node::kCurveY) {
            if (first >= 0) {
                records.CurveToY(nodes[first].GetPoint(), node.GetPoint());
                if (node.IsClosed()) records.ClosePath();
            }
            first = -1;
        } else if (kind == Node::kControl) {
            if (pending < 0) {
                first = i;
                continue;
            }
            const Node& anchor = nodes[pending];
            bool written = false;
            if (anchor.GetKind() == Node::kCurveV) {
                records.CurveToV(node.GetPoint(), anchor.GetPoint());
                written = true;
            } else if (first >= 0) {
                records.CurveTo(nodes[first].GetPoint(), node.GetPoint(), anchor.GetPoint());
                written = true;
            }
            if (written && anchor.IsClosed()) records.ClosePath();
            pending = -1;
            first = -1;
        }
    }
    MutableRecords().Swap(records);
}

void GOSubPathEditable::Reverse() {
    GArray<GOPathNode> reversed;
    int32_t carriedKind = Node::kMove;
    bool carriedClosed = false;
    const int32_t count = nodes.GetCount();
    for (int32_t i = count; i-- > 0;) {
        const Node& anchor = nodes[i];
        if (!anchor.IsAnchor()) continue;
        Node copy = anchor;
        int32_t kind = carriedKind;
        if (kind == Node::kCurveY)
            kind = Node::kCurveV;
        else if (kind == Node::kCurveV)
            kind = Node::kCurveY;
        copy.SetKind(kind);
        const int32_t oldKind = anchor.GetKind();
        carriedKind = oldKind;
        const bool closed = carriedClosed || anchor.IsClosed();
        copy.SetClosed(oldKind == Node::kMove && closed);
        carriedClosed = oldKind != Node::kMove && closed;
        reversed.Append(copy);
        if (i + 1 < count && nodes[i + 1].IsControl()) {
            if (i + 2 < count && nodes[i + 2].IsControl()) reversed.Append(nodes[i + 2]);
            reversed.Append(nodes[i + 1]);
        }
    }
    nodes = reversed;
    SyncRecords();
}

bool GOSubPathEditable::ToLines(const GArray<uint32_t>& indices) {
    bool changed = false;
    const std::vector<int32_t> sorted = Sorted(indices);
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        int32_t d = *it;
        if (d >= nodes.GetCount() || !nodes[d].IsAnchor()) continue;
        bool removed = false;
        if (const int32_t after = ControlAfter(d); after >= 0) {
            nodes.RemoveAt(after);
            removed = true;
        }
        if (const int32_t before = ControlBefore(d); before >= 0) {
            nodes.RemoveAt(before);
            d = before;
            removed = true;
        }
        if (removed) {
            nodes[d].SetKind(Node::kLine);
            changed = true;
        }
    }
    SyncRecords();
    return changed;
}

bool GOSubPathEditable::ToCurves(const GArray<uint32_t>& indices) {
    bool changed = false;
    ClearRecent();
    const std::vector<int32_t> sorted = Sorted(indices);
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const int32_t d = *it;
        if (d >= nodes.GetCount() || nodes[d].GetKind() != Node::kLine) continue;
        const int32_t previous = PreviousAnchor(d);
        if (previous < 0) continue;
        const GPoint p0 = nodes[previous].GetPoint();
        const GPoint step = Scale(Sub(nodes[d].GetPoint(), p0), 1.0 / 3);
        Node c1(Node::kControl, Add(p0, step));
        Node c2(Node::kControl, Add(p0, Scale(step, 2)));
        c1.SetFlags(nodes[d - 1].GetFlags() | kRecent);
        c2.SetFlags(nodes[d].GetFlags() | kRecent);
        nodes.InsertAt(d + 1, c2);
        nodes[d].SetKind(Node::kCurve);
        nodes.InsertAt(d, c1);
        changed = true;
    }
    SyncRecords();
    return changed;
}

bool GOSubPathEditable::Smooth(const GArray<uint32_t>& indices) {
    bool changed = false;
    const std::vector<int32_t> sorted = Sorted(indices);
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const int32_t a = *it;
        if (a >= nodes.GetCount() || !nodes[a].IsAnchor()) continue;
        // The anchor the incoming segment ends at, and its start.
        int32_t end = a;
        GPoint v;
        bool closingLine = false;
        if (nodes[a].GetKind() == Node::kMove) {
            int32_t last = a;
            for (int32_t i = a + 1; i < nodes.GetCount() && nodes[i].GetKind() != Node::kMove; ++i)
                if (nodes[i].IsAnchor()) last = i;
            const GPoint& lp = nodes[last].GetPoint();
            const GPoint& ap = nodes[a].GetPoint();
            if (last != a && GAlmostEqual(false, lp.x, lp.y, ap.x, ap.y)) {
                end = last;
            } else if (last != a && nodes[last].IsClosed()) {
                v = Sub(ap, lp);
                closingLine = true;
            } else {
                continue;
            }
        }
        if (!closingLine) {
            const int32_t start = PreviousAnchor(end);
            if (start < 0) continue;
            const Node& e = nodes[end];
            const GPoint ep = e.GetPoint();
            switch (e.GetKind()) {
                case Node::kLine:
                    v = Sub(ep, nodes[start].GetPoint());
                    break;
                case Node::kCurve:
                case Node::kCurveV: {
                    const int32_t second = ControlAfter(end);
                    v = second >= 0 ? Scale(Sub(ep, nodes[second].GetPoint()), 3) : GPoint{};
                    break;
                }
                default:
                    // A "y" curve ends with no tangent.
                    v = {};
                    break;
            }
        }
        const double lv = Length(v);
        // Without an incoming direction there is nothing to follow.
        if (!(lv > 0) || !std::isfinite(lv)) continue;
        const int32_t b = NextAnchor(a);
        if (b < 0) continue;
        const GPoint ap = nodes[a].GetPoint();
        if (const int32_t c = ControlBefore(b); c >= 0) {
            const double distance = Length(Sub(nodes[c].GetPoint(), ap));
            nodes[c].SetPoint(Add(ap, Scale(v, distance / lv)));
            changed = true;
        } else if (nodes[b].GetKind() == Node::kCurveV) {
            const int32_t c2 = ControlAfter(b);
            const double distance = c2 >= 0 ? Length(Sub(nodes[c2].GetPoint(), nodes[b].GetPoint())) : 0;
            Node control(Node::kControl, Add(ap, Scale(v, distance / lv)));
            ClearRecent();
            control.SetFlags((b > 0 ? nodes[b - 1].GetFlags() : 0) | kRecent);
            nodes[b].SetKind(Node::kCurve);
            nodes.InsertAt(b, control);
            changed = true;
        }
    }
    SyncRecords();
    return changed;
}

void GOSubPathEditable::DeleteNodes(const GArray<uint32_t>& indices) {
    const int32_t count = nodes.GetCount();
    std::vector<bool> marked(size_t(count), false);
    auto mark = [&](int32_t i) {
        if (i >= 0) marked[size_t(i)] = true;
    };
    for (uint32_t u : indices) {
        if (!ValidIndex(u)) continue;
        const int32_t i = int32_t(u);
        mark(i);
        if (!nodes[i].IsAnchor()) continue;
        mark(ControlAfter(i));
        if (const int32_t next = NextAnchor(i); next >= 0) mark(ControlBefore(next));
    }
    int32_t orphan = -1;
    for (int32_t i = 0; i < count; ++i) {
        Node& node = nodes[i];
        if (!node.IsAnchor()) continue;
        const bool isMarked = marked[size_t(i)];
        if (isMarked && node.IsClosed()) {
            for (int32_t j = PreviousAnchor(i); j >= 0; j = PreviousAnchor(j)) {
                if (marked[size_t(j)]) continue;
                nodes[j].SetClosed(true);
                break;
            }
        }
        if (isMarked && node.GetKind() == Node::kMove) {
            for (int32_t j = NextAnchor(i); j >= 0; j = NextAnchor(j)) {
                if (marked[size_t(j)]) continue;
                mark(ControlBefore(j));
                mark(ControlAfter(j));
                nodes[j].SetKind(Node::kMove);
                break;
            }
        }
        if (!isMarked) {
            const int32_t before = ControlBefore(i);
            if (before >= 0 && marked[size_t(before)]) {
                if (node.GetKind() == Node::kCurve)
                    node.SetKind(Node::kCurveV);
                else if (node.GetKind() == Node::kCurveY)
                    node.SetKind(Node::kLine);
            }
            const int32_t after = ControlAfter(i);
            if (after >= 0 && marked[size_t(after)]) {
                if (node.GetKind() == Node::kCurve)
                    node.SetKind(Node::kCurveY);
                else if (node.GetKind() == Node::kCurveV)
                    node.SetKind(Node::kLine);
            }
            if (orphan >= 0) {
                switch (node.GetKind()) {
                    case Node::kLine:
                        node.SetKind(Node::kCurveY);
                        break;
                    case Node::kCurveV:
                        node.SetKind(Node::kCurve);
                        break;
                    case Node::kCurve:
                    case Node::kCurveY:
                        mark(ControlBefore(i));
                        break;
                    default:
                        mark(orphan);
                        break;
                }
                orphan = -1;
            }
        } else {
            const int32_t before = ControlBefore(i);
            if (before >= 0 && !marked[size_t(before)]) orphan = before;
        }
    }
    mark(orphan);
    for (int32_t i = count; i-- > 0;)
        if (marked[size_t(i)]) nodes.RemoveAt(i);
    ClearRecent();
    SyncRecords();
}

int32_t GOSubPathEditable::InsertNode(int32_t index, double t) {
    if (index < 0 || index >= nodes.GetCount() || !nodes[index].IsAnchor()) return index;
    const int32_t kind = nodes[index].GetKind();
    if (kind == Node::kMove) {
        int32_t last = -1;
        for (int32_t i = index; i < nodes.GetCount(); ++i) {
            if (i > index && nodes[i].GetKind() == Node::kMove) break;
            if (nodes[i].IsAnchor() && nodes[i].IsClosed()) {
                last = i;
                break;
            }
        }
        if (last < 0) {
            SyncRecords();
            return index;
        }
        const GPoint p0 = nodes[last].GetPoint();
        const GPoint p1 = nodes[index].GetPoint();
        ClearRecent();
        Node line(Node::kLine, Add(p0, Scale(Sub(p1, p0), t)), true);
        line.SetFlags(kRecent);
        nodes[last].SetClosed(false);
        const int32_t after = ControlAfter(last);
        const int32_t at = (after >= 0 ? after : last) + 1;
        nodes.InsertAt(at, line);
        SyncRecords();
        return at;
    }
    const int32_t start = PreviousAnchor(index);
    if (start < 0) return index;
    ClearRecent();
    const GPoint p0 = nodes[start].GetPoint();
    const GPoint p3 = nodes[index].GetPoint();
    if (kind == Node::kLine) {
        Node line(Node::kLine, Add(p0, Scale(Sub(p3, p0), t)));
        line.SetFlags(kRecent);
        nodes.InsertAt(index, line);
        SyncRecords();
        return index;
    }
    const int32_t first = ControlBefore(index);
    const int32_t second = ControlAfter(index);
    const GPoint p1 = first >= 0 ? nodes[first].GetPoint() : p0;
    const GPoint p2 = second >= 0 ? nodes[second].GetPoint() : p3;
    const double s = 1 - t;
    const GPoint p01 = Add(Scale(p0, s), Scale(p1, t));
    const GPoint p23 = Add(Scale(p2, s), Scale(p3, t));
    const GPoint p012 = Add(Add(Scale(p0, s * s), Scale(p1, 2 * s * t)), Scale(p2, t * t));
    const GPoint p123 = Add(Add(Scale(p1, s * s), Scale(p2, 2 * s * t)), Scale(p3, t * t));
    const GPoint m = Add(Add(Scale(p0, s * s * s), Scale(p1, 3 * s * s * t)),
                         Add(Scale(p2, 3 * s * t * t), Scale(p3, t * t * t)));
    if (first >= 0) nodes[first].SetPoint(p01);
    if (second >= 0 && kind != Node::kCurveY) nodes[second].SetPoint(p23);
    if (kind == Node::kCurveV) nodes[index].SetKind(Node::kCurve);
    Node anchor(kind == Node::kCurveV ? Node::kCurveV : Node::kCurve, m);
    Node c012(Node::kControl, p012);
    Node c123(Node::kControl, p123);
    for (Node* node : {&anchor, &c012, &c123}) node->SetFlags(kRecent);
    nodes.InsertAt(index, c123);
    nodes.InsertAt(index, c012);
    nodes.InsertAt(index, anchor);
    SyncRecords();
    return index;
}
