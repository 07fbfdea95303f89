/*
 * Stores a vector path as a packed byte sequence, one op byte followed by that op's doubles, and
 * reads, measures and rewrites it. Writers append records through Put and Grow, while readers walk
 * them front to back with GPathIterator, because records differ in length and cannot be read
 * backwards. The iterator holds raw pointers into the buffer, so the path must not change during a
 * walk; Transform, Reverse and RemoveAnchorPoints therefore build a second path and swap it in at
 * the end. Counting, finding and removing anchor points share one numbering, in which a rect
 * stands for four points and a close for none.
 */
#include "base/core/GPathBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GMatrix.h"
#include "base/core/GNumericHelpers.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Doubles stored after the op byte, by code; -1 for unknown codes.
constexpr int32_t kValueCount[8] = {-1, 2, 4, 2, 6, 4, 4, 0};

double Distance(const GPoint& a, const GPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Corner order is origin, along x, opposite, along y. Anchor indices within a rect follow this
// order, so changing it would renumber points in GetAnchorPoint and RemoveAnchorPoints. A negative
// width or height is accepted and reverses the direction of the outline.
void RectCorners(const GPoint& origin, const GPoint& size, GPoint corners[4]) {
    corners[0] = origin;
    corners[1] = {origin.x + size.x, origin.y};
    corners[2] = {origin.x + size.x, origin.y + size.y};
    corners[3] = {origin.x, origin.y + size.y};
}

// One step of a path in the form Reverse works on.
struct GPathSegment {
    uint8_t kind;
    // The short curve forms V and Y store one control point, and Reverse keeps it here for both of
    // them, leaving c2 unused.
    GPoint c1;
    GPoint c2;
    // Where the segment arrives. Its starting point is not stored: it is the end of the segment
    // before it in the list.
    GPoint end;
};

}  // namespace

// Counts the op byte too: 1 for a close, 17 for two doubles, 33 for four, 49 for six. The result 0
// marks an unknown code, which GPathIterator::Next relies on to skip the byte.
int32_t GPathBuffer::RecordSize(uint8_t op) {
    if (op < 1 || op > 7) return 0;
    return 1 + 8 * kValueCount[op];
}

// Lengthens the buffer by n bytes and returns a pointer to the first new one. The pointer holds
// only until the buffer next grows, and the caller has to fill all n bytes, since the length
// already includes them.
char* GPathBuffer::Grow(int32_t n) {
    int32_t length = records.GetLength();
    // Written as a subtraction because length + n could overflow an int32_t; after this check the
    // sum below fits.
    if (n > GBuffer::kMaxLength - length) records.Reserve(-1);  // throws 40290
    int32_t needed = length + n;
    if (length == 0) {
        records.Reserve(std::max(kInitialReserve, needed));
    } else if (records.GetCapacity() < needed) {
        // Doubling keeps the number of reallocations low over many small appends. With capacity
        // 100, length 90 and a 49-byte record, 139 bytes are needed and 200 are reserved. The
        // 64-bit product cannot overflow before it is capped at kMaxLength.
        int64_t doubled = int64_t{records.GetCapacity()} * 2;
        records.Reserve(
            static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(doubled, needed), GBuffer::kMaxLength)));
    }
    records.SetLength(needed);
    return records.GetWritableData() + length;
}

void GPathBuffer::Put(uint8_t op, const double* values, int32_t count) {
    char* at = Grow(1 + 8 * count);
    *at = static_cast<char>(op);
    // The doubles start right after the op byte and so are not aligned; they have to be copied
    // bytewise, here and in GPathIterator::Next, rather than accessed through a double pointer.
    if (count > 0) std::memcpy(at + 1, values, 8 * static_cast<size_t>(count));
}

// The caller must write complete records into the space before the path is read, as the bytes
// count as path data from now on.
char* GPathBuffer::AppendSpace(int32_t n) { return Grow(n); }

// None of the writers checks the order of records. A line or curve without a move before it is
// stored as given, and the readers have to cope with it.
void GPathBuffer::MoveTo(const GPoint& p) {
    double v[] = {p.x, p.y};
    Put(kMove, v, 2);
}

void GPathBuffer::LineTo(const GPoint& p) {
    double v[] = {p.x, p.y};
    Put(kLine, v, 2);
}

void GPathBuffer::CurveTo(const GPoint& c1, const GPoint& c2, const GPoint& end) {
    double v[] = {c1.x, c1.y, c2.x, c2.y, end.x, end.y};
    Put(kCurve, v, 6);
}

void GPathBuffer::CurveToV(const GPoint& c2, const GPoint& end) {
    double v[] = {c2.x, c2.y, end.x, end.y};
    Put(kCurveV, v, 4);
}

void GPathBuffer::CurveToY(const GPoint& c1, const GPoint& end) {
    double v[] = {c1.x, c1.y, end.x, end.y};
    Put(kCurveY, v, 4);
}

void GPathBuffer::ClosePath() { Put(kClose, nullptr, 0); }

void GPathBuffer::AppendRect(const GPoint& origin, const GPoint& size) {
    double v[] = {origin.x, origin.y, size.x, size.y};
    Put(kRect, v, 4);
}

void GPathBuffer::AppendRect(const GRect& r) {
    GPoint size{r.x1 - r.x0, r.y1 - r.y0};
    // An unbounded rect gets an infinite size instead of the difference of its edges; the origin
    // is still taken from the rect.
    if (r.IsUnbounded()) size = {kInfinity, kInfinity};
    AppendRect({r.x0, r.y0}, size);
}

void GPathBuffer::Append(const GPathBuffer& other) {
    int32_t n = other.records.GetLength();
    if (n == 0) return;
    if (&other == this) {
        // Grow may move the storage, and the order in which the memcpy arguments are evaluated is
        // unspecified, so appending a path to itself reads from a separate buffer object. n was
        // taken before growing and still means the old length.
        GBuffer copy(records);
        std::memcpy(Grow(n), copy.GetData(), static_cast<size_t>(n));
        return;
    }
    std::memcpy(Grow(n), other.records.GetData(), static_cast<size_t>(n));
}

void GPathBuffer::ResetTo(const GPoint& p) {
    Clear();
    records.Reserve(kInitialReserve);
    MoveTo(p);
}

void GPathBuffer::ResetToRect(const GPoint& origin, const GPoint& size) {
    Clear();
    records.Reserve(kInitialReserve);
    AppendRect(origin, size);
}

void GPathBuffer::ResetToRect(const GRect& rect) {
    Clear();
    records.Reserve(kInitialReserve);
    AppendRect(rect);
}

// Copies just the used bytes into a new buffer and swaps it in; the old storage goes away with the
// temporary. Pointers and iterators obtained earlier are no longer valid afterwards.
void GPathBuffer::Compact() {
    if (records.GetCapacity() == records.GetLength()) return;
    GBuffer copy(records.GetData(), records.GetLength());
    records.SwapContents(copy);
}

// Looks at the first record only. An empty path leaves p unchanged.
void GPathBuffer::GetStartPoint(GPoint& p) const {
    GPathIterator it(*this);
    if (it.Next()) p = it.GetPoint();
}

// Follows the current point through all records and returns true when it lies at the start of a
// subpath, that is after a move, a rect or a close. Move (0,0), line (10,0) gives (10,0) and
// false; with a close added it gives (0,0) and true.
bool GPathBuffer::GetLastPoint(GPoint& p) const {
    GPathIterator it(*this);
    bool any = false;
    bool atStart = false;
    GPoint start;
    GPoint current;
    while (it.Next()) {
        switch (it.GetOp()) {
            case kMove:
            case kRect:
                start = current = it.GetPoint();
                atStart = true;
                break;
            case kLine:
            case kCurve:
            case kCurveV:
            case kCurveY:
                // A path that begins without a move takes the first point of its first record as
                // the start to which a later close returns.
                if (!any) start = it.GetPoint();
                current = it.GetEndPoint();
                atStart = false;
                break;
            case kClose:
                current = start;
                atStart = true;
                break;
            default:
                // Continues the while loop and so skips setting any: a path with nothing but
                // unreadable bytes leaves p alone and returns false.
                continue;
        }
        any = true;
    }
    if (any) p = current;
    return any && atStart;
}

void GPathBuffer::GetCurrentPoint(GPoint& p) const { GetLastPoint(p); }

// Only the last record decides. Closed subpaths earlier in the path do not matter, and an
// unreadable byte at the end gives false.
bool GPathBuffer::IsClosed() const {
    GPathIterator it(*this);
    uint8_t last = kNone;
    while (it.Next()) last = it.GetOp();
    return last == kRect || last == kClose;
}

// For move, line, rect, line the anchors are 0, 1, 2 to 5 and 6, seven in all. GetAnchorPoint and
// RemoveAnchorPoints must number points the same way.
int32_t GPathBuffer::CountAnchorPoints() const {
    GPathIterator it(*this);
    int32_t n = 0;
    while (it.Next()) {
        uint8_t op = it.GetOp();
        if (op == kRect) {
            n += 4;
        } else if (op != kClose && op != kNone) {
            ++n;
        }
    }
    return n;
}

// Returns the op that leads to the point, or 0 with p unchanged when the index is out of range.
// Rect corners are reported as if drawn by a move and three lines: in the path move, line, rect,
// index 4 is corners[2] and gives kLine.
int32_t GPathBuffer::GetAnchorPoint(int32_t index, GPoint& p) const {
    if (index < 0) return 0;
    GPathIterator it(*this);
    int32_t n = 0;
    while (it.Next()) {
        uint8_t op = it.GetOp();
        if (op == kRect) {
            if (index < n + 4) {
                GPoint corners[4];
                RectCorners(it.GetPoint(), it.GetRectSize(), corners);
                p = corners[index - n];
                return index == n ? kMove : kLine;
            }
            n += 4;
        } else if (op != kClose && op != kNone) {
            if (index == n) {
                p = it.GetEndPoint();
                return op;
            }
            ++n;
        }
    }
    return 0;
}

// Accepts either a single rect record, or a move, three lines, an optional fourth line back to the
// start, and a close. Any further record, even an unreadable byte, makes it false.
bool GPathBuffer::IsRectangle(GPoint corners[4]) const {
    GPathIterator it(*this);
    if (!it.Next()) return false;
    if (it.GetOp() == kRect) {
        RectCorners(it.GetPoint(), it.GetRectSize(), corners);
        // In this branch corners are filled even when a following record makes the result false;
        // the branch below writes them only on success.
        return !it.Next();
    }
    if (it.GetOp() != kMove) return false;
    GPoint quad[4];
    quad[0] = it.GetPoint();
    for (int i = 1; i < 4; ++i) {
        if (!it.Next() || it.GetOp() != kLine) return false;
        quad[i] = it.GetPoint();
    }
    if (!it.Next()) return false;
    if (it.GetOp() == kLine) {
        const GPoint& back = it.GetPoint();
        if (!GAlmostEqual(false, back.x, back.y, quad[0].x, quad[0].y)) return false;
        if (!it.Next()) return false;
    }
    if (it.GetOp() != kClose || it.Next()) return false;
    double shorter = 0;
    if (!GIsRectangleQuad(quad, shorter)) return false;
    std::copy(quad, quad + 4, corners);
    return true;
}

GPathBuffer& GPathBuffer::Transform(const GMatrix& m) {
    GPathBuffer out;
    // Only a rect grows, from 33 bytes to the 69 of a move, three lines and a close, so three
    // times the old capacity has room for the whole result unless the cap applies.
    out.records.Reserve(
        static_cast<int32_t>(std::min<int64_t>(int64_t{records.GetCapacity()} * 3, GBuffer::kMaxLength)));
    GPathIterator it(*this);
    bool first = true;
    while (it.Next()) {
        uint8_t op = it.GetOp();
        // If the first known record is neither a move nor a rect, that one record is left out.
        // Unreadable bytes ahead of it do not count as the first record.
        if (first && op != kMove && op != kRect) {
            if (op != kNone) first = false;
            continue;
        }
        first = false;
        GPoint c1, c2, end;
        switch (op) {
            case kMove:
                out.MoveTo(m.Apply(it.GetPoint()));
                break;
            case kLine:
                out.LineTo(m.Apply(it.GetPoint()));
                break;
            case kCurve:
                it.GetCurvePoints(c1, c2, end);
                out.CurveTo(m.Apply(c1), m.Apply(c2), m.Apply(end));
                break;
            case kCurveV:
                it.GetTwoPoints(c2, end);
                out.CurveToV(m.Apply(c2), m.Apply(end));
                break;
            case kCurveY:
                it.GetTwoPoints(c1, end);
                out.CurveToY(m.Apply(c1), m.Apply(end));
                break;
            case kClose:
                out.ClosePath();
                break;
            case kRect: {
                // A rect record can only express sides parallel to the axes, which a rotation or
                // skew would not preserve, so it is written as four mapped corners for every
                // matrix.
                GPoint corners[4];
                RectCorners(it.GetPoint(), it.GetRectSize(), corners);
                out.MoveTo(m.Apply(corners[0]));
                for (int i = 1; i < 4; ++i) out.LineTo(m.Apply(corners[i]));
                out.ClosePath();
                break;
            }
            default:
                break;
        }
    }
    records.SwapContents(out.records);
    return *this;
}

// Strips closes from the end one at a time, and turns a final rect into a move and three lines, so
// that further lines continue the outline. Each pass walks the path anew because the previous one
// changed the buffer. It stops at any other last record, or once fewer than 17 bytes, the size of
// a move, are left.
void GPathBuffer::ReopenLastSubpath() {
    while (records.GetLength() > 16) {
        GPathIterator it(*this);
        int32_t lastStart = -1;
        uint8_t lastOp = kNone;
        GPoint origin, size;
        int32_t at = 0;
        while (it.Next()) {
            lastOp = it.GetOp();
            if (lastOp == kRect) {
                origin = it.GetPoint();
                size = it.GetRectSize();
            }
            lastStart = at;
            // Keeps the byte offset in step with the iterator, which advances by one byte over an
            // unknown code.
            at += lastOp == kNone ? 1 : RecordSize(lastOp);
        }
        if (lastOp == kClose) {
            records.SetLength(lastStart);
        } else if (lastOp == kRect) {
            records.SetLength(lastStart);
            GPoint corners[4];
            RectCorners(origin, size, corners);
            MoveTo(corners[0]);
            for (int i = 1; i < 4; ++i) LineTo(corners[i]);
        } else {
            return;
        }
    }
}

// Lists the segments with their end points, then walks the list backwards, where each segment runs
// to the end of its predecessor. Move A, line B, curve (c1, c2) to C becomes move C, curve (c2,
// c1) to B, line A.
void GPathBuffer::Reverse() {
    GArray<GPathSegment> segments;
    bool closed = false;
    GPathIterator it(*this);
    while (it.Next()) {
        GPathSegment s{it.GetOp(), {}, {}, {}};
        switch (it.GetOp()) {
            case kMove:
            case kLine:
                s.end = it.GetPoint();
                closed = false;
                segments.Append(s);
                break;
            case kCurve:
                it.GetCurvePoints(s.c1, s.c2, s.end);
                closed = false;
                segments.Append(s);
                break;
            case kCurveV:
            case kCurveY:
                it.GetTwoPoints(s.c1, s.end);
                closed = false;
                segments.Append(s);
                break;
            case kRect: {
                GPoint corners[4];
                RectCorners(it.GetPoint(), it.GetRectSize(), corners);
                segments.Append({kMove, {}, {}, corners[0]});
                for (int i = 1; i < 4; ++i) segments.Append({kLine, {}, {}, corners[i]});
                // The closing side is listed explicitly, so the reversed outline starts at
                // corners[0] again and runs through corners 3, 2 and 1 back to it.
                segments.Append({kLine, {}, {}, corners[0]});
                closed = true;
                break;
            }
            case kClose:
                closed = true;
                break;
            default:
                break;
        }
    }
    GPathBuffer out;
    int32_t n = segments.GetCount();
    if (n > 0) {
        out.MoveTo(segments[n - 1].end);
        // Stops at 1 because segment 0 has no predecessor to run to; its end has already served as
        // the target of segment 1.
        for (int32_t i = n - 1; i >= 1; --i) {
            const GPathSegment& s = segments[i];
            const GPoint& to = segments[i - 1].end;
            switch (s.kind) {
                case kMove:
                    out.MoveTo(to);
                    break;
                case kLine:
                    out.LineTo(to);
                    break;
                case kCurve:
                    out.CurveTo(s.c2, s.c1, to);
                    break;
                case kCurveV:
                    // V leaves out the first control point and Y the second. Running the curve
                    // backwards exchanges the two, so the forms swap while the stored control
                    // point stays the same.
                    out.CurveToY(s.c1, to);
                    break;
                case kCurveY:
                    out.CurveToV(s.c1, to);
                    break;
                default:
                    break;
            }
        }
        if (closed) out.ClosePath();
    }
    records.SwapContents(out.records);
}

void GPathBuffer::RemoveAnchorPoints(const GArray<int32_t>& indices) {
    int32_t total = CountAnchorPoints();
    std::vector<int32_t> listed;
    // Indices out of range and duplicates are dropped here, so the size of listed is the true
    // number of points to go. With six points, {7, 2, 2, -1} becomes {2}.
    for (int32_t i = 0; i < indices.GetCount(); ++i) {
        if (indices[i] >= 0 && indices[i] < total) listed.push_back(indices[i]);
    }
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    if (listed.empty()) return;
    // What would be left is a single point at most.
    if (static_cast<int32_t>(listed.size()) >= total - 1) {
        Clear();
        return;
    }
    listed.push_back(total);  // end marker
    size_t next = 0;          // the next listed index
    // Moves next forwards only, so anchors must be asked for in ascending order. The end marker is
    // larger than every anchor, which keeps the loop from running off the list.
    auto isListed = [&](int32_t anchor) {
        while (listed[next] < anchor) ++next;
        return listed[next] == anchor;
    };
    GPathBuffer out;
    GPathIterator it(*this);
    int32_t anchor = 0;
    bool moveDropped = false;  // the kept record that follows becomes the move
    bool closeAfterDrop = false;
    while (it.Next()) {
        uint8_t op = it.GetOp();
        if (op == kNone) continue;
        if (op == kClose) {
            // A close directly after a dropped move goes with it, since no point of that subpath
            // stands before it.
            if (!closeAfterDrop) out.ClosePath();
            closeAfterDrop = false;
            continue;
        }
        closeAfterDrop = false;
        if (op == kRect) {
            GPoint corners[4];
            RectCorners(it.GetPoint(), it.GetRectSize(), corners);
            bool gone[4];
            bool any = false;
            int32_t kept = 0;
            for (int i = 0; i < 4; ++i) {
                gone[i] = isListed(anchor + i);
                any = any || gone[i];
            }
            if (!any) {
                // An untouched rect stays a single record; only one that loses a corner is broken
                // up into lines.
                out.AppendRect(it.GetPoint(), it.GetRectSize());
            } else {
                for (int i = 0; i < 4; ++i) {
                    if (gone[i]) continue;
                    if (kept++ == 0) {
                        out.MoveTo(corners[i]);
                    } else {
                        out.LineTo(corners[i]);
                    }
                }
                if (kept >= 3) out.ClosePath();
            }
            anchor += 4;
            // The rect brings its own start, so a move dropped before it no longer waits for a
            // record to replace it.
            moveDropped = false;
            continue;
        }
        bool drop = isListed(anchor++);
        if (op == kMove) {
            moveDropped = drop;
            closeAfterDrop = drop;
            if (!drop) out.MoveTo(it.GetPoint());
            continue;
        }
        if (drop) continue;
        if (moveDropped) {
            // Only the end point survives: a curve that takes over as the move loses its control
            // points.
            out.MoveTo(it.GetEndPoint());
            moveDropped = false;
            continue;
        }
        GPoint c1, c2, end;
        switch (op) {
            case kLine:
                out.LineTo(it.GetPoint());
                break;
            case kCurve:
                it.GetCurvePoints(c1, c2, end);
                out.CurveTo(c1, c2, end);
                break;
            case kCurveV:
                it.GetTwoPoints(c2, end);
                out.CurveToV(c2, end);
                break;
            case kCurveY:
                it.GetTwoPoints(c1, end);
                out.CurveToY(c1, end);
                break;
            default:
                break;
        }
    }
    records.SwapContents(out.records);
}

// Cuts before every move and rect and copies the bytes of each piece unchanged. The pieces are
// added behind whatever list already holds, and an empty path adds none.
void GPathBuffer::SplitSubpaths(GArray<GPathBuffer>& list) const {
    const char* data = records.GetData();
    GPathIterator it(*this);
    int32_t start = 0;
    int32_t at = 0;
    while (it.Next()) {
        uint8_t op = it.GetOp();
        // The test at > start keeps the first record from producing an empty piece.
        if ((op == kMove || op == kRect) && at > start) {
            GPathBuffer part;
            std::memcpy(part.Grow(at - start), data + start, static_cast<size_t>(at - start));
            list.Append(part);
            start = at;
        }
        at += op == kNone ? 1 : RecordSize(op);
        at = std::min(at, records.GetLength());
    }
    if (at > start) {
        GPathBuffer part;
        std::memcpy(part.Grow(at - start), data + start, static_cast<size_t>(at - start));
        list.Append(part);
    }
}

// Members are initialised in the order of their declaration, so position has to be declared before
// end, which is computed from it.
GPathIterator::GPathIterator(const GPathBuffer& path)
    : position(path.GetData().GetData()), end(position + path.GetData().GetLength()), op(0) {}

// Returns true for unreadable data as well, with op 0, so callers must be ready for that op in
// their loops. Only the end of the buffer gives false.
bool GPathIterator::Next() {
    if (position >= end) {
        op = 0;
        return false;
    }
    uint8_t code = static_cast<uint8_t>(*position);
    int32_t recordSize = GPathBuffer::RecordSize(code);
    if (recordSize == 0) {
        op = 0;
        ++position;
        return true;
    }
    // A record cut off by the end of the buffer is not decoded; the rest is consumed as one step
    // with op 0, and the next call returns false.
    if (end - position < recordSize) {
        op = 0;
        position = end;
        return true;
    }
    // Six doubles are the most that a record holds. The points are set only for the ops that carry
    // them, so after a close they keep the values of an earlier record.
    double v[6];
    std::memcpy(v, position + 1, static_cast<size_t>(recordSize - 1));
    position += recordSize;
    op = code;
    switch (code) {
        case GPathBuffer::kMove:
        case GPathBuffer::kLine:
            points[0] = {v[0], v[1]};
            break;
        case GPathBuffer::kRect:
            points[0] = {v[0], v[1]};
            size = {v[2], v[3]};
            points[1] = {v[0] + v[2], v[1] + v[3]};
            break;
        case GPathBuffer::kCurve:
            points[0] = {v[0], v[1]};
            points[1] = {v[2], v[3]};
            points[2] = {v[4], v[5]};
            break;
        case GPathBuffer::kCurveV:
        case GPathBuffer::kCurveY:
            points[0] = {v[0], v[1]};
            points[1] = {v[2], v[3]};
            break;
        default:
            break;
    }
    return true;
}

void GPathIterator::GetCurvePoints(GPoint& c1, GPoint& c2, GPoint& e) const {
    c1 = points[0];
    c2 = points[1];
    e = points[2];
}

// The control point is the second one for V and the first one for Y, so the caller has to look at
// the op to know which it received.
void GPathIterator::GetTwoPoints(GPoint& control, GPoint& e) const {
    control = points[0];
    e = points[1];
}

const GPoint& GPathIterator::GetEndPoint() const {
    switch (op) {
        case GPathBuffer::kCurve:
            return points[2];
        case GPathBuffer::kCurveV:
        case GPathBuffer::kCurveY:
            return points[1];
        // For a rect this is the origin, not the opposite corner kept in points[1].
        default:
            return points[0];
    }
}

void GRectToQuad(const GRect& r, GPoint quad[4]) {
    quad[0] = {r.x0, r.y0};
    quad[1] = {r.x1, r.y0};
    quad[2] = {r.x1, r.y1};
    quad[3] = {r.x0, r.y1};
}

// Requires opposite sides of about equal length and a right angle at q[1]. On success shorter
// receives the length of the shorter pair of sides; on failure it is left alone.
bool GIsRectangleQuad(const GPoint q[4], double& shorter) {
    double s01 = Distance(q[0], q[1]);
    double s12 = Distance(q[1], q[2]);
    double s23 = Distance(q[2], q[3]);
    double s30 = Distance(q[3], q[0]);
    if (!GAlmostEqual(false, s01, s23) || !GAlmostEqual(false, s12, s30)) return false;
    double product = s01 * s12;
    // With a side of length zero there is no angle to test, and the quad passes on its side
    // lengths alone.
    if (product != 0) {
        double dot = (q[1].x - q[0].x) * (q[2].x - q[1].x) + (q[1].y - q[0].y) * (q[2].y - q[1].y);
        // The quotient is the cosine of the angle, so about 0.06 degrees off square is tolerated:
        // for sides 100 and 50 the dot product may reach 5. The negated comparison also rejects
        // NaN.
        if (!(std::fabs(dot / product) <= 0.001)) return false;
    }
    shorter = std::min(std::max(s01, s23), std::max(s12, s30));
    return true;
}
