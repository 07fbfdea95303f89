#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// x^n for one exponent 0 < n <= kMaxExponent and x in (0, 1], to double
// precision and without pow: x = 2^-k * c * (1 + r) with c on a grid of
// [1, 2], so x^n = (2^-k)^n * c^n * (1 + r)^n, the first two from tables
// made for n and the last a short binomial series in the small r. Inputs it
// does not take (k too large) answer false.
class GOUnitPower {
public:
    static constexpr double kMaxExponent = 8;

    explicit GOUnitPower(double n);

    bool Power(double x, double& result) const {
        const uint64_t bits = std::bit_cast<uint64_t>(x);
        const int32_t k = 1023 - static_cast<int32_t>(bits >> 52);
        if (static_cast<uint32_t>(k) > static_cast<uint32_t>(kMaxShift)) return false;
        const uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
        // The nearest grid point, 0 to kGrid.
        const uint32_t i =
            static_cast<uint32_t>((mantissa + (uint64_t{1} << (51 - kGridBits))) >> (52 - kGridBits));
        const double m = std::bit_cast<double>(mantissa | 0x3ff0000000000000ULL);
        // Exact: m and the grid point lie within a factor of two.
        const Point& point = grid[i];
        const double r = (m - GridPoint(i)) * point.inverse;
        const double r2 = r * r;
        const double* b = series.data();
        const double low = b[0] + b[1] * r + r2 * (b[2] + b[3] * r);
        const double high = b[4] + b[5] * r + r2 * (b[6] + b[7] * r);
        const double binomial = 1 + r * (low + r2 * r2 * high);
        result = shifts[static_cast<size_t>(k)] * (point.power * binomial);
        return true;
    }

private:
    static constexpr int32_t kGridBits = 8;
    static constexpr uint32_t kGrid = 1u << kGridBits;
    static constexpr int32_t kMaxShift = 64;

    static double GridPoint(uint32_t i) { return 1.0 + static_cast<double>(i) * (1.0 / kGrid); }

    // c^n and 1 / c of a grid point c, read together.
    struct Point {
        double power;
        double inverse;
    };
    // (2^-k)^n for k = 0 to kMaxShift; the grid points; the binomial
    // coefficients of n from the first power of r on.
    std::array<double, kMaxShift + 1> shifts;
    std::array<Point, kGrid + 1> grid;
    std::array<double, 8> series;
};
