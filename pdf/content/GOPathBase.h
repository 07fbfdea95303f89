#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GRect.h"
#include "pdf/content/GOContentObject.h"

struct GQuad;

// One subpath of a path or clip path: its records from a move or a
// rectangle on.
class GOSubPath : public GOContentObject {
public:
    GOSubPath() = default;
    explicit GOSubPath(const GPathBuffer& path) : path(path) {}
    ~GOSubPath() override;

    // {object, content object, subpath}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's subpath operation; its GException goes to the visitor's
    // exception handler.
    void Accept(GOVisitor* visitor) override;

    GPathBuffer& GetPath() { return path; }
    const GPathBuffer& GetPath() const { return path; }

private:
    GOSubPath(const GOSubPath& other, GOCloneStrategy* strategy)
        : GOContentObject(other, strategy), path(other.path) {}

    GPathBuffer path;
};

// The subpaths of a path or clip path, which it owns, and the geometry
// asked of them. Coordinates are those of the owner's content before the
// owner's matrix; the queries map them through it.
//
// The hit test here answers for the clipping classes: the filled area by
// its fill rule, the outline as a stroke of the given width. The painted
// paths' own tests (dashes, joins, caps) stand beside the path objects.
class GOPathBase {
public:
    // Spaces of the queries: the owner's outer space (after its matrix), the
    // space of the traversal context's CTM, of its page matrix.
    enum Space : int32_t { kObjectSpace = 0, kCTMSpace = 1, kPageSpace = 2 };
    // Fill rules: none, even-odd, nonzero winding.
    enum FillRule : int32_t { kNoFill = 0, kEvenOdd = 1, kNonZero = 2 };

    GOPathBase() = default;
    // One subpath for each subpath of the buffer.
    explicit GOPathBase(const GPathBuffer& path);
    // Each subpath copied.
    GOPathBase(const GOPathBase& other);
    // Each subpath cloned through strategy.
    GOPathBase(const GOPathBase& other, GOCloneStrategy* strategy);
    virtual ~GOPathBase();
    GOPathBase& operator=(const GOPathBase&) = delete;

    // Takes subpath over.
    void AddSubPath(GOSubPath* subpath);
    int32_t GetSubPathCount() const { return subpaths.GetCount(); }
    GOSubPath* GetSubPath(int32_t index) const { return subpaths[index]; }
    // Deletes it.
    void RemoveSubPath(int32_t index);
    const GArray<GOSubPath*>& GetSubPaths() const { return subpaths; }

    // The owner's matrix.
    virtual GMatrix GetPathMatrix() const = 0;

    // The exact box of the geometry (curves by their extremes) in space;
    // empty without geometry.
    void GetPathBounds(GRect& out, int32_t space) const;
    // Whether quad (in the owner's outer space) meets the area filled by
    // rule, or the outline stroked with width (in the path's own
    // coordinates; 0 for no stroke).
    bool HitTestPath(const GQuad& quad, int32_t rule, double width) const;

protected:
    // Gives the subpaths the owner's content.
    void SetSubPathParent(GOContent* content);

private:
    GArray<GOSubPath*> subpaths;
};
