#pragma once

#include <cstdint>

#include "base/core/GPathBuffer.h"
#include "base/core/GRect.h"
#include "pdf/content/GOContentObject.h"

class GOPathBase;
struct GMatrix;
struct GQuad;

// One connected piece of a path: a move (or a rectangle) and the segments
// after it, as compact records. A path owns its subpaths; a free subpath
// (being built, removed, cloned) has no owner. Bounds, hit tests, change
// notices and the marked-content state of an owned subpath are those of its
// owner; a free one is measured under the identity and tested as a hairline.
class GOSubPath : public GOContentObject {
public:
    GOSubPath() = default;
    explicit GOSubPath(const GPathBuffer& records) : records(records) {}
    // The records and the content-object part; free, bounds not computed.
    GOSubPath(const GOSubPath& other);
    ~GOSubPath() override;
    GOSubPath& operator=(const GOSubPath&) = delete;

    // {object, content object, subpath}.
    const GOObjectKindSet& GetKindSet() const override;
    // A free copy; the strategy plays no part.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's subpath operation; its GException goes to the visitor's
    // exception handler.
    void Accept(GOVisitor* visitor) override;
    // The owner's change notice; nothing for a free subpath.
    void NotifyChanged() override;

    // 1 for each move, line and curve, 4 for a rectangle.
    virtual int32_t GetAnchorCount() const;
    // The exact box (curves by their extremes) in the owner's outer space,
    // with half the line width around it when the owner is a stroked path;
    // spaces as GOPathBase::Space.
    virtual void GetBounds(GRect& out, int32_t space) const;
    // True when the bounds lie in rect, false when they miss it, else the
    // hit test of rect's quad.
    virtual bool IntersectsRect(const GRect& rect, int32_t space) const;
    // What the owner paints of this subpath; an owner that paints nothing,
    // and a clip path, are tested as a 0.001 wide stroke. With
    // useClipFillRule a clip path's area is tested by its rule instead.
    virtual bool HitTest(const GQuad& quad) const { return HitTest(quad, false); }
    virtual bool HitTest(const GQuad& quad, bool useClipFillRule) const;

    virtual void SetOwner(GOPathBase* path) { owner = path; }
    GOPathBase* GetOwner() const { return owner; }

    virtual void CurveTo(const GPoint& c1, const GPoint& c2, const GPoint& end);
    virtual void CurveToV(const GPoint& c2, const GPoint& end);
    virtual void CurveToY(const GPoint& c1, const GPoint& end);
    virtual void LineTo(const GPoint& p);
    // Discards the records first.
    virtual void StartAt(const GPoint& p);
    virtual void SetRect(const GPoint& origin, const GPoint& size);
    // From corners; an unbounded side gives an infinite size.
    virtual void SetRect(const GRect& rect);
    virtual void GetStartPoint(GPoint& out) const;
    // After a close, the point of the last move or rectangle.
    virtual void GetCurrentPoint(GPoint& out) const;
    virtual void ClosePath();
    // Ends in a close, or is a rectangle.
    virtual bool IsClosed() const;
    // Drops trailing closes; a trailing rectangle becomes a move and three
    // lines.
    virtual void Open();
    virtual void Reverse();
    // Every record mapped by m (a rectangle becomes a move, three lines and
    // a close).
    virtual GOSubPath& Transform(const GMatrix& m);
    const GPathBuffer& GetRecords() const { return records; }
    // Frees the records' spare storage once the subpath is complete; the
    // records, bounds and owner stay as they are.
    void CompactRecords() { records.Compact(); }

    // The owning path's marked content when owned, else the subpath's own.
    const GOMarkedContentProperties& GetMarkedContentProperties() const override;
    void SetMarkedContentProperties(GOMarkedContentProperties& properties) override;
    GRef<GOMarkedContentState> GetMarkedContentState() const override;
    void SetMarkedContentState(const GRef<GOMarkedContentState>& state) override;

protected:
    // Replaces the records; bounds cleared, change notified.
    void SetRecords(const GPathBuffer& replacement);
    // After every change of the records.
    void RecordsChanged();
    void ClearBounds() const { bounds = GRect(); }
    GPathBuffer& MutableRecords() { return records; }

private:
    friend class GOPathBase;

    GOPathBase* owner = nullptr;
    GPathBuffer records;
    mutable GRect bounds;
};
