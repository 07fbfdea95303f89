#pragma once

// The body of the composite encoding fuzz target, shared with the test that
// replays its seeds. Answers false when an invariant breaks.
//
// Input: a flag byte, two big-endian lengths (CMap, CIDToGIDMap stream),
// then the CMap resource, the map stream and the text. Bit 0 of the flags
// sets the map record from the stream, bit 1 builds one from the font, bit 2
// writes the ToUnicode CMap.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFCIDToGIDMap.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/encodings/GFToUnicodeCMap.h"
#include "fonts/objects/GFCMapParser.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFLib.h"

namespace vandrelfuzz {

// Checks what every processor may rely on.
class CompositeFuzzProcessor : public GFEncodingComposite::CIDGIDProcessor {
public:
    explicit CompositeFuzzProcessor(int32_t glyphs) : glyphs(glyphs) {}
    void Process(int32_t cid, int32_t gid) override {
        if (cid <= last || cid >= GFCIDToGIDMap::kMaxCIDs || gid < 1 || gid >= glyphs) broken = true;
        last = cid;
    }
    int32_t glyphs;
    int32_t last = -1;
    bool broken = false;
};

inline const GFFont* CompositeFuzzFont() {
    static const bool started = GFLib::Initialize();
    (void)started;
    static const GFFont* font = [] {
        try {
            auto* made = new GFFont(GPathName("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"));
            if (!made->IsEmpty()) return static_cast<const GFFont*>(made);
            delete made;
        } catch (const GException&) {
        }
        return static_cast<const GFFont*>(nullptr);
    }();
    return font;
}

inline bool FuzzCompositeEncoding(const uint8_t* data, size_t size) {
    const GFFont* font = CompositeFuzzFont();
    if (size < 5 || !font) return true;
    const uint8_t flags = data[0];
    size_t cmapLength = static_cast<size_t>(data[1] << 8 | data[2]);
    size_t mapLength = static_cast<size_t>(data[3] << 8 | data[4]);
    size_t at = 5;
    cmapLength = cmapLength < size - at ? cmapLength : size - at;
    const GBuffer cmapBytes(data + at, static_cast<int>(cmapLength));
    at += cmapLength;
    mapLength = mapLength < size - at ? mapLength : size - at;
    const GBuffer mapBytes(data + at, static_cast<int>(mapLength));
    at += mapLength;
    const GBuffer text(data + at, static_cast<int>(size - at));

    GFCMapCID cmap;
    try {
        GMemoryInStream stream(cmapBytes);
        GRef<GFParsedStreamImp> parsed = GFCMapParser::Parse(stream);
        if (!parsed || !GFCMapCID::IsCIDCMap(GFParsedStream(parsed))) return true;
        cmap = GFCMapCID(GFParsedStream(parsed));
    } catch (const GMemoryException&) {
        return false;
    } catch (const GException&) {
        return true;
    }
    try {
        GFParsedStreamManager none;
        GRef<GFEncodingComposite> encoding(new GFEncodingComposite());
        SetUpCompositeEncoding(none, *font, false, cmap, *encoding);
        if (flags & 1) {
            GMemoryInStream stream(mapBytes);
            encoding->SetCIDToGIDMap(std::make_unique<GFCIDToGIDMap>(stream));
        } else if (flags & 2) {
            encoding->CreateCIDToGIDMap(true);
        }
        if (const GFCIDToGIDMap* map = encoding->GetCIDToGIDMap())
            if (map->GetBytes().GetLength() > GFCIDToGIDMap::kMaxBytes) return false;
        CompositeFuzzProcessor processor(font->GetGlyphCount());
        encoding->ProcessCIDs(processor);
        if (processor.broken) return false;

        GBuffer units;
        encoding->ConvertTo(text, GEncoding::GetUnicode(), units);
        GArray<GCharCode> codes;
        encoding->SplitCharCodes(text, codes);
        int32_t walked = 0;
        for (const GCharCode& code : codes) {
            if (++walked > 256) break;
            int32_t gid = -1;
            if (encoding->CodeToGID(code, gid)) {
                if (gid < 0 || gid >= font->GetGlyphCount()) return false;
                GCharCode back;
                encoding->GIDToCode(gid, back);
            }
            encoding->GetCodeStatus(code);
            GBuffer name;
            encoding->CodeToGlyphName(code, name);
        }
        GBuffer again;
        encoding->ConvertFrom(units, GEncoding::GetUnicode(), again);
        GBuffer adjusted(text);
        encoding->AdjustCodeBytes(adjusted);
        if (flags & 4) {
            encoding->DropUnicodeMap();
            if (CreateToUnicodeCMap(*encoding) && !encoding->HasUnicodeMap()) return false;
            encoding->ConvertTo(text, GEncoding::GetUnicode(), units);
        }
    } catch (const GMemoryException&) {
        return false;
    } catch (const GException&) {
        return true;
    }
    return true;
}

}  // namespace vandrelfuzz
