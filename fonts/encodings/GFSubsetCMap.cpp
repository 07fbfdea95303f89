#include "fonts/encodings/GFSubsetCMap.h"

#include <ft2build.h>

#include "fonts/encodings/GFSfntBytes.h"
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace {

using GFSfnt::Put16;
using GFSfnt::Put32;

constexpr int32_t kMax16 = 0xFFFF;

void WriteFormat0(const GArray<GFCMapEntry>& entries, uint32_t language, GBuffer& out) {
    Put16(out, 0);
    Put16(out, 262);
    Put16(out, language);
    char glyphs[256] = {};
    for (const GFCMapEntry& e : entries) glyphs[e.code] = static_cast<char>(e.glyph);
    out.Append(glyphs, 256);
}

// False when the table would not fit its 16-bit length.
bool WriteFormat2(const GArray<GFCMapEntry>& entries, uint32_t language, GBuffer& out) {
    uint16_t keys[256] = {};
    uint16_t singles[256] = {};
    struct Run {
        uint8_t high;
        uint8_t first;
        GArray<uint16_t> glyphs;
    };
    GArray<Run> runs;
    for (const GFCMapEntry& e : entries) {
        if (e.code < 256) {
            singles[e.code] = static_cast<uint16_t>(e.glyph);
            continue;
        }
        const auto high = static_cast<uint8_t>(e.code >> 8);
        const auto low = static_cast<uint8_t>(e.code);
        if (runs.IsEmpty() || runs[runs.GetCount() - 1].high != high) runs.Append(Run{high, low, {}});
        Run& run = runs[runs.GetCount() - 1];
        while (run.first + run.glyphs.GetCount() < low) run.glyphs.Append(0);
        run.glyphs.Append(static_cast<uint16_t>(e.glyph));
    }
    const int32_t subHeaders = 1 + runs.GetCount();
    int32_t arrays = 256;
    for (const Run& run : runs) arrays += run.glyphs.GetCount();
    const int32_t length = 6 + 512 + 8 * subHeaders + 2 * arrays;
    if (length > kMax16) return false;
    for (int32_t k = 0; k < runs.GetCount(); ++k) keys[runs[k].high] = static_cast<uint16_t>(8 * (k + 1));

    Put16(out, 2);
    Put16(out, static_cast<uint32_t>(length));
    Put16(out, language);
    for (const uint16_t key : keys) Put16(out, key);
    // Each idRangeOffset counts from its own field to the subheader's first
    // glyph; the glyph arrays follow the subheaders.
    int32_t arrayStart = 8 * subHeaders;
    auto header = [&](int32_t index, uint32_t firstCode, uint32_t count, int32_t arrayAt) {
        Put16(out, firstCode);
        Put16(out, count);
        Put16(out, 0);
        Put16(out, static_cast<uint32_t>(arrayAt - (8 * index + 6)));
    };
    header(0, 0, 256, arrayStart);
    arrayStart += 2 * 256;
    for (int32_t k = 0; k < runs.GetCount(); ++k) {
        header(k + 1, runs[k].first, static_cast<uint32_t>(runs[k].glyphs.GetCount()), arrayStart);
        arrayStart += 2 * runs[k].glyphs.GetCount();
    }
    for (const uint16_t glyph : singles) Put16(out, glyph);
    for (const Run& run : runs) {
        for (const uint16_t glyph : run.glyphs) Put16(out, glyph);
    }
    return true;
}

struct Segment {
    uint32_t start;
    uint32_t end;
    int32_t glyph;
};

// Runs of consecutive codes with consecutive glyphs.
GArray<Segment> Segments(const GArray<GFCMapEntry>& entries) {
    GArray<Segment> segments;
    for (const GFCMapEntry& e : entries) {
        if (!segments.IsEmpty()) {
            Segment& last = segments[segments.GetCount() - 1];
            if (e.code == last.end + 1 &&
                static_cast<int64_t>(e.glyph) == last.glyph + static_cast<int64_t>(e.code - last.start)) {
                last.end = e.code;
                continue;
            }
        }
        segments.Append(Segment{e.code, e.code, e.glyph});
    }
    return segments;
}

bool WriteFormat4(const GArray<GFCMapEntry>& entries, uint32_t language, GBuffer& out) {
    GArray<Segment> segments = Segments(entries);
    if (segments.IsEmpty() || segments[segments.GetCount() - 1].end != 0xFFFF)
        segments.Append(Segment{0xFFFF, 0xFFFF, 0});
    const int32_t count = segments.GetCount();
    const int32_t length = 16 + 8 * count;
    if (length > kMax16) return false;
    int32_t power = 1;
    int32_t selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    Put16(out, 4);
    Put16(out, static_cast<uint32_t>(length));
    Put16(out, language);
    Put16(out, static_cast<uint32_t>(2 * count));
    Put16(out, static_cast<uint32_t>(2 * power));
    Put16(out, static_cast<uint32_t>(selector));
    Put16(out, static_cast<uint32_t>(2 * count - 2 * power));
    for (const Segment& s : segments) Put16(out, s.end);
    Put16(out, 0);
    for (const Segment& s : segments) Put16(out, s.start);
    for (int32_t i = 0; i < count; ++i) {
        const Segment& s = segments[i];
        // The closing segment maps 0xFFFF to glyph 0.
        const bool closing = i == count - 1 && s.glyph == 0 && s.start == 0xFFFF;
        Put16(out, closing ? 1u : (static_cast<uint32_t>(s.glyph) - s.start) & 0xFFFF);
    }
    for (int32_t i = 0; i < count; ++i) Put16(out, 0);
    return true;
}

void WriteFormat12(const GArray<GFCMapEntry>& entries, uint32_t language, GBuffer& out) {
    const GArray<Segment> groups = Segments(entries);
    Put16(out, 12);
    Put16(out, 0);
    Put32(out, static_cast<uint32_t>(16 + 12 * groups.GetCount()));
    Put32(out, language);
    Put32(out, static_cast<uint32_t>(groups.GetCount()));
    for (const Segment& g : groups) {
        Put32(out, g.start);
        Put32(out, g.end);
        Put32(out, static_cast<uint32_t>(g.glyph));
    }
}

}  // namespace

GFTTSubsetInfo::~GFTTSubsetInfo() = default;

bool GFTTSubsetInfo::IsGlyphIncluded(int32_t) const { return true; }

int32_t GFWriteCMapSubtable(uint16_t platformID, uint16_t encodingID, const GArray<GFCMapEntry>& entries,
                            uint32_t language, GBuffer& out) {
    out.SetLength(0);
    // Validators accept only formats 4 and 12 on Unicode and Windows maps,
    // and format 12 alone on those for the full repertoire.
    const bool unicodeOrWindows = platformID == 0 || platformID == 3;
    const bool fullRepertoire =
        (platformID == 0 && (encodingID == 4 || encodingID == 6)) || (platformID == 3 && encodingID == 10);
    bool wide = language > 0xFFFF || fullRepertoire;
    if (entries.IsEmpty() && (!unicodeOrWindows || wide)) return -1;
    bool twoByte = false;
    bool oneByte = false;
    bool smallGlyphs = true;
    // Byte values seen: 1 as a one-byte code, 2 as a high byte.
    uint8_t roles[256] = {};
    bool mixed = false;
    for (const GFCMapEntry& e : entries) {
        if (e.code > 0xFFFF) {
            wide = true;
            break;
        }
        if (e.glyph > 255) smallGlyphs = false;
        const uint8_t role = e.code < 256 ? 1 : 2;
        const uint8_t byte = static_cast<uint8_t>(e.code < 256 ? e.code : e.code >> 8);
        if (role == 1) {
            oneByte = true;
        } else {
            twoByte = true;
        }
        if (roles[byte] != 0 && roles[byte] != role) mixed = true;
        roles[byte] = role;
    }
    if (!wide) {
        if (unicodeOrWindows || (twoByte && (!oneByte || mixed))) {
            if (WriteFormat4(entries, language, out)) return 4;
        } else if (!twoByte && smallGlyphs) {
            WriteFormat0(entries, language, out);
            return 0;
        } else if (WriteFormat2(entries, language, out)) {
            return 2;
        }
        out.SetLength(0);
    }
    WriteFormat12(entries, language, out);
    return 12;
}

void GFAssembleCMapTable(const GArray<GFCMapSubtable>& subtables, GBuffer& out) {
    out.SetLength(0);
    if (subtables.IsEmpty()) return;
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(subtables.GetCount()));
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.GetCount());
    for (const GFCMapSubtable& s : subtables) {
        Put16(out, s.platformID);
        Put16(out, s.encodingID);
        Put32(out, offset);
        offset += static_cast<uint32_t>(s.bytes.GetLength());
    }
    for (const GFCMapSubtable& s : subtables) out += s.bytes;
}

void BuildSubsetCMapTable(FT_FaceRec_* face, const GFTTSubsetInfo& info, GBuffer& out) {
    out.SetLength(0);
    if (!face) return;
    GArray<GFCMapSubtable> subtables;
    const FT_CharMap selected = face->charmap;
    GArray<GFCMapEntry> entries;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap charmap = face->charmaps[i];
        // Variation-selector maps hold no codes of their own.
        if (FT_Get_CMap_Format(charmap) == 14 || FT_Set_Charmap(face, charmap) != 0) continue;
        entries.SetSize(0);
        FT_UInt glyph = 0;
        for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0;
             code = FT_Get_Next_Char(face, code, &glyph)) {
            if (code > 0xFFFFFFFFu) break;
            if (!info.IsGlyphIncluded(static_cast<int32_t>(glyph))) continue;
            const GFCMapEntry entry{static_cast<uint32_t>(code), static_cast<int32_t>(glyph)};
            if (!entries.IsEmpty() && entries[entries.GetCount() - 1].code >= entry.code) {
                // FreeType walks upward; a code seen again keeps the smaller glyph.
                GFCMapEntry& last = entries[entries.GetCount() - 1];
                if (last.code == entry.code && entry.glyph < last.glyph) last.glyph = entry.glyph;
                if (last.code >= entry.code) continue;
            }
            entries.Append(entry);
        }
        GFCMapSubtable subtable{charmap->platform_id, charmap->encoding_id, GBuffer()};
        if (GFWriteCMapSubtable(subtable.platformID, subtable.encodingID, entries,
                                static_cast<uint32_t>(FT_Get_CMap_Language_ID(charmap)), subtable.bytes) < 0)
            continue;
        subtables.Append(std::move(subtable));
    }
    if (selected) {
        FT_Set_Charmap(face, selected);
    } else {
        face->charmap = nullptr;
    }
    GFAssembleCMapTable(subtables, out);
}

void BuildSubsetCMapTable(FT_FaceRec_* face, GBuffer& out) {
    BuildSubsetCMapTable(face, GFTTSubsetInfo(), out);
}
