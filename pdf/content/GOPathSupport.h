#pragma once

class GOPath;
class GPathBuffer;
struct GMatrix;
struct GRect;

// The boxes of path geometry. No state: any thread may use it. One
// instance lives from the engine's start to its stop; the box rules are
// static, so subpaths measure themselves without it.
//
// Boxes follow the path objects' convention: all four coordinates 0 is
// empty, and the origin alone is a tiny square about it, which stands for
// the point once the box grows.
class GOPathSupport {
public:
    GOPathSupport() = default;
    virtual ~GOPathSupport();
    GOPathSupport(const GOPathSupport&) = delete;
    GOPathSupport& operator=(const GOPathSupport&) = delete;

    // Null while the engine is stopped.
    static GOPathSupport* GetInstance();
    // Deletes the object held before.
    static void SetInstance(GOPathSupport* support);

    // The path's exact box in its outer space, with the stroke's half width
    // around it when the path is stroked.
    virtual void GetBounds(GRect& out, const GOPath& path) const;
    // The exact box of the records under m (curves by their extremes).
    static void GetRecordsBounds(GRect& out, const GPathBuffer& records, const GMatrix& m);
    // The same with each curve's control points in place of its extremes.
    static void GetControlBounds(GRect& out, const GPathBuffer& records, const GMatrix& m);
    // Grows the box by what a stroke of width reaches under m: half the
    // width mapped in each direction, h·√(a² + c²) across and h·√(b² + d²)
    // up, whatever the rotation.
    static void PadForStroke(GRect& box, double width, const GMatrix& m);
    // Unites other into box; an empty box takes other, an empty other
    // changes nothing.
    static void Unite(GRect& box, const GRect& other);
};
