#pragma once

#include <cstdint>

#include "base/core/GString.h"

template <class T>
class GArray;

// White space of the base library: backspace, tab, line feed, vertical tab,
// carriage return and space (8, 9, 10, 11, 13, 32). Form feed, U+00A0 and the
// other Unicode spaces are not white space. Bytes of 128 and above never are.
inline bool GIsWhiteSpace(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return (b >= 8 && b <= 11) || b == 13 || b == 32;
}
inline bool GIsWhiteSpace(unsigned short u) { return (u >= 8 && u <= 11) || u == 13 || u == 32; }

// A find text and its replacement, for GString::ReplacePairs.
struct GStringPair {
    GString find;
    GString replacement;
};

using GStringPairArray = GArray<GStringPair>;

// The string utilities themselves are static members of GString (split, join,
// trim, text decoding, escapes, enciphering, comparisons, copy names); their
// definitions live in GStringUtils.cpp.
