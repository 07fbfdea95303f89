#include "pdf/processing/GOInvertMatrix.h"

#include <cmath>

namespace {

constexpr double kSingular = 1e-30;

}  // namespace

bool GOIsInvertible(const GMatrix& m) {
    if (m.b != 0 || m.c != 0) return std::fabs(m.a * m.d - m.b * m.c) >= kSingular;
    return std::fabs(m.a) >= kSingular && std::fabs(m.d) >= kSingular;
}

GMatrix GOInvertMatrix(const GMatrix& m) {
    if (!GOIsInvertible(m)) return GMatrix();
    if (m.b == 0 && m.c == 0) return {1 / m.a, 0, 0, 1 / m.d, -m.e / m.a, -m.f / m.d};
    const double det = m.a * m.d - m.b * m.c;
    return {m.d / det,
            -m.b / det,
            -m.c / det,
            m.a / det,
            (m.c * m.f - m.d * m.e) / det,
            (m.b * m.e - m.a * m.f) / det};
}
