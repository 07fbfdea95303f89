/*
 * Answers questions about a TrueType font from its sfnt tables: which glyph a character or name
 * has, what a glyph is called, whether it loads, and what its vertical form is. The implementation
 * class reads the cmap, 'loca' and substitution data on first request and keeps them in mutable
 * caches, which its public methods fill under the font's lock. Lookups by name go through the
 * Unicode tables first and fall back to the base class. Reading a cmap subtable means selecting it
 * on the shared FreeType face, so selection and reading belong under one lock. The handle class at
 * the end checks that it holds this kind of font and forwards to the implementation.
 */
#include "fonts/objects/GFFontTrueType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GSet.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "fonts/encodings/GFSfntBytes.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/encodings/GFStripperTTC.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFreeTypeFace.h"
#include "fonts/objects/GFMessages.h"
#include "fonts/objects/GFSfntNames.h"
#include "fonts/objects/GFVerticalSubstitutions.h"

namespace {

// Mac Roman is set apart when more glyphs than this disagree.
constexpr int32_t kMacRomanDisagreements = 25;

// Leaves the matching subtable selected on the face, which is what the caller then reads. A match
// that FreeType refuses to select does not end the search, since a later entry may carry the same
// pair of numbers.
bool Select(FT_Face face, int32_t platformID, int32_t encodingID) {
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->platform_id == platformID && map->encoding_id == encodingID &&
            FT_Set_Charmap(face, map) == 0)
            return true;
    }
    return false;
}

// On false nothing was added to the tables, so a caller can try another subtable with the same
// ones.
bool SelectAndAdd(FT_Face face, int32_t platformID, int32_t encodingID,
                  GHashMap<uint32_t, int32_t>& codeToGlyph, GHashMap<int32_t, uint32_t>& glyphToCode) {
    if (!Select(face, platformID, encodingID)) return false;
    GFFontImp::AddCharMapEntries(face, codeToGlyph, glyphToCode);
    return true;
}

// Whether the Macintosh Roman subtable goes apart from the Unicode ones.
bool MacRomanApart(FT_Face face) {
    GHashMap<uint32_t, int32_t> codeToGlyph;
    GHashMap<int32_t, uint32_t> glyphToCode;
    // The result is not needed: without a Macintosh Roman subtable both tables stay empty and no
    // disagreement can be counted.
    SelectAndAdd(face, 1, 0, codeToGlyph, glyphToCode);
    GSet<int32_t> unicodeGlyphs;
    bool symbolic = false;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->encoding == FT_ENCODING_MS_SYMBOL) symbolic = true;
        // Only Unicode subtables are compared. One that cannot be selected is passed over, because
        // the loop below would otherwise read whichever subtable was selected before.
        if (map->encoding != FT_ENCODING_UNICODE || FT_Set_Charmap(face, map) != 0) continue;
        FT_UInt glyph = 0;
        // FreeType reports the end of a subtable by glyph 0, also for a subtable without
        // characters.
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
             c = FT_Get_Next_Char(face, c, &glyph)) {
            // As in the tables: codes rise, and none above U+10FFFF is a
            // character (a subtable may claim every 32-bit code).
            if (c > 0x10FFFF) break;
            const auto g = static_cast<int32_t>(glyph);
            const auto code = static_cast<uint32_t>(c);
            unicodeGlyphs.Insert(g);
            uint32_t held = 0;
            // A Roman pair that a Unicode subtable confirms is struck out. If Roman gives glyph 36
            // the value 0x41 and a Unicode subtable also maps 0x41 to 36, the glyph is settled. If
            // the Unicode subtables reach glyph 36 only by other codes, its entry stays and is
            // counted below.
            if (glyphToCode.Find(g, held) && held == code) glyphToCode.Remove(g);
            int32_t heldGlyph = 0;
            if (codeToGlyph.Find(code, heldGlyph) && heldGlyph == g) codeToGlyph.Remove(code);
        }
    }
    // With no glyph reached through Unicode there is nothing to compare, so the presence of a
    // symbol subtable decides alone.
    if (unicodeGlyphs.GetCount() == 0) return symbolic;
    int32_t disagreements = 0;
    // Glyphs that only the Roman subtable reaches are additions rather than disagreements, so they
    // do not count. The limit itself still passes: 25 disagreements keep the tables together, 26
    // set them apart.
    glyphToCode.ForEach([&](const int32_t& g, const uint32_t&) {
        if (unicodeGlyphs.Contains(g)) ++disagreements;
    });
    return disagreements > kMacRomanDisagreements;
}

// The 'cmap' header: version and numTables.
bool CMapHeader(FT_Face face, uint16_t& version, uint16_t& count) {
    FT_Byte header[4];
    FT_ULong length = 0;
    // With no buffer and a length of 0, FreeType only reports the size of the table. This turns
    // away a table too short for the header before four bytes are asked for.
    if (FT_Load_Sfnt_Table(face, TTAG_cmap, 0, nullptr, &length) != 0 || length < 4) return false;
    length = 4;
    if (FT_Load_Sfnt_Table(face, TTAG_cmap, 0, header, &length) != 0) return false;
    // The fields are big-endian: the bytes 0, 0, 0, 3 give version 0 and a count of 3. Both
    // outputs are left alone when the header cannot be read.
    version = static_cast<uint16_t>(header[0] << 8 | header[1]);
    count = static_cast<uint16_t>(header[2] << 8 | header[3]);
    return true;
}

// Looks in the tables of a lookup mode in order.
template <class K, class V>
bool FindIn(int32_t lookupMode, const GHashMap<K, V>& primary, const GHashMap<K, V>& secondary, const K& key,
            V& value) {
    // Say a code has glyph 36 in the primary table and 5 in the secondary one: modes 0 and 2 give
    // 36, mode 1 gives 5. If only the secondary table has the code, modes 1 and 2 give 5 and mode
    // 0 finds nothing.
    if (lookupMode == 1 && secondary.Find(key, value)) return true;
    if (primary.Find(key, value)) return true;
    return lookupMode == 2 && secondary.Find(key, value);
}

}  // namespace

GFFontTrueTypeImp::GFFontTrueTypeImp(std::unique_ptr<GFFreeTypeFace> face) : GFFontImp(std::move(face)) {}

GFFontTrueTypeImp::~GFFontTrueTypeImp() = default;

const GName& GFFontTrueTypeImp::GetType() const { return GFStreamKind::FontTrueType(); }

// The kinds the base class accepts hold as well, so a check for a more general font kind also
// succeeds here.
bool GFFontTrueTypeImp::IsKindOf(const GName& kind) const {
    return kind == GFStreamKind::FontTrueType() || GFFontImp::IsKindOf(kind);
}

// Takes no lock itself: the callers hold it. The flag is set before the work, so the subtables are
// gone through once even if none can be used. The order of the steps is the order of preference,
// because entries already in a table are kept when later ones are added.
void GFFontTrueTypeImp::LoadCharMaps() const {
    if (charMapsLoaded) return;
    charMapsLoaded = true;
    FT_Face face = GetFace();
    // Room for a code per glyph at once: the tables need not grow while the
    // subtables fill them. Each glyph takes two bytes of 'loca' at least, so
    // what a glyph count claims beyond the font's size is not reserved.
    const FT_Long bySize = face->stream ? static_cast<FT_Long>(face->stream->size / 2) : 0;
    // A font of 1000 bytes that claims 60000 glyphs gets room for 500. A result of 5 or less, or
    // of 65536 or more, falls back to 5; this sets only the starting room, not a limit on entries.
    const FT_Long claimed = std::min<FT_Long>(face->num_glyphs, bySize);
    const int32_t glyphs = claimed > 5 && claimed < 65536 ? static_cast<int32_t>(claimed) : 5;
    primaryCodeToGlyph = GHashMap<uint32_t, int32_t>(glyphs);
    primaryGlyphToCode = GHashMap<int32_t, uint32_t>(glyphs);
    // When the Windows Unicode subtable is there, Macintosh Roman is not read at all and the
    // secondary tables stay empty.
    if (!SelectAndAdd(face, 3, 1, primaryCodeToGlyph, primaryGlyphToCode)) {
        if (MacRomanApart(face)) {
            SelectAndAdd(face, 1, 0, secondaryCodeToGlyph, secondaryGlyphToCode);
        } else {
            SelectAndAdd(face, 1, 0, primaryCodeToGlyph, primaryGlyphToCode);
        }
    }
    // Names come before the remaining subtables, so a value derived from a glyph's name wins over
    // one that those subtables would give it.
    AddGlyphNameEntries(face, primaryCodeToGlyph, primaryGlyphToCode);
    // Other Unicode and PRC subtables fill gaps, once per platform and encoding.
    GSet<int64_t> used;
    // Platform and encoding are packed into one key, the platform in the upper 32 bits. These
    // three pairs count as dealt with from the start, whether or not the font has them.
    for (int64_t pair : {int64_t(3) << 32 | 1, int64_t(3) << 32 | 0, int64_t(1) << 32 | 0}) used.Insert(pair);
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        const int64_t pair = int64_t(map->platform_id) << 32 | map->encoding_id;
        if (used.Contains(pair)) continue;
        if (map->encoding != FT_ENCODING_UNICODE && map->encoding != FT_ENCODING_PRC) continue;
        if (FT_Set_Charmap(face, map) != 0) continue;
        AddCharMapEntries(face, primaryCodeToGlyph, primaryGlyphToCode);
        // Marked only after the subtable was selected and read, so that a second one with the same
        // pair still gets its turn when the first fails.
        used.Insert(pair);
    }
    // Last, so that a vertical form with a value of its own from any earlier step keeps it.
    AddSubstituteUnicodes(1);
}

// The reference outlives the lock. Each map sits behind its own pointer, so adding another kind
// does not move it, and it is not changed once filled. Keep it that way, as callers read the map
// without holding the lock.
const GHashMap<int32_t, int32_t>& GFFontTrueTypeImp::GetSubstitutionMap(int32_t kind) const {
    Lock lock(*this);
    std::unique_ptr<GHashMap<int32_t, int32_t>>& map = substitutionMaps[kind];
    if (!map) {
        map = std::make_unique<GHashMap<int32_t, int32_t>>();
        if (kind == 1) GFVerticalSubstitutions::Read(GetFace(), *map);
    }
    return *map;
}

bool GFFontTrueTypeImp::HasSubstitutions(int32_t kind) const {
    return GetSubstitutionMap(kind).GetCount() > 0;
}

// If glyph 100 has the value 0x3001 and its vertical form is 900, glyph 900 gets 0x3001 too,
// unless it already has a value. Only the glyph-to-code tables change: looking up 0x3001 still
// gives the glyph it gave before.
void GFFontTrueTypeImp::AddSubstituteUnicodes(int32_t kind) const {
    GetSubstitutionMap(kind).ForEach([&](const int32_t& glyph, const int32_t& substitute) {
        for (GHashMap<int32_t, uint32_t>* table : {&primaryGlyphToCode, &secondaryGlyphToCode}) {
            uint32_t value = 0;
            if (table->Find(glyph, value) && !table->Contains(substitute)) table->Set(substitute, value);
        }
    });
}

bool GFFontTrueTypeImp::GetGlyphIndexFromUnicode(uint32_t unicode, int32_t lookupMode, int32_t& glyph) const {
    Lock lock(*this);
    LoadCharMaps();
    return FindIn(lookupMode, primaryCodeToGlyph, secondaryCodeToGlyph, unicode, glyph);
}

bool GFFontTrueTypeImp::GetGlyphUnicodes(int32_t glyph, int32_t lookupMode, uint32_t& unicode) const {
    Lock lock(*this);
    LoadCharMaps();
    return FindIn(lookupMode, primaryGlyphToCode, secondaryGlyphToCode, glyph, unicode);
}

// Expects the lock to be held. If 'head' or 'loca' cannot be read, the list stays empty and
// ReadGlyph then treats every glyph as empty. It is not tried again.
void GFFontTrueTypeImp::LoadLocations() const {
    if (locationsLoaded) return;
    locationsLoaded = true;
    FT_Face face = GetFace();
    const TT_Header* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    FT_ULong length = 0;
    if (!head || FT_Load_Sfnt_Table(face, TTAG_loca, 0, nullptr, &length) != 0) return;
    GBuffer bytes;
    bytes.SetLength(static_cast<int>(std::min<FT_ULong>(length, INT32_MAX)));
    length = static_cast<FT_ULong>(bytes.GetLength());
    if (FT_Load_Sfnt_Table(face, TTAG_loca, 0, reinterpret_cast<FT_Byte*>(bytes.GetWritableData()),
                           &length) != 0)
        return;
    // The short form stores half the offset in two bytes, so a stored 291 means byte 582. The long
    // form stores the offset itself in four bytes.
    const bool shortForm = head->Index_To_Loc_Format == 0;
    const int32_t width = shortForm ? 2 : 4;
    locations.SetSize(bytes.GetLength() / width);
    for (int32_t i = 0; i < locations.GetCount(); ++i) {
        const char* at = bytes.GetData() + width * i;
        locations[i] = shortForm ? 2u * GFSfnt::Get16(at) : GFSfnt::Get32(at);
    }
    FT_ULong glyf = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyf) == 0)
        glyfLength = static_cast<uint32_t>(std::min<FT_ULong>(glyf, UINT32_MAX));
}

bool GFFontTrueTypeImp::ReadGlyph(int32_t glyph, GBuffer& record) const {
    // FreeType reads a glyph whose locations lie outside 'glyf' as empty.
    if (glyph + 1 >= locations.GetCount()) return false;
    const uint32_t start = locations[glyph];
    uint32_t end = locations[glyph + 1];
    if (start > glyfLength) return false;
    if (end > glyfLength) {
        // Only the last glyph may run past the end of 'glyf', and it is cut there. With 101
        // locations that is glyph 99, as 99 + 2 = 101. Any other glyph that does so counts as
        // empty.
        if (glyph + 2 != locations.GetCount()) return false;
        end = glyfLength;
    }
    if (end <= start) return false;
    FT_ULong length = end - start;
    record.SetLength(static_cast<int>(std::min<FT_ULong>(length, INT32_MAX)));
    length = static_cast<FT_ULong>(record.GetLength());
    return FT_Load_Sfnt_Table(GetFace(), TTAG_glyf, start,
                              reinterpret_cast<FT_Byte*>(record.GetWritableData()), &length) == 0;
}

bool GFFontTrueTypeImp::ReadComponents(int32_t glyph, GBuffer& record,
                                       std::vector<int32_t>& components) const {
    components.clear();
    // An empty glyph is valid and has no components, hence true. False is kept for records that
    // are cut short.
    if (!ReadGlyph(glyph, record)) return true;
    const int32_t size = record.GetLength();
    if (size < 10) return false;
    const char* data = record.GetData();
    // The count is signed: a negative one marks a composite glyph, whose component list starts
    // right after the 10 header bytes.
    const int16_t contours = static_cast<int16_t>(GFSfnt::Get16(data));
    // The contour ends and the instruction length must fit.
    if (contours >= 0) return 10 + 2 * static_cast<int64_t>(contours) + 2 <= size;
    for (int32_t at = 10;;) {
        if (at + 4 > size) return false;
        const uint16_t flags = GFSfnt::Get16(data + at);
        components.push_back(GFSfnt::Get16(data + at + 2));
        // The flags decide how long a component entry is, and bit 0x20 says that another one
        // follows. The check at the top of the loop stops a list that runs past the record.
        at += GFSfnt::ComponentLength(flags);
        if (!(flags & 0x20)) return true;
    }
}

// Take glyph 10 made of glyph 5 twice: 10 goes on the path, 5 is read and finished, its second use
// is skipped, then 10 is finished and the answer is true. If 10 names 12 and 12 names 10, the
// second meeting with 10 finds it on the path and the answer is false.
bool GFFontTrueTypeImp::HasGlyph(int32_t glyph) const {
    if (!IsGlyphIndex(glyph)) return false;
    Lock lock(*this);
    LoadLocations();
    const int32_t count = GetGlyphCount();
    // The composites from the glyph down to the one met, walked with a list
    // rather than recursion. FreeType follows components to any depth but
    // refuses a glyph met again on this path (a loop); a glyph finished
    // before is not read again, so that shared components cost once.
    struct Open {
        int32_t glyph;
        std::vector<int32_t> components;
        size_t next = 0;
    };
    std::vector<Open> path;
    GSet<int32_t> onPath;
    GSet<int32_t> finished;
    GBuffer record;
    std::vector<int32_t> components;
    for (int32_t current = glyph;;) {
        // This test covers component numbers from the font's data as well as the glyph asked for,
        // so one component outside the font makes the whole composite fail.
        if (current < 0 || current >= count || onPath.Find(current)) return false;
        if (!finished.Find(current)) {
            if (!ReadComponents(current, record, components)) return false;
            if (!components.empty()) {
                onPath.Insert(current);
                path.push_back(Open{current, std::move(components)});
                // The position moves on before the descent, so coming back up continues with the
                // following component. The list was moved into the path entry; ReadComponents
                // clears its argument before using it again.
                current = path.back().components[path.back().next++];
                continue;
            }
            finished.Insert(current);
        }
        // Up past the composites whose components are all done.
        while (!path.empty() && path.back().next == path.back().components.size()) {
            finished.Insert(path.back().glyph);
            onPath.Remove(path.back().glyph);
            path.pop_back();
        }
        if (path.empty()) return true;
        current = path.back().components[path.back().next++];
    }
}

// The output is replaced only by a derived name that is not empty. Otherwise the font's own name
// is asked for, and that call throws for a glyph outside the font.
bool GFFontTrueTypeImp::GetGlyphName(int32_t glyph, int32_t lookupMode, GBuffer& name) const {
    uint32_t unicode = 0;
    if (GetGlyphUnicodes(glyph, lookupMode, unicode)) {
        GBuffer derived;
        if (GEncoding::GetUnicode()->GetGlyphName(UnicodeCode(unicode), derived) && derived.GetLength() > 0) {
            name = derived;
            return true;
        }
    }
    Lock lock(*this);
    return GetFontGlyphName(GetFace(), glyph, name);
}

int32_t GFFontTrueTypeImp::GetGlyphIndexFromName(const GBuffer& name, int32_t lookupMode) const {
    // Mode 2 uses the Unicode tables only if the font has a version 0 cmap header that lists at
    // least one subtable; otherwise the base class alone answers. The other modes skip this check.
    if (lookupMode == 2) {
        Lock lock(*this);
        uint16_t version = 0, count = 0;
        if (!CMapHeader(GetFace(), version, count) || version != 0 || count == 0)
            return GFFontImp::GetGlyphIndexFromName(name, lookupMode);
    }
    GCharCode code;
    GEncoding::GetUnicode()->GetCharCode(name, code);
    uint32_t unicode = 0;
    int32_t glyph = -1;
    // The name is turned into a character code and then into a glyph. A failure at any step leaves
    // the answer to the base class, which looks among the font's own glyph names.
    if (UnicodeValue(code, unicode) && GetGlyphIndexFromUnicode(unicode, lookupMode, glyph) && glyph >= 0)
        return glyph;
    return GFFontImp::GetGlyphIndexFromName(name, lookupMode);
}

bool GFFontTrueTypeImp::GetBuiltInEncoding(GArray<int32_t>& table) const {
    Lock lock(*this);
    FT_Face face = GetFace();
    FT_CharMap symbol = nullptr, roman = nullptr;
    bool symbolic = false, unicode = false;
    // The loop runs to the end because the flags depend on all subtables. If a pair of numbers
    // occurs twice, the later subtable is the one used.
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 0) symbol = map;
        if (map->platform_id == 1 && map->encoding_id == 0) roman = map;
        if (map->encoding == FT_ENCODING_APPLE_ROMAN || map->encoding == FT_ENCODING_MS_SYMBOL)
            symbolic = true;
        if (map->encoding == FT_ENCODING_UNICODE) unicode = true;
    }
    if (symbol) {
        const bool selected = FT_Set_Charmap(face, symbol) == 0;
        // A symbol font without a Unicode subtable is decided here: if its symbol subtable cannot
        // be selected, Macintosh Roman is not tried. With a Unicode subtable present, a failed
        // selection does go on to Macintosh Roman.
        if (symbolic && !unicode) {
            if (!selected) return false;
            table.SetSize(0);
            for (int32_t i = 0; i < 256; ++i) table.Append(-1);
            FT_UInt glyph = 0;
            for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
                 c = FT_Get_Next_Char(face, c, &glyph)) {
                // Codes rise: none after U+F0FF is kept.
                if (c > 0xF0FF) break;
                // Code 0xF041 fills entry 0x41, that is 65. Codes below 0xF000 are passed over, so
                // an entry without a 0xF0xx code stays -1.
                if ((c >> 8 & 0xFF) == 0xF0)
                    table[static_cast<int32_t>(c & 0xFF)] = static_cast<int32_t>(glyph);
            }
            return true;
        }
        if (selected) {
            FillBuiltInEncoding(face, table);
            return true;
        }
    }
    if (!roman) return false;
    if (FT_Set_Charmap(face, roman) != 0) return false;
    FillBuiltInEncoding(face, table);
    return true;
}

// Goes by FreeType's encoding tags and selects nothing, so the face's current subtable stays as it
// was.
int32_t GFFontTrueTypeImp::GetSymbolicState() const {
    Lock lock(*this);
    FT_Face face = GetFace();
    bool symbolic = false, unicode = false;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_Encoding encoding = face->charmaps[i]->encoding;
        if (encoding == FT_ENCODING_APPLE_ROMAN || encoding == FT_ENCODING_MS_SYMBOL) symbolic = true;
        if (encoding == FT_ENCODING_UNICODE) unicode = true;
    }
    if (!symbolic) return 0;
    return unicode ? 1 : 2;
}

void GFFontTrueTypeImp::GetNames(GArray<GString>& names) const {
    GFFontImp::GetNames(names);
    Lock lock(*this);
    GFSfnt::AddSfntFullNames(GetFace(), names);
}

double GFFontTrueTypeImp::GetItalicAngle() const {
    Lock lock(*this);
    double angle = 0;
    return GFSfnt::GetSfntItalicAngle(GetFace(), angle) ? angle : 0;
}

bool GFFontTrueTypeImp::IsSmallCap() const {
    Lock lock(*this);
    bool answer = false;
    // Needs both: the helper must return true and must have set the answer to true. The same holds
    // for the script and serif questions below.
    return GFSfnt::IsSfntSmallCap(GetFace(), answer) && answer;
}

bool GFFontTrueTypeImp::IsScript() const {
    Lock lock(*this);
    bool answer = false;
    return GFSfnt::IsSfntScript(GetFace(), answer) && answer;
}

bool GFFontTrueTypeImp::IsSerif() const {
    Lock lock(*this);
    bool answer = false;
    return GFSfnt::IsSfntSerif(GetFace(), answer) && answer;
}

bool GFFontTrueTypeImp::GetVendorName(GString& name) const {
    Lock lock(*this);
    return GFSfnt::GetSfntVendorName(GetFace(), name);
}

bool GFFontTrueTypeImp::GetManufacturer(GString& name) const {
    Lock lock(*this);
    return GFSfnt::GetSfntName(GetFace(), 8, name);
}

bool GFFontTrueTypeImp::GetDesigner(GString& name) const {
    Lock lock(*this);
    return GFSfnt::GetSfntName(GetFace(), 9, name);
}

bool GFFontTrueTypeImp::GetNotice(GString& notice) const {
    {
        Lock lock(*this);
        // An sfnt name comes first; the base class's PostScript notice serves only when there is
        // none.
        if (GFSfnt::GetSfntName(GetFace(), 0, notice)) return true;
    }
    return GFFontImp::GetNotice(notice);
}

void GFFontTrueTypeImp::GetFontProgram(std::unique_ptr<GInStream>& program, GName& kind) const {
    Lock lock(*this);
    // The stream reads the face, which belongs to this font, so it is given a reference to the
    // font along with it.
    program = std::make_unique<GFStripperTTC>(GetFace(), GRef<const GFParsedStreamImp>(this));
    kind = GetType();
}

int32_t GFFontTrueTypeImp::GetCMapTableCount() const {
    Lock lock(*this);
    uint16_t version = 0, count = 0;
    return CMapHeader(GetFace(), version, count) && version == 0 ? count : 0;
}

// Looks through the subtables FreeType has listed, without selecting any. FreeType leaves out
// formats it does not handle, so a subtable counted in the cmap header may be absent here.
bool GFFontTrueTypeImp::HasCharMap(int32_t platformID, int32_t encodingID) const {
    Lock lock(*this);
    FT_Face face = GetFace();
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->platform_id == platformID && face->charmaps[i]->encoding_id == encodingID)
            return true;
    }
    return false;
}

bool GFFontTrueTypeImp::HasGlyphNames() const {
    Lock lock(*this);
    // The state is 1 until the names are counted, then 2 for yes or 0 for no. The count goes over
    // every glyph, so it is done once.
    if (glyphNameState != 1) return glyphNameState == 2;
    const int32_t count = GetGlyphCount();
    int32_t named = 0;
    GBuffer name;
    for (int32_t g = 0; g < count; ++g) {
        if (GetGlyphName(g, 2, name)) ++named;
    }
    // 75 named glyphs of 100 are enough, 74 are not. A font without glyphs counts as named, which
    // also avoids a division by zero.
    const bool answer = count <= 0 || static_cast<double>(named) / count >= 0.75;
    glyphNameState = answer ? 2 : 0;
    return answer;
}

GFFontTrueType::GFFontTrueType() = default;

GFFontTrueType::GFFontTrueType(const GPathName& path) : GFFont(path) { CheckTrueType(); }

GFFontTrueType::GFFontTrueType(const GInStream& stream) : GFFont(stream) { CheckTrueType(); }

GFFontTrueType::GFFontTrueType(std::unique_ptr<GBuffer> bytes) : GFFont(std::move(bytes)) { CheckTrueType(); }

// The base starts out empty and Assign does the check, so a font of another kind throws before
// anything is taken over.
GFFontTrueType::GFFontTrueType(const GFParsedStream& other) { Assign(other); }

GFFontTrueType::GFFontTrueType(const GFFontTrueType& other) = default;

GFFontTrueType& GFFontTrueType::operator=(const GFFontTrueType& other) {
    Assign(other);
    return *this;
}

GFFontTrueType::~GFFontTrueType() = default;

// Runs after the base class has opened the source. An empty handle passes; a font of another kind
// is let go before the exception.
void GFFontTrueType::CheckTrueType() {
    if (!IsTypeOf(*this)) {
        SetImplementation(nullptr);
        throw GFException(GFMessage::kNotTrueType);
    }
}

void GFFontTrueType::Assign(const GFParsedStream& other) {
    // Checked before the base assigns, so a refused source leaves this handle with the font it
    // had.
    if (!IsTypeOf(other)) throw GFException(GFMessage::kNotTrueType);
    GFFont::Assign(other);
}

bool GFFontTrueType::IsTypeOf(const GFParsedStream& stream) {
    // Emptiness is tested first because the second half needs an implementation to ask.
    return stream.IsEmpty() || stream.GetImplementation()->IsKindOf(GFStreamKind::FontTrueType());
}

GFFontTrueTypeImp& GFFontTrueType::GetTrueTypeImp() const {
    GFFontImp& imp = GetFontImp();
    if (!imp.IsKindOf(GFStreamKind::FontTrueType())) throw GFException(GFMessage::kNotTrueType);
    // The cast rests on the kind check above: an implementation that answers to this kind must
    // derive from GFFontTrueTypeImp.
    return static_cast<GFFontTrueTypeImp&>(imp);
}

// With a vertical form 900 for glyph 100, writing mode 1 gives 900 and any other mode gives 100,
// since kind 0 has an empty map. Numbers above 0xFFFF come back unchanged without a lookup.
uint32_t GFFontTrueType::MapCharCode(uint32_t glyph, int32_t writingMode) const {
    const GHashMap<int32_t, int32_t>& map = GetTrueTypeImp().GetSubstitutionMap(writingMode == 1 ? 1 : 0);
    int32_t substitute = 0;
    if (glyph > 0xFFFF || !map.Find(static_cast<int32_t>(glyph), substitute)) return glyph;
    return static_cast<uint32_t>(substitute);
}

bool GFFontTrueType::HasVerticalGlyphs(int32_t writingMode) const {
    // Fetched before the mode is looked at, so an empty handle throws in every writing mode
    // instead of answering false.
    GFFontTrueTypeImp& imp = GetTrueTypeImp();
    return writingMode == 1 && imp.HasSubstitutions(1);
}

int32_t GFFontTrueType::GetCMapTableCount() const { return GetTrueTypeImp().GetCMapTableCount(); }

bool GFFontTrueType::HasCharMap(int32_t platformID, int32_t encodingID) const {
    return GetTrueTypeImp().HasCharMap(platformID, encodingID);
}
