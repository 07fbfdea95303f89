/*
 * Looks up glyph advances and font boxes in constant tables of the standard fonts. By name, a
 * binary search finds the glyph and its position picks the width; by code, a table is indexed
 * directly.
 */
#include "pdf/fontresources/GOStandardFontMetrics.h"

#include <algorithm>
#include <cstring>

#include "base/core/GBuffer.h"
#include "base/core/GRect.h"

const GOStandardFontMetrics::Font& GOStandardFontMetrics::GetFont(int32_t index) { return kFonts[index]; }

bool GOStandardFontMetrics::GetWidth(int32_t index, const GBuffer& glyphName, double& width) {
    if (index < 0 || index >= kFontCount) return false;
    const Font& font = kFonts[index];
    const size_t length = static_cast<size_t>(glyphName.GetLength());
    // Byte order, as the generator sorts.
    auto less = [&](const char* name, const GBuffer&) {
        const size_t size = std::strlen(name);
        const int order = std::memcmp(name, glyphName.GetData(), std::min(size, length));
        // When one name is a prefix of the other, the shorter sorts first: "A" and "AE" agree over
        // one byte, then 1 < 2 decides.
        return order < 0 || (order == 0 && size < length);
    };
    const char* const* end = font.names + font.count;
    const char* const* found = std::lower_bound(font.names, end, glyphName, less);
    // lower_bound gives the first name not below the wanted one, so an absent name lands on a
    // neighbour or on end.
    if (found == end || std::strlen(*found) != length ||
        std::memcmp(*found, glyphName.GetData(), length) != 0)
        return false;
    width = font.widths[found - font.names];
    return true;
}

bool GOStandardFontMetrics::GetWidthOfCode(int32_t index, uint8_t code, double& width) {
    if (index < 0 || index >= kFontCount || kFonts[index].codeWidths == nullptr) return false;
    const short known = kFonts[index].codeWidths[code];
    if (known < 0) return false;
    width = known;
    return true;
}

void GOStandardFontMetrics::GetFontBBox(int32_t index, GRect& box) {
    const Font& font = kFonts[index];
    box = GRect{double(font.box[0]), double(font.box[1]), double(font.box[2]), double(font.box[3])};
}
