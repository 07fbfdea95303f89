#pragma once

#include <cstdint>

class GBuffer;

// The value logic of the scalar kinds, the same for in-memory and file-backed
// objects: each kind holds its value and asks here for what follows from it,
// so that equal values hash and print alike whatever their storage. Only
// the integer test differs by kind.
class GAScalarValues {
public:
    static uint32_t HashBool(bool value);

    // Truncated toward zero, saturating out of range (0 for NaN).
    static int32_t NumberToInt(double value);
    static int64_t NumberToInt64(double value);
    // The in-memory kind's integer: exactly a 32-bit integer, so that GetInt
    // answers it (-0.0 is one; 2147483648.0 and NaN are not).
    static bool NumberIsInt32(double value);
    // The file-backed kind's integer: within 1e-10 (GAlmostEqual) of its
    // truncation to 64 bits, the value inside the 64-bit range; integral
    // values beyond 32 bits count.
    static bool NumberIsNearInt64(double value);
    // The text of GANumberText: out is replaced.
    static void NumberText(double value, GBuffer& out);
    static uint32_t HashNumber(double value);

    static uint32_t HashName(const GBuffer& bytes);
    // The same bytes hash differently as hex and literal strings.
    static uint32_t HashString(const GBuffer& bytes, bool hex);
};
