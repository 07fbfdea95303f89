#pragma once

#include <cstdint>

#include "pdf/content/GOHitPolygon.h"

struct GMatrix;
struct GQuad;

// Fill modes of the polygon test: nonzero winding and even-odd over all
// polygons together; inside any one polygon by itself (even-odd), which is
// what a stroke outline of overlapping pieces asks.
enum GOHitFillMode : int32_t { kGOHitNonZero = 0, kGOHitEvenOdd = 1, kGOHitAnyPiece = 2 };

// Whether the quad (in device space) meets the area the polygons (in user
// space, mapped to device space by toDevice) enclose under mode; any mode
// other than 0 and 1 is 2. The list gets closing records during the call;
// after a miss it is as it was.
bool GOHitTestPolygons(const GQuad& quad, const GMatrix& toDevice, int32_t mode, GOHitPolygonList& polygons);
// Whether the segment touches a kind-0 record of the array.
bool GOSegmentCrossesPolygon(double x0, double y0, double x1, double y1, const GOHitEdge* records,
                             int32_t count);
