#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GBuffer;
class GString;

// The working form of path texts inside the path classes: their UTF-8 bytes.
//
// Linux file systems keep names as the bytes they were given and fold neither
// case nor Unicode normalisation, so a path text must reach the system exactly
// as it arrived. The separators and markers the path rules look at ('/', ':',
// '.', '\\') are ASCII, so the rules work on the bytes directly; only the
// case-insensitive comparison needs UTF-16, and it is taken without
// normalising. Bytes that are not well-formed UTF-8 pass through unchanged.
class PPathText {
public:
    using Parts = std::vector<std::string>;

    // The UTF-8 bytes of a text. UTF-8 and ASCII texts give their bytes as they
    // are; other encodings are converted, never composed or decomposed.
    static std::string ToBytes(const GString& text);
    // A UTF-8 text holding the bytes unchanged (kept, not converted).
    static GString FromBytes(const std::string& bytes);
    static GString FromBytes(const char* bytes, size_t length);

    // Whether the first character is '/', looking at one unit.
    static bool StartsWithSlash(const GString& text);

    // Splits at every sep, keeping empty parts ("" gives one empty part).
    static Parts Split(const std::string& text, char sep);
    static std::string Join(const Parts& parts, char sep);
    // Every occurrence of from becomes to.
    static void Replace(std::string& text, const std::string& from, const std::string& to);
    static void ReplaceChar(std::string& text, char from, char to);

    // UTF-16 units in the first n bytes of text, for indices the path API
    // reports in units (bytes of a malformed sequence count one each).
    static int32_t UnitsIn(const std::string& text, size_t n);

    // The UTF-16 units of well-formed UTF-8, not normalised; false (units
    // empty) for other bytes.
    static bool ToUnits(const std::string& text, GBuffer& units);
    // Lower-cases UTF-16 units in place, one unit at a time.
    static void LowerUnits(GBuffer& units);
    // ASCII letters lower-cased, other bytes unchanged.
    static std::string LowerASCII(const std::string& text);

    // Case-insensitive equality and a hash that agrees with it: the GBuffer
    // hash of the lower-cased UTF-16 units. Text that is not well-formed
    // UTF-8 compares and hashes as bytes with ASCII letters lower-cased.
    static bool EqualNoCase(const std::string& a, const std::string& b);
    static uint32_t HashNoCase(const std::string& text);
};
