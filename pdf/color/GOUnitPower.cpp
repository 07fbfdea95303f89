/*
 * Tabulates, for one exponent n, the powers of 2^-k, the powers and reciprocals of the grid
 * points, and binomial series coefficients.
 */
#include "pdf/color/GOUnitPower.h"

#include <cmath>

GOUnitPower::GOUnitPower(double n) {
    for (int32_t k = 0; k <= kMaxShift; ++k)
        shifts[static_cast<size_t>(k)] = std::pow(std::ldexp(1.0, -k), n);
    for (uint32_t i = 0; i <= kGrid; ++i) grid[i] = Point{std::pow(GridPoint(i), n), 1.0 / GridPoint(i)};
    // |r| <= 2^-(kGridBits + 1): with n <= 8 the ninth term is below 1e-19.
    long double coefficient = 1;
    for (size_t j = 0; j < series.size(); ++j) {
        // Running product gives n over j + 1, leaving out the constant term 1: n = 2 yields 2, 1,
        // then zeros.
        coefficient *=
            (static_cast<long double>(n) - static_cast<long double>(j)) / static_cast<long double>(j + 1);
        series[j] = static_cast<double>(coefficient);
    }
}
