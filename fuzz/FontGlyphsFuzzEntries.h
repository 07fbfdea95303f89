#pragma once

// The body of the fuzz target over font handles and glyphs, shared with the
// test that replays its seeds. It answers false when an invariant breaks.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFLib.h"

namespace vandrelfuzz {

inline bool FontFuzzFinite(double v) { return std::isfinite(v); }

// Opens the bytes as a font from memory and walks every glyph (the first
// 4096) through its metrics, outline, name and Unicode value.
inline bool FuzzFontGlyphs(const uint8_t* data, size_t size) {
    static const bool started = GFLib::Initialize();
    (void)started;
    std::unique_ptr<GFFont> font;
    try {
        font = std::make_unique<GFFont>(std::make_unique<GBuffer>(data, static_cast<int>(size)));
    } catch (const GException&) {
        return true;
    }
    if (font->IsEmpty()) return true;
    try {
        GArray<GString> names;
        font->GetNames(names);
        if (names.GetCount() != 1) return false;
        const int32_t count = font->GetGlyphCount();
        for (int32_t g = 0; g < count && g < 4096; ++g) {
            const GFGlyph glyph = font->GetGlyph(g);
            if (!(glyph == font->GetGlyph(g))) return false;
            const GRect& b = glyph.GetBounds();
            for (double v : {glyph.GetWidth(), glyph.GetVerticalAdvance(), glyph.GetVerticalOriginX(),
                             glyph.GetVerticalOriginY(), b.x0, b.y0, b.x1, b.y1})
                if (!FontFuzzFinite(v)) return false;
            if (!glyph.IsLoaded() && (glyph.GetWidth() != 0 || !glyph.GetOutline().IsEmpty())) return false;
            GPathIterator it(glyph.GetOutline());
            int32_t records = 0;
            while (it.Next()) {
                const uint8_t op = it.GetOp();
                if (op != GPathBuffer::kMove && op != GPathBuffer::kLine && op != GPathBuffer::kCurve &&
                    op != GPathBuffer::kClose)
                    return false;
                ++records;
            }
            GBuffer name;
            font->GetGlyphName(g, 0, name);
            uint32_t unicode = 0;
            font->GetGlyphUnicodes(g, 0, unicode);
        }
        int32_t glyph = -1;
        font->GetGlyphIndexFromUnicode(0x41, 0, glyph);
        font->GetGlyphIndexFromName(GBuffer("A"), 0);
        if (!FontFuzzFinite(font->GetStemV())) return false;
        for (int32_t use = 0; use <= 4; ++use) font->IsEmbeddingAllowed(use);
        uint16_t fsType;
        font->GetFSType(fsType);
    } catch (const GException&) {
        return false;
    }
    return true;
}

}  // namespace vandrelfuzz
