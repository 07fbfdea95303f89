#pragma once

#include <cstdint>

#include "pdf/content/GOHitPolygon.h"

class GOLineState;
class GOPath;
class GOSubPath;
struct GMatrix;
struct GQuad;

// Whether what the path paints touches the quad (in the path's outer
// space). The path is flattened in its own space with the tolerance, and
// what lies too far from the quad to matter stays unflattened. A path that
// paints nothing gives false.
bool GOHitTestPath(const GQuad& quad, const GOPath& path, double tolerance);
// The same for count subpaths under m: filled by fillRule (0 for none),
// and stroked with the line part unless it is null.
bool GOHitTestSubPaths(const GQuad& quad, const GOSubPath* const* subpaths, int32_t count, const GMatrix& m,
                       int32_t fillRule, const GOLineState* stroke, double tolerance);
// One cubic of a subpath: flattened when its control box meets area (found
// is then set), else kept whole as a kind-2 record. The box grows by the
// control box either way.
void GOAddHitCurve(double tolerance, GOHitPolygon& polygon, GRect& subpathBox, bool& found,
                   const GOHitEdge& curve, const GRect& area);
// The subpath as one polygon, without a test area: lines and rectangle
// sides of kind 0, curves kept whole, zero-length lines kept.
void GOSubPathToHitPolygon(const GOSubPath& subpath, GOHitPolygon& out);
