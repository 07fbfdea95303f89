#pragma once

#include "base/core/GArray.h"
#include "base/core/GRect.h"

class GOContent;
class GOContentObject;

// The area content paints, in its own user space: the union of the bounds
// of its elements, each cut to its clip. Objects that paint nothing of
// their own (subpaths, marks, clips, inline PostScript, unknown operators),
// unbounded elements and elements clipped away entirely add nothing; the
// empty rectangle stands for no area. The bounds of texts are their glyph
// boxes, those of stroked paths hold half the line width.

// Unites what object paints into bounds.
void GOUniteElementBounds(const GOContentObject& object, GRect& bounds);
// The area of the objects (null ones add nothing).
void GOGetObjectsBounds(GRect& out, const GArray<GOContentObject*>& objects);
void GOGetContentBounds(GRect& out, const GOContent& content);
