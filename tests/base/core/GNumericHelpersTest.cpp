/*
 * Checks numeric helpers against hand-worked cases: comparison within a tolerance, polynomial
 * solvers up to degree four, plane geometry and 128-bit unsigned arithmetic on pairs of 64-bit
 * halves. Most results come back through reference arguments, with a return value that tells which
 * of them carry a meaning. The solvers return a count of real roots, or -1 when every number is a
 * solution. Sentinel values placed in the outputs show where a call must leave them alone. The
 * tests share no changing state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/core/GNumericHelpers.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(GAlmostEqual, AbsoluteAndRelative) {
    // 1000 and 1000.01 differ by 0.01, too much for an absolute 1e-4, but relative to their size
    // by about 1e-5, which passes. Equal infinities need care because their difference is NaN. The
    // default tolerance lies between 1.6e-5 and 1.7e-5.
    struct Case {
        bool relative;
        double a, b, tolerance;
        bool equal;
    } const cases[] = {
        {false, 1.0, 1.0000001, 1e-6, true},
        {false, 1000, 1000.01, 1e-4, false},
        {true, 1000, 1000.01, 1e-4, true},
        {false, 0, 1.6e-05, kGAlmostEqualTolerance, true},
        {false, 0, 1.7e-05, kGAlmostEqualTolerance, false},
        {false, kInf, kInf, 1e-6, true},
        {false, kInf, -kInf, 1e-6, false},
        {true, 0, 0, 1e-6, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GAlmostEqual(c.relative, c.a, c.b, c.tolerance), c.equal) << c.a << " " << c.b;
    }
}

// NaN makes ordered comparisons false, so a test phrased as "not greater than the tolerance" would
// accept it. It is tried in different positions of the overloads, with tolerances large enough to
// pass ordinary numbers.
TEST(GAlmostEqual, NaNIsNeverAlmostEqual) {
    for (bool relative : {false, true}) {
        EXPECT_FALSE(GAlmostEqual(relative, kNaN, kNaN, 1.0));
        EXPECT_FALSE(GAlmostEqual(relative, kNaN, 0.0, 1e9));
        EXPECT_FALSE(GAlmostEqual(relative, 5.0, kNaN, 1e9));
        EXPECT_FALSE(GAlmostEqual(relative, 0, 0, kNaN, 0, 1e9));
        EXPECT_FALSE(GAlmostEqual(relative, 1, 2, 3, 1, 2, kNaN));
        EXPECT_FALSE(GAlmostEqual(relative, 1, 2, 3, 4, 1, 2, 3, kNaN));
    }
}

TEST(GAlmostEqual, RelativeModeTestsEveryComponent) {
    // The x components are both 0: their ratio is 0/0, so the points differ.
    EXPECT_FALSE(GAlmostEqual(true, 0, 1000000, 0, 1000000.001, 1e-6));
    EXPECT_TRUE(GAlmostEqual(false, 0, 1000000, 0, 1000000.001, 1e-2));
    EXPECT_TRUE(GAlmostEqual(false, 1, 2, 3, 4, 1, 2, 3, 4.00001));
    EXPECT_FALSE(GAlmostEqual(false, 1, 2, 3, 4, 1, 2.1, 3, 4));
}

TEST(GSolve, QuadraticCases) {
    // Roots of the general case come larger first, as 2 and 1, but with c = 0 the root 0 leads, as
    // in 0 and 3. A double root is counted twice. With a = 0 the equation is treated as linear,
    // and its constant decides between no solution and -1.
    struct Case {
        double a, b, c;
        int32_t count;
        double r1, r2;
    } const cases[] = {
        {1, -3, 2, 2, 2, 1}, {1, 2, 1, 2, -1, -1}, {0, 0, 0, -1, 0, 0}, {0, 0, 5, 0, 0, 0},
        {0, 2, -4, 1, 2, 0}, {2, -6, 0, 2, 0, 3},  {1, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // 99 is not a root of any case, so a root that was counted but not written shows up.
        double r1 = 99;
        double r2 = 99;
        ASSERT_EQ(GSolveQuadratic(r1, r2, c.a, c.b, c.c), c.count) << c.a << " " << c.b << " " << c.c;
        if (c.count >= 1) {
            EXPECT_DOUBLE_EQ(r1, c.r1);
        }
        if (c.count >= 2) {
            EXPECT_DOUBLE_EQ(r2, c.r2);
        }
    }
    double r = 0;
    EXPECT_EQ(GSolveLinear(r, 2, -3), 1);
    EXPECT_DOUBLE_EQ(r, 1.5);
    EXPECT_EQ(GSolveLinear(r, 0, 0), -1);
    EXPECT_EQ(GSolveLinear(r, 0, 1), 0);
}

TEST(GSolve, CubicCases) {
    double r1 = 0, r2 = 0, r3 = 0;
    // The roots 3, 1, 2 come in no sorted order, and callers cannot rely on one.
    ASSERT_EQ(GSolveCubic(r1, r2, r3, 1, -6, 11, -6), 3);
    EXPECT_NEAR(r1, 3, 1e-9);
    EXPECT_NEAR(r2, 1, 1e-9);
    EXPECT_NEAR(r3, 2, 1e-9);
    ASSERT_EQ(GSolveCubic(r1, r2, r3, 1, 0, 0, -8), 1);
    EXPECT_NEAR(r1, 2, 1e-12);
    // d = 0: 0 and the roots of the quadratic.
    ASSERT_EQ(GSolveCubic(r1, r2, r3, 1, -3, 2, 0), 3);
    // Exact equality is possible because 0 is split off as a root by itself, leaving x² - 3x + 2
    // for the quadratic solver.
    EXPECT_EQ(r1, 0);
    EXPECT_DOUBLE_EQ(r2, 2);
    EXPECT_DOUBLE_EQ(r3, 1);
    EXPECT_EQ(GSolveCubic(r1, r2, r3, 1, 0, 1, 0), 1);
    // A triple root: h = 0 and q = 0.
    ASSERT_EQ(GSolveCubic(r1, r2, r3, 1, -3, 3, -1), 3);
    EXPECT_NEAR(r1, 1, 1e-12);
    EXPECT_NEAR(r2, 1, 1e-12);
}

TEST(GSolve, QuarticRootsSolveThePolynomial) {
    struct Case {
        double a, b, c, d, e;
        int32_t count;
    } const cases[] = {
        {1, -10, 35, -50, 24, 4},  // (x-1)(x-2)(x-3)(x-4)
        {1, 0, -5, 0, 4, 4},       // biquadratic: ±1, ±2
        {1, 0, 1, 0, 1, 0},        // no real root
        {2, -4, -22, 24, 0, 4},    // e = 0
        {0, 1, -6, 11, -6, 3},     // a cubic
        {1, 2, -1, 1, -3, 2},
    };
    for (const auto& c : cases) {
        double r[4] = {0, 0, 0, 0};
        int32_t n = GSolveQuartic(r[0], r[1], r[2], r[3], c.a, c.b, c.c, c.d, c.e);
        ASSERT_EQ(n, c.count) << c.a << " " << c.b << " " << c.c << " " << c.d << " " << c.e;
        // Putting the roots back into the polynomial avoids fixing their order. The tolerance is
        // absolute and allows for rounding in roots that are not whole numbers.
        for (int32_t i = 0; i < n; ++i) {
            double x = r[i];
            double value = (((c.a * x + c.b) * x + c.c) * x + c.d) * x + c.e;
            EXPECT_NEAR(value, 0, 1e-7) << "root " << x;
        }
    }
}

TEST(GGeometry, SegmentIntersection) {
    double x = -1, y = -1;
    // The return value tells how the lines lie: 0 when they cross within both segments, 1 when the
    // crossing is beyond an end, 2 for parallel lines and 3 for the same line. In the second call
    // the first segment stops at x = 1 while the lines meet at x = 3.
    EXPECT_EQ(GSegmentIntersection(x, y, 0, 0, 2, 2, 0, 2, 2, 0), 0);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
    EXPECT_EQ(GSegmentIntersection(x, y, 0, 0, 1, 0, 3, -1, 3, 1), 1);
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 0);
    // Parallel and coinciding lines have no single crossing, so the sentinel must survive both
    // calls.
    x = y = -7;
    EXPECT_EQ(GSegmentIntersection(x, y, 0, 0, 1, 1, 0, 2, 1, 3), 2);
    EXPECT_EQ(GSegmentIntersection(x, y, 0, 0, 1, 1, 2, 2, 3, 3), 3);
    EXPECT_EQ(x, -7);
}

TEST(GGeometry, PolygonsAndPolylines) {
    const GPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(GPointInPolygon(square, 4, 5, 5));
    EXPECT_FALSE(GPointInPolygon(square, 4, 15, 5));
    EXPECT_FALSE(GPointInPolygon(square, 4, 5, -1));
    EXPECT_DOUBLE_EQ(GPolygonArea(square, 4), 100);
    EXPECT_DOUBLE_EQ(GPolygonArea(square, 2), 0);
    // A star drawn in one stroke winds twice around its centre.
    const GPoint star[] = {{0, 3}, {2, -3}, {-3, 1}, {3, 1}, {-2, -3}};
    // Counting crossings by parity would put the centre outside; a winding number that is not zero
    // puts it inside.
    EXPECT_TRUE(GPointInPolygon(star, 5, 0, 0));

    const GPoint inside[] = {{5, 5}};
    // One point forms no segment, so nothing intersects even though the point lies inside.
    EXPECT_FALSE(GPolylineIntersectsRect(inside, 1, 0, 0, 10, 10));
    const GPoint crossing[] = {{-5, 5}, {15, 5}};
    EXPECT_TRUE(GPolylineIntersectsRect(crossing, 2, 0, 0, 10, 10));
    // Both ends lie outside, yet the line x + y = 1 cuts the corner from (0, 1) to (1, 0).
    const GPoint diagonal[] = {{-5, 6}, {6, -5}};
    EXPECT_TRUE(GPolylineIntersectsRect(diagonal, 2, 0, 0, 10, 10));
    // The first segment's bounding box overlaps the rectangle, but at x = 0 the segment is already
    // down at y = -1.625, so a box test alone would be wrong.
    const GPoint missing[] = {{-5, 4}, {3, -5}, {20, -5}};
    EXPECT_FALSE(GPolylineIntersectsRect(missing, 3, 0, 0, 10, 10));
    const GPoint entering[] = {{20, 20}, {30, 20}, {5, 5}};
    EXPECT_TRUE(GPolylineIntersectsRect(entering, 3, 0, 0, 10, 10));
}

TEST(GGeometry, BezierAndArcs) {
    EXPECT_DOUBLE_EQ(GBezierPoint(0.5, 0, 0, 1, 1), 0.5);
    double minX, minY, maxX, maxY;
    // The control points reach y = 10, but the curve peaks at t = 0.5 with 3 x 10 x 0.25 = 7.5,
    // and the bounds follow the curve.
    GBezierBounds(minX, minY, maxX, maxY, 0, 0, 0, 10, 10, 10, 10, 0);
    EXPECT_DOUBLE_EQ(minX, 0);
    EXPECT_DOUBLE_EQ(maxX, 10);
    EXPECT_DOUBLE_EQ(minY, 0);
    EXPECT_DOUBLE_EQ(maxY, 7.5);
    double dx, dy;
    GBezierDerivative(dx, dy, 0, 0, 0, 1, 2, 3, 3, 4, 4);
    EXPECT_DOUBLE_EQ(dx, 3);
    EXPECT_DOUBLE_EQ(dy, 6);

    double c1x, c1y, c2x, c2y;
    // For a quarter of the unit circle the control distance is 4/3 tan(22.5°), about 0.5523. The
    // half circle further down is refused and leaves the outputs unwritten.
    ASSERT_TRUE(GArcToBezier(c1x, c1y, c2x, c2y, 0, 0, 1, 0, 0, 1));
    EXPECT_NEAR(c1x, 1, 1e-4);
    EXPECT_NEAR(c1y, 0.5523, 1e-4);
    EXPECT_NEAR(c2x, 0.5523, 1e-4);
    EXPECT_NEAR(c2y, 1, 1e-4);
    c1x = 42;
    EXPECT_FALSE(GArcToBezier(c1x, c1y, c2x, c2y, 0, 0, 1, 0, -1, 0));
    EXPECT_EQ(c1x, 42);
}

// Numbers are passed high half first. 2^64 leaves 1 modulo 3, being a power of 4. A shift by 0
// needs its own path, since moving bits between halves would shift a 64-bit value by 64, which C++
// leaves undefined. The last subtraction borrows from the high half.
TEST(GUInt128, Arithmetic) {
    EXPECT_EQ(GUInt128Mod(0, 10, 3), 1u);
    EXPECT_EQ(GUInt128Mod(1, 0, 3), 1u);
    EXPECT_EQ(GUInt128Mod(~0ull, ~0ull, 3), 0u);
    EXPECT_EQ(GUInt128Mod(0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 1000000007ull), 619465712u);
    uint64_t h, l;
    GUInt128ShiftLeft(4, 0x1, 0xF000000000000001ull, h, l);
    EXPECT_EQ(h, 0x1Full);
    EXPECT_EQ(l, 0x10ull);
    GUInt128ShiftRight(0, 5, 6, h, l);
    EXPECT_EQ(h, 5u);
    EXPECT_EQ(l, 6u);
    GUInt128ShiftRight(63, 1, 0, h, l);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(l, 2u);
    EXPECT_TRUE(GUInt128LessEqual(1, 0, 1, 0));
    EXPECT_TRUE(GUInt128LessEqual(0, ~0ull, 1, 0));
    EXPECT_FALSE(GUInt128LessEqual(1, 1, 1, 0));
    GUInt128Subtract(1, 0, 0, 1, h, l);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(l, ~0ull);
}
