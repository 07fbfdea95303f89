#pragma once

#include <cstdint>

class GBuffer;
struct GRect;

// The metrics of the fourteen standard fonts, in the order of the standard
// font table (GOFontResource::GetStandardFontIndex): their family and style
// as fontconfig names them, their font box and the advance width of each of
// their glyphs by name, in glyph space. A font without Widths takes its
// advances from them when no substitute is installed. Constant data; any
// thread.
class GOStandardFontMetrics {
public:
    static constexpr int32_t kFontCount = 14;

    struct Font {
        const char* name;
        const char* family;
        bool bold;
        bool italic;
        short box[4];
        // Sorted by byte value; widths[i] belongs to names[i].
        const char* const* names;
        const short* widths;
        int32_t count;
        // Symbol and ZapfDingbats: the width of each code of their built-in
        // encoding, -1 for none; null for the others.
        const short* codeWidths;
    };

    // The font at index (0 to kFontCount - 1).
    static const Font& GetFont(int32_t index);
    // False, width untouched, for a name the font has no glyph of.
    static bool GetWidth(int32_t index, const GBuffer& glyphName, double& width);
    // The width of a code of the font's built-in encoding; false, width
    // untouched, for a font without one and a code it leaves empty.
    static bool GetWidthOfCode(int32_t index, uint8_t code, double& width);
    static void GetFontBBox(int32_t index, GRect& box);

private:
    static const Font kFonts[kFontCount];
};
