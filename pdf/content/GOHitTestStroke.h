#pragma once

#include <cstdint>

#include "pdf/content/GOHitPolygon.h"

class GOLineState;
struct GMatrix;
struct GQuad;

// Whether the quad (device space) meets the area the line part strokes
// along the path polygons (user space, mapped by m): bands along the
// records, cut into dashes, with caps at open ends and joins at corners,
// each a small polygon of its own, tested as it is made (one piece is held
// at a time). The polygons are changed in place.
//
// The work is bounded: a dash pattern with a negative, infinite or NaN
// element, or only zeros, strokes solid; the phase is taken modulo the
// pattern's period; past kGOMaxDashPieces steps through the pattern the
// rest is stroked solid.
bool GOHitTestStroke(double tolerance, const GQuad& quad, const GMatrix& m, const GOLineState& line,
                     GOHitPolygonList& paths);
// How far the stroke reaches from its path in any direction of an axis:
// half the width, the miter limit times that at mitred corners, and
// sqrt(2) times it at the corners of square caps.
double GOStrokeReach(const GOLineState& line);
// Appends one polygon (empty for a butt cap) holding the cap of kind cap
// at the open end p of a band whose corners there are a and b; s times d
// is the vector of the half width along the segment into the band.
void GOAddStrokeCap(GOHitPolygonList& outline, const GPoint& p, const GPoint& a, const GPoint& b, int32_t cap,
                    const GPoint& d, double s, double tolerance);
// The flattened arc about centre from start to end, counter-clockwise, with
// the radius to start in front when withRadius is set; false (nothing
// added) when the arc turns more than a quarter.
bool GOAddRoundWedge(double tolerance, const GPoint& centre, const GPoint& start, const GPoint& end,
                     GOHitPolygon& polygon, bool withRadius);
// The length of the cubic to within about tolerance: split in halves
// until each piece's control polygon is within tolerance of its chord, at
// most 1024 pieces.
double GOCubicLength(const GPoint (&cubic)[4], double tolerance);
// De Casteljau at one half.
void GOSplitCubic(const GPoint (&cubic)[4], GPoint (&left)[4], GPoint (&right)[4]);
