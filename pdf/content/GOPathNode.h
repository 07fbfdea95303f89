#pragma once

#include <cstdint>

#include "base/core/GPoint.h"
#include "pdf/content/GOObject.h"

// One point of an editable subpath: an anchor the path passes through or a
// control point of a curve, with selection bits and user flags of its own.
// A control directly before an anchor is the first control of the segment
// ending there, one directly after it that segment's second control. Nodes
// are values.
class GOPathNode : public GOSelectable, public GOUserFlags {
public:
    // The kinds: first anchor, anchor after a line, after a cubic with both
    // controls ("c"), with the second control on the anchor ("y"), with the
    // first control on the previous anchor ("v"); a control point.
    enum Kind : int32_t { kMove = 1, kLine = 2, kCurve = 4, kCurveY = 8, kCurveV = 16, kControl = 32 };
    // On the last anchor of a closed subpath.
    static constexpr uint32_t kClosedFlag = 0x40;

    GOPathNode() = default;
    GOPathNode(int32_t kind, const GPoint& point, bool closed = false)
        : point(point), kindAndFlags((uint32_t(kind) & ~kClosedFlag) | (closed ? kClosedFlag : 0)) {}
    GOPathNode(const GOPathNode&) = default;
    GOPathNode& operator=(const GOPathNode&) = default;
    ~GOPathNode() override;

    // Bits 0 to 5; the closed flag and the bits above stay.
    void SetKind(int32_t kind) { kindAndFlags = (kindAndFlags & ~uint32_t(0x3F)) | (uint32_t(kind) & 0x3F); }
    int32_t GetKind() const { return int32_t(kindAndFlags & 0x3F); }
    void SetPoint(const GPoint& p) { point = p; }
    GPoint& GetPoint() { return point; }
    const GPoint& GetPoint() const { return point; }
    void CopyPoint(GPoint& out) const { out = point; }
    void SetClosed(bool closed) {
        kindAndFlags = closed ? kindAndFlags | kClosedFlag : kindAndFlags & ~kClosedFlag;
    }
    bool IsClosed() const { return (kindAndFlags & kClosedFlag) != 0; }
    bool IsAnchor() const { return (kindAndFlags & 0x1F) != 0; }
    bool IsControl() const { return GetKind() == kControl; }
    // Kinds with a first control before the anchor ("c", "y"), with a
    // second control after it ("c", "v").
    bool HasControlBefore() const { return (kindAndFlags & 0x0C) != 0; }
    bool HasControlAfter() const { return (kindAndFlags & 0x14) != 0; }
    uint32_t GetKindAndFlags() const { return kindAndFlags; }

private:
    GPoint point;
    uint32_t kindAndFlags = 0;
};
