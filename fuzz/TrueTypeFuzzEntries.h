#pragma once

// The bodies of the fuzz targets over 'GSUB' tables and TrueType fonts,
// shared with the test that replays their seeds. Each answers false when an
// invariant breaks.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GStreamUtils.h"
#include "fonts/objects/GFFontTrueType.h"
#include "fonts/objects/GFLib.h"
#include "fonts/objects/GFVerticalSubstitutions.h"

namespace vandrelfuzz {

// Reads the bytes as a whole 'GSUB' table: glyphs and substitutes are
// 16-bit glyph indexes.
inline bool FuzzGSUBTable(const uint8_t* data, size_t size) {
    GHashMap<int32_t, int32_t> table;
    GFVerticalSubstitutions::Read(data, size, table);
    bool sound = table.GetCount() <= 65536;
    table.ForEach([&](const int32_t& glyph, const int32_t& substitute) {
        if (glyph < 0 || glyph > 0xFFFF || substitute < 0 || substitute > 0xFFFF) sound = false;
    });
    return sound;
}

// Opens the bytes as a TrueType font from memory and walks its tables: the
// Unicode values of the glyphs (the first 4096) both ways in every lookup
// mode, names, whether they exist, styles, the built-in encoding and the
// vertical forms.
inline bool FuzzTrueTypeFont(const uint8_t* data, size_t size) {
    static const bool started = GFLib::Initialize();
    (void)started;
    std::unique_ptr<GFFontTrueType> font;
    try {
        font = std::make_unique<GFFontTrueType>(std::make_unique<GBuffer>(data, static_cast<int>(size)));
    } catch (const GException&) {
        return true;
    }
    if (font->IsEmpty()) return true;
    try {
        const int32_t count = font->GetGlyphCount();
        for (int32_t mode = 0; mode <= 2; ++mode) {
            for (int32_t g = 0; g < count && g < 4096; ++g) {
                uint32_t unicode = 0;
                if (font->GetFontImp().GetGlyphUnicodes(g, mode, unicode)) {
                    if (unicode > 0x10FFFF) return false;
                    int32_t back = -1;
                    font->GetGlyphIndexFromUnicode(unicode, mode, back);
                    if (back < 0 || back >= count) return false;
                }
                GBuffer name;
                font->GetGlyphName(g, mode, name);
                if (name.GetLength() > 0 && font->GetGlyphIndexFromName(name, mode) >= count) return false;
                const uint32_t vertical = font->MapCharCode(static_cast<uint32_t>(g), 1);
                if (vertical > 0xFFFF ||
                    font->MapCharCode(static_cast<uint32_t>(g), 0) != static_cast<uint32_t>(g))
                    return false;
            }
        }
        // Glyph existence read from 'loca' and 'glyf' alone, components
        // followed: within the font only.
        for (int32_t g = 0; g < count && g < 4096; ++g) font->HasGlyph(g);
        if (font->HasGlyph(-1) || font->HasGlyph(count)) return false;
        font->HasVerticalGlyphs(1);
        GArray<GString> names;
        font->GetNames(names);
        if (names.GetCount() < 1) return false;
        GString text;
        font->GetManufacturer(text);
        font->GetDesigner(text);
        font->GetNotice(text);
        font->GetVendorName(text);
        font->GetItalicAngle();
        font->IsSmallCap();
        font->IsScript();
        font->IsSerif();
        const int32_t state = font->GetSymbolicState();
        if (state < 0 || state > 2) return false;
        GArray<int32_t> encoding;
        if (font->GetBuiltInEncoding(encoding) && encoding.GetCount() != 256) return false;
        const int32_t tables = font->GetCMapTableCount();
        if (tables < 0 || tables > 0xFFFF) return false;
        font->HasCharMap(3, 1);
        font->GetTrueTypeImp().HasGlyphNames();
    } catch (const GException&) {
        return false;
    }
    return true;
}

}  // namespace vandrelfuzz
