#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "pdf/color/GOUnitPower.h"

namespace {

// Within a few units in the last place of pow in double precision, over
// exponents up to the largest taken and bases from 2^-64 to 1, the ends
// included; what lies below answers false.
TEST(GOUnitPowerTest, PowersHoldToDoublePrecision) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_real_distribution<double> exponents(1e-3, GOUnitPower::kMaxExponent);
    for (int t = 0; t < 200; ++t) {
        const double n = t == 0 ? GOUnitPower::kMaxExponent : t == 1 ? 1.7 : exponents(random);
        const GOUnitPower power(n);
        for (int i = 0; i < 2000; ++i) {
            double x = unit(random);
            if (i % 5 == 0) x = std::ldexp(x, -(i % 64));
            if (i % 7 == 0) x = 1 - std::ldexp(unit(random), -(i % 52));
            if (i == 0) x = 1;
            if (x <= std::ldexp(1.0, -64)) continue;
            double got = -1;
            ASSERT_TRUE(power.Power(x, got)) << x;
            const double want = std::pow(x, n);
            EXPECT_LE(std::fabs(got - want), 4 * std::numeric_limits<double>::epsilon() * want)
                << "x " << x << " n " << n;
        }
    }
    const GOUnitPower power(2.2);
    double one = 0;
    ASSERT_TRUE(power.Power(1, one));
    EXPECT_EQ(one, 1);
    double unused = 0;
    EXPECT_FALSE(power.Power(0, unused));
    EXPECT_FALSE(power.Power(std::ldexp(1.0, -70), unused));
}

}  // namespace
