#pragma once

#include "base/core/GMatrix.h"

// Whether m has an inverse for the graphics model: with b or c not 0 the
// determinant a·d − b·c is at least 1e-30 in magnitude; with b = c = 0 so are
// a and d.
bool GOIsInvertible(const GMatrix& m);
// The inverse of m, or the identity when it has none by that test.
GMatrix GOInvertMatrix(const GMatrix& m);
