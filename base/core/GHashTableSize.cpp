#include "base/core/GHashTableSize.h"

#include "base/core/GException.h"

namespace {

// Primes spaced so that a table that fills to three quarters grows by about 8/3.
constexpr int32_t kSizes[] = {7,     13,    23,    41,    67,     89,     127,    173,     263,     307,
                              389,   467,   587,   751,   937,    1091,   1367,   1709,    2131,    2663,
                              3329,  4177,  5471,  8219,  10949,  13691,  16433,  19181,   21911,   27407,
                              32887, 38371, 43853, 87701, 175433, 350843, 701653, 1403309, 2806597, 5613217};
static_assert(sizeof(kSizes) / sizeof(kSizes[0]) == 40);

}  // namespace

int32_t GHashTableSize(int64_t n) {
    if (n < 6) return kSizes[0];
    if (n > INT32_MAX) throw GMemoryException();
    // 64-bit so that 4n cannot wrap for large requests.
    int64_t limit = (4 * n) / 3;
    for (int32_t size : kSizes) {
        if (size == kSizes[0]) continue;
        if (size > limit) return size;
    }
    int64_t size = kSizes[sizeof(kSizes) / sizeof(kSizes[0]) - 1];
    while (size <= limit) {
        size *= 2;
        if (size > INT32_MAX) throw GMemoryException();
    }
    return static_cast<int32_t>(size);
}
