#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GRect.h"
#include "pdf/content/GOSubPath.h"

class GOContent;
class GOContentObject;
class GOPath;
class GOVisitor;
struct GQuad;

// The subpaths of a path or clip path, which it owns, in drawing order.
// Coordinates are those before the owner's matrix; the queries map them
// through it. Every structural change clears the cached bounds and calls
// OnChanged. The list keeps live iterators in step, so a visitor may add
// or remove subpaths of the path it is visiting.
class GOPathBase {
public:
    // Spaces of the queries: the owner's outer space (after its matrix), the
    // space of the traversal context's CTM, of its page matrix.
    enum Space : int32_t { kObjectSpace = 0, kCTMSpace = 1, kPageSpace = 2 };
    // Fill rules: none, even-odd, nonzero winding.
    enum FillRule : int32_t { kNoFill = 0, kEvenOdd = 1, kNonZero = 2 };

    GOPathBase() = default;
    // The records mapped by m, as by AppendPathBuffer.
    explicit GOPathBase(const GPathBuffer& records, const GMatrix& m = GMatrix());
    // Each subpath copied.
    GOPathBase(const GOPathBase& other);
    // Each subpath cloned through strategy.
    GOPathBase(const GOPathBase& other, GOCloneStrategy* strategy);
    // The subpaths from the last one down.
    virtual ~GOPathBase();
    GOPathBase& operator=(const GOPathBase&) = delete;

    // The union of the subpaths' boxes (which hold half the line width of a
    // stroked path) in space; empty without geometry.
    virtual void GetBounds(GRect& out, int32_t space) const;

    virtual void AppendSubPath(std::unique_ptr<GOSubPath> subpath);
    // An index outside 0 to count - 1 appends.
    virtual void ReplaceSubPath(int32_t index, std::unique_ptr<GOSubPath> subpath);
    // New subpaths from the records: each move or rectangle starts one, a
    // close ends one, and a segment after a close starts one at the last
    // move or rectangle origin. Segments before any move or rectangle, and
    // unknown records, are dropped.
    virtual void AppendPathBuffer(const GPathBuffer& records);
    virtual int32_t GetAnchorCount() const;
    int32_t GetSubPathCount() const { return subpaths.GetCount(); }
    // Null outside 0 to count - 1.
    GOSubPath* GetSubPath(int32_t index) const;
    // -1 when not in the path.
    virtual int32_t IndexOfSubPath(const GOSubPath* subpath) const;
    // Detached, or null when not in the path; it keeps this path as owner
    // until another takes it.
    virtual std::unique_ptr<GOSubPath> RemoveSubPath(GOSubPath* subpath);
    virtual std::unique_ptr<GOSubPath> RemoveSubPathAt(int32_t index);
    // An index outside 0 to count appends.
    virtual void InsertSubPath(int32_t index, std::unique_ptr<GOSubPath> subpath);
    virtual void DeleteSubPath(GOSubPath* subpath) { RemoveSubPath(subpath); }
    virtual void DeleteSubPathAt(int32_t index) { RemoveSubPathAt(index); }
    const GArray<GOSubPath*>& GetSubPaths() const { return subpaths; }

    // The map into the owner's outer space.
    virtual GMatrix GetMatrix() const = 0;
    // The object holding this part; null for a bare geometry.
    virtual GOContentObject* GetContentObject() { return nullptr; }
    virtual const GOContentObject* GetContentObject() const { return nullptr; }
    // The painted path this part belongs to, if any.
    virtual const GOPath* AsPath() const { return nullptr; }
    virtual void OnChanged() {}
    virtual int32_t GetFillRule() const = 0;
    virtual void SetSubPathsParent(GOContent* content);
    // The subpaths accept visitor when its strategy enters subpaths; the
    // visitor may add or remove subpaths meanwhile.
    void AcceptSubPaths(GOVisitor* visitor);

    // Clears the cached boxes of the path and of every subpath.
    void ClearBounds() const;
    // Whether quad (in the outer space) meets the area filled by rule, or
    // the outline stroked with outlineWidth (in the path's own coordinates,
    // round caps and joins; 0 for none): the test of clipping areas.
    bool HitTestRegion(const GQuad& quad, int32_t rule, double outlineWidth) const;

private:
    void Changed();

    GArray<GOSubPath*> subpaths;
    mutable GRect bounds;
};
