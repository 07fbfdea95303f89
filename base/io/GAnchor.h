#pragma once

#include <cstdint>

#include "base/core/GMatrix.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"

template <class T>
class GArray;

// Nine anchor points of a rectangle, followed through page rotations by
// multiples of 90 degrees. Rotations are counter-clockwise in degrees.
//   0 centre, 1 lower left, 2 upper left, 3 lower right, 4 upper right,
//   5 left middle, 6 top middle, 7 right middle, 8 bottom middle.
// Horizontal codes: 1 left, 2 centre, 3 right; vertical: 2 middle, 4 top,
// 5 bottom.
namespace GAnchor {

// The anchor's point on rect after Rotate(angle, anchor); (0, 0) for an id
// outside 0 to 8.
GPoint GetPoint(const GRect& rect, int32_t anchor, int32_t angle);
// Where an anchor goes under a rotation (the angle taken modulo 360 with its
// sign); -1 for angles that are no multiple of 90 and for ids above 8.
int32_t Rotate(int32_t angle, int32_t anchor);
// matrix, moved so that the anchor of the rectangle's image stays where the
// anchor of the rectangle is.
GMatrix AlignMatrix(const GMatrix& matrix, const GRect& rect, int32_t anchor);
GPoint TurnPoint(const GPoint& point, const GRect& rect, int32_t angle);
GRect RotateRect(const GRect& rect, const GRect& reference, int32_t angle);
GMatrix PlaceRotated(const GRect& content, int32_t contentAnchor, const GRect& page, int32_t pageAnchor,
                     int32_t pageRotation, double contentRotation, double offsetX, double offsetY);
GMatrix RotateMatrixAbout(const GMatrix& matrix, double angle, double x, double y);
int32_t Classify(const GRect& inner, const GRect& outer, bool allowCentre);
int32_t FromAlignment(int32_t horizontal, int32_t vertical);
int32_t GetHorizontalAlignment(int32_t anchor);
int32_t GetVerticalAlignment(int32_t anchor);
// The pair of anchors of a and b (empty lists: all nine) whose points lie
// closest, and the vector from b's point to a's.
void FindClosest(const GRect& a, const GArray<int32_t>& anchorsA, const GRect& b,
                 const GArray<int32_t>& anchorsB, int32_t& outA, int32_t& outB, GPoint& vector);
// width ≤ height (true when a side is unbounded); width gets x1 - x0, or
// infinity when a side is unbounded.
bool IsPortrait(const GRect& rect, double& width);
GRect MakePortrait(const GRect& rect);
GRect MakeLandscape(const GRect& rect);
bool IsRectilinear(const GMatrix& matrix);
// The counter-clockwise rotation by angle degrees, exact for multiples of 90.
GMatrix RotationMatrix(double angle);

}  // namespace GAnchor

namespace GInterval {

inline bool IsValid(double low, double high) { return high >= low; }
inline void Normalized(double& low, double& high) {
    if (high < low) {
        double t = low;
        low = high;
        high = t;
    }
}

}  // namespace GInterval
