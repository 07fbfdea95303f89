#pragma once

// The body of the font name fuzz target, shared with the test that replays
// its seeds. Answers false when an invariant breaks.
//
// Input: the bytes are a font name (as ASCII, and as UTF-8) and hexadecimal
// text at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/startup/GBaseLib.h"
#include "pdf/fontresources/GOFontResource.h"

namespace vandrelfuzz {

inline bool FuzzFontName(const uint8_t* data, size_t size) {
    static const bool started = GBaseLib::Initialize();
    (void)started;
    if (size > 4096) return true;
    const int length = static_cast<int>(size);
    GBuffer bytes(data, length);
    bool ascii = true;
    for (size_t i = 0; i < size; ++i) ascii = ascii && data[i] < 0x80;

    GString name(bytes);
    const bool standard = GOFontResource::IsStandardFontName(name);
    GArray<GString> alternatives;
    GOFontResource::GetAlternativeFontNames(name, alternatives);
    // Every standard name has stand-ins, and nothing else has.
    if (ascii && standard != !alternatives.IsEmpty()) return false;
    if (!ascii && !alternatives.IsEmpty()) return false;
    for (const GString& alternative : alternatives) {
        if (alternative.GetBuffer().GetLength() == 0) return false;
    }

    std::vector<std::string> utf8;
    GOFontResource::GetAlternativeFontNames(std::string(reinterpret_cast<const char*>(data), size), utf8);
    if (utf8.size() != static_cast<size_t>(alternatives.GetCount()) && ascii) return false;
    if (!ascii && !utf8.empty()) return false;
    GString text = GString::FromUTF8(data, length);
    (void)GOFontResource::IsStandardFontName(text);
    GOFontResource::GetAlternativeFontNames(text, alternatives);

    GBuffer out("x");
    GOFontResource::XorHexHalves(bytes, out);
    if (out.GetLength() != 0 && out.GetLength() != length / 2) return false;
    for (int i = 0; i < out.GetLength(); ++i) {
        char c = out.GetData()[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    GBuffer letter = GOFontResource::LetterFromHexPair(bytes);
    if (letter.GetLength() > 1) return false;
    if (letter.GetLength() == 1 && (letter.GetData()[0] < 'A' || letter.GetData()[0] > 'Z')) return false;
    // Two hexadecimal digits give a letter and one digit.
    if (length == 2 && letter.GetLength() != out.GetLength()) return false;
    return true;
}

}  // namespace vandrelfuzz
