#pragma once

#include <cstdint>

class GBuffer;

// The value logic of the scalar kinds, the same for in-memory and file-backed
// objects: each kind holds its value and asks here for what follows from it,
// so that equal values hash, test and print alike whatever their storage.
class GAScalarValues {
public:
    static uint32_t HashBool(bool value);

    // Truncated toward zero, saturating out of range (0 for NaN).
    static int32_t NumberToInt(double value);
    static int64_t NumberToInt64(double value);
    // GAIsIntegralNumber of the value.
    static bool NumberIsInteger(double value);
    // The text of GANumberText: out is replaced.
    static void NumberText(double value, GBuffer& out);
    static uint32_t HashNumber(double value);

    static uint32_t HashName(const GBuffer& bytes);
    // The same bytes hash differently as hex and literal strings.
    static uint32_t HashString(const GBuffer& bytes, bool hex);
};
