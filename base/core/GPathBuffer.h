#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"

struct GMatrix;
template <class T>
class GArray;

// A vector path as one buffer of records, one per construction step: an
// operation byte and its coordinates (doubles in host byte order, unaligned).
// The codes are the path operators of PDF content:
//   1 move to (x y)                        17 bytes
//   2 rectangle (x y width height), closed 33 bytes
//   3 line to (x y)                        17 bytes
//   4 curve to (x1 y1 x2 y2 x3 y3)         49 bytes
//   5 curve from the current point (x2 y2 x3 y3)  33 bytes
//   6 curve ending at its control point (x1 y1 x3 y3)  33 bytes
//   7 close                                1 byte
// Anchor points: the end point of every move, line and curve, the four
// corners of a rectangle ((x0, y0), (x1, y0), (x1, y1), (x0, y1)), none for a
// close. A path belongs to one thread at a time.
class GPathBuffer {
public:
    enum Op : uint8_t {
        kNone = 0,
        kMove = 1,
        kRect = 2,
        kLine = 3,
        kCurve = 4,
        kCurveV = 5,
        kCurveY = 6,
        kClose = 7
    };

    // Bytes of a record of the code, the op byte included; 0 for an unknown code.
    static int32_t RecordSize(uint8_t op);
    // What an empty path reserves before its first record.
    static constexpr int32_t kInitialReserve = 126;

    void MoveTo(const GPoint& p);
    void LineTo(const GPoint& p);
    void CurveTo(const GPoint& c1, const GPoint& c2, const GPoint& end);
    void CurveToV(const GPoint& c2, const GPoint& end);
    void CurveToY(const GPoint& c1, const GPoint& end);
    void ClosePath();
    void AppendRect(const GPoint& origin, const GPoint& size);
    // From its corners; an unbounded rectangle is stored with infinite size.
    void AppendRect(const GRect& rect);
    void Append(const GPathBuffer& other);
    // Grows the records by n bytes and returns where they start, for callers
    // that write records themselves.
    char* AppendSpace(int32_t n);

    void Clear() { records.SetLength(0); }
    void ResetTo(const GPoint& p);
    void ResetToRect(const GPoint& origin, const GPoint& size);
    void ResetToRect(const GRect& rect);
    void Swap(GPathBuffer& other) { records.SwapContents(other.records); }
    // Gives back unused storage.
    void Compact();

    const GBuffer& GetData() const { return records; }
    bool IsEmpty() const { return records.GetLength() == 0; }
    // The first coordinate pair of the first record; ask only non-empty paths.
    void GetStartPoint(GPoint& p) const;
    // Where the pen stands after the last record; out untouched when empty.
    void GetCurrentPoint(GPoint& p) const;
    // The same; true when the last record that moved the pen was a move, a
    // rectangle or a close.
    bool GetLastPoint(GPoint& p) const;
    bool IsClosed() const;
    int32_t CountAnchorPoints() const;
    // The anchor's point and the code of its record (rectangle corners report
    // 1 for the first corner, 3 for the others); 0, p untouched, out of range.
    int32_t GetAnchorPoint(int32_t index, GPoint& p) const;
    // A single rectangle record, or move, three lines, an optional line back
    // to the start and a close, forming a rectangle.
    bool IsRectangle(GPoint corners[4]) const;

    GPathBuffer& Transform(const GMatrix& m);
    // Makes the last subpath continuable: drops trailing closes and turns a
    // trailing rectangle into a move and three lines.
    void ReopenLastSubpath();
    void Reverse();
    void RemoveAnchorPoints(const GArray<int32_t>& indices);
    // Appends one path per subpath (starting at a move or a rectangle) to
    // list; records in front of the first such one form a path of their own.
    void SplitSubpaths(GArray<GPathBuffer>& list) const;

private:
    char* Grow(int32_t recordSize);
    void Put(uint8_t op, const double* values, int32_t count);

    GBuffer records;
};

// A cursor over the records of a path, which must not change meanwhile.
class GPathIterator {
public:
    explicit GPathIterator(const GPathBuffer& path);

    // Decodes the next record; false at the end. Unknown codes come out as
    // code 0 and advance one byte; a record cut short by the end of the data
    // comes out as code 0 and ends the walk.
    bool Next();
    uint8_t GetOp() const { return op; }
    // The point of a move or line, the origin of a rectangle, the first
    // stored point of a curve.
    const GPoint& GetPoint() const { return points[0]; }
    void GetCurvePoints(GPoint& c1, GPoint& c2, GPoint& end) const;
    void GetTwoPoints(GPoint& control, GPoint& end) const;
    const GPoint& GetRectSize() const { return size; }
    GRect GetRect() const { return {points[0].x, points[0].y, points[0].x + size.x, points[0].y + size.y}; }
    // The point where this record leaves the pen (not for closes).
    const GPoint& GetEndPoint() const;

private:
    const char* position;
    const char* end;
    uint8_t op;
    GPoint points[3];
    GPoint size;
};

// (x0, y0), (x1, y0), (x1, y1), (x0, y1).
void GRectToQuad(const GRect& rect, GPoint quad[4]);
// Opposite sides almost equal and a right angle at P1; shorter gets the
// shorter side (0 when a side has no length).
bool GIsRectangleQuad(const GPoint quad[4], double& shorter);
