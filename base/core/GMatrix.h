#pragma once

#include "base/core/GPoint.h"

// An affine map in the PDF form [a b c d e f]: (x, y) becomes
// (a·x + c·y + e, b·x + d·y + f).
struct GMatrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;

    bool operator==(const GMatrix&) const = default;

    GPoint Apply(const GPoint& p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // The map of p under this matrix where a coordinate may be infinite: an
    // infinite factor times 0 gives 0, and a coordinate whose terms hold both
    // infinities keeps its old value.
    GPoint ApplyExtended(const GPoint& p) const;
    // This matrix followed by other (the row-vector product this · other).
    GMatrix Then(const GMatrix& other) const;
    // Values compared with GAlmostEqual and the process-wide tolerance.
    bool IsEqual(const GMatrix& other) const;
};
