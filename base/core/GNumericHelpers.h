#pragma once

#include <cstdint>

#include "base/core/GPoint.h"

// Geometry and arithmetic helpers of the engine. All are pure.

// The tolerance of the engine's tolerant comparisons.
constexpr double kGAlmostEqualTolerance = 1.6e-05;

// True when every |a_i - b_i| is at most the tolerance, or, with relative
// set, when every |a_i - b_i| / max(|a_i|, |b_i|) is. Equal values (also
// equal infinities) are always almost equal; a NaN never is.
bool GAlmostEqual(bool relative, double a, double b, double tolerance = kGAlmostEqualTolerance);
bool GAlmostEqual(bool relative, double a1, double a2, double b1, double b2,
                  double tolerance = kGAlmostEqualTolerance);
bool GAlmostEqual(bool relative, double a1, double a2, double a3, double b1, double b2, double b3,
                  double tolerance = kGAlmostEqualTolerance);
bool GAlmostEqual(bool relative, double a1, double a2, double a3, double a4, double b1, double b2, double b3,
                  double b4, double tolerance = kGAlmostEqualTolerance);

// Real roots of polynomials, coefficients from the highest power down. Each
// answers the number of roots written, or -1 when every x solves it (all
// coefficients zero). Zero tests are exact.
int32_t GSolveLinear(double& r, double a, double b);
int32_t GSolveQuadratic(double& r1, double& r2, double a, double b, double c);
int32_t GSolveCubic(double& r1, double& r2, double& r3, double a, double b, double c, double d);
int32_t GSolveQuartic(double& r1, double& r2, double& r3, double& r4, double a, double b, double c, double d,
                      double e);

// Segment (x1, y1)-(x2, y2) against (x3, y3)-(x4, y4): 0 they meet, 1 only the
// lines through them meet (x, y written in both cases), 2 parallel, 3 on one line.
int32_t GSegmentIntersection(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
                             double y3, double x4, double y4);
// Nonzero winding rule.
bool GPointInPolygon(const GPoint* points, int32_t count, double x, double y);
bool GPolylineIntersectsRect(const GPoint* points, int32_t count, double left, double bottom, double right,
                             double top);
double GPolygonArea(const GPoint* points, int32_t count);

double GBezierPoint(double t, double k0, double k1, double k2, double k3);
void GBezierBounds(double& minX, double& minY, double& maxX, double& maxY, double x0, double y0, double x1,
                   double y1, double x2, double y2, double x3, double y3);
void GBezierDerivative(double& dx, double& dy, double t, double x0, double y0, double x1, double y1,
                       double x2, double y2, double x3, double y3);
// The inner control points of the Bézier curve of a circular arc about
// (cx, cy) from the start to the end point, counter-clockwise; false (nothing
// written) when the arc sweeps more than a quarter turn.
bool GArcToBezier(double& c1x, double& c1y, double& c2x, double& c2y, double cx, double cy, double sx,
                  double sy, double ex, double ey);

// 128-bit unsigned values as (high, low) halves.
uint64_t GUInt128Mod(uint64_t high, uint64_t low, uint64_t divisor);
void GUInt128ShiftLeft(int32_t count, uint64_t high, uint64_t low, uint64_t& outHigh, uint64_t& outLow);
void GUInt128ShiftRight(int32_t count, uint64_t high, uint64_t low, uint64_t& outHigh, uint64_t& outLow);
bool GUInt128LessEqual(uint64_t aHigh, uint64_t aLow, uint64_t bHigh, uint64_t bLow);
void GUInt128Subtract(uint64_t aHigh, uint64_t aLow, uint64_t bHigh, uint64_t bLow, uint64_t& outHigh,
                      uint64_t& outLow);
