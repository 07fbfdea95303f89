#include "fonts/objects/GFFontImp.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_TYPE1_TABLES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GUnicodeEncoding.h"
#include "base/io/GWinAnsiEncoding.h"
#include "base/platform/PMacPlatformEncoding.h"
#include "fonts/encodings/GFFreeTypeStreamAdapter.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFreeTypeFace.h"
#include "fonts/objects/GFMessages.h"
#include "fonts/objects/GFSfntNames.h"
#include "fonts/objects/GFSuspendedUnicodeFonts.h"

namespace {

bool PrivateUse(uint32_t u) {
    return (u >= 0xE000 && u <= 0xF8FF) || (u >= 0xF0000 && u <= 0xFFFFD) || (u >= 0x100000 && u <= 0x10FFFD);
}

// Whether a glyph's new value replaces the one this same walk gave it.
bool Prefer(uint32_t fresh, uint32_t held) {
    if (fresh == 0x2126 && held == 0x03A9) return true;
    if (held == 0x2126 && fresh == 0x03A9) return false;
    if (PrivateUse(held) != PrivateUse(fresh)) return PrivateUse(held);
    return fresh < held;
}

// One walk's additions to the tables: values and glyphs present before it
// stay as they are.
struct TableWalk {
    GHashMap<uint32_t, int32_t>& codeToGlyph;
    GHashMap<int32_t, uint32_t>& glyphToCode;
    GSet<uint32_t> values;
    GSet<int32_t> glyphs;
    // A table empty before the walk holds only the walk's own entries, which
    // then need no set of their own.
    bool freshCodes = codeToGlyph.IsEmpty();
    bool freshGlyphs = glyphToCode.IsEmpty();
    // What a fresh table holds without asking it: values up to the highest
    // given, and the glyphs marked.
    bool anyValue = false;
    uint32_t highest = 0;
    std::vector<bool> marked{};
    static constexpr int32_t kMarkedGlyphs = 1 << 20;

    // Whether the fresh code table may hold value (and then it is asked).
    bool MayHoldValue(uint32_t value) {
        if (!freshCodes) return true;
        const bool may = anyValue && value <= highest;
        if (!anyValue || value > highest) highest = value;
        anyValue = true;
        return may;
    }

    bool MayHoldGlyph(int32_t glyph) {
        if (!freshGlyphs || glyph < 0 || glyph > kMarkedGlyphs) return true;
        const auto at = static_cast<size_t>(glyph);
        if (at >= marked.size()) marked.resize(std::max(at + 1, marked.size() * 2));
        const bool may = marked[at];
        marked[at] = true;
        return may;
    }

    void Add(uint32_t value, int32_t glyph) {
        if (int32_t* held = MayHoldValue(value) ? codeToGlyph.Find(value) : nullptr) {
            if ((freshCodes || values.Find(value)) && glyph < *held && glyph != 0) *held = glyph;
        } else {
            codeToGlyph.Set(value, glyph);
            if (!freshCodes) values.Insert(value);
        }
        if (uint32_t* held = MayHoldGlyph(glyph) ? glyphToCode.Find(glyph) : nullptr) {
            if ((freshGlyphs || glyphs.Find(glyph)) && Prefer(value, *held)) *held = value;
        } else {
            glyphToCode.Set(glyph, value);
            if (!freshGlyphs) glyphs.Insert(glyph);
        }
    }
};

// The code point of at most two host-order UTF-16 units; false otherwise.
bool CodePoint(const GBuffer& units, uint32_t& value) {
    const int32_t n = units.GetLength() / 2;
    if (n < 1 || n > 2 || units.GetLength() % 2) return false;
    uint16_t u[2] = {0, 0};
    std::memcpy(u, units.GetData(), static_cast<size_t>(units.GetLength()));
    if (n == 1) {
        value = u[0];
        return true;
    }
    if (u[0] < 0xD800 || u[0] > 0xDBFF || u[1] < 0xDC00 || u[1] > 0xDFFF) return false;
    value = 0x10000 + ((static_cast<uint32_t>(u[0]) - 0xD800) << 10) + (u[1] - 0xDC00);
    return true;
}

// The Unicode value of bytes in a platform encoding: one or two units.
bool Platform(uint32_t encodingID, const GBuffer& bytes, uint32_t& value) {
    GBuffer units;
    return GFSfnt::ConvertPlatformText(encodingID, bytes, units) && CodePoint(units, value);
}

}  // namespace

struct GFFontImp::State {
    std::recursive_mutex lock;
    GArray<GFGlyph> glyphs;
    bool tablesBuilt = false;
    GHashMap<uint32_t, int32_t> codeToGlyph;
    GHashMap<int32_t, uint32_t> glyphToCode;
};

GFFontImp::Lock::Lock(const GFFontImp& f) : font(f) { font.state->lock.lock(); }

GFFontImp::Lock::~Lock() { font.state->lock.unlock(); }

GFFontImp::GFFontImp(std::unique_ptr<GFFreeTypeFace> f)
    : face(std::move(f)), emScale(1), scaled(false), state(std::make_unique<State>()) {
    FT_Face ft = face->Get();
    const int32_t units = ft->units_per_EM;
    if (units != 1000 && units > 0) emScale = 1000.0 / units;
    if ((ft->face_flags & FT_FACE_FLAG_HINTER) && units > 0) {
        const FT_UInt pixels = static_cast<FT_UInt>(units < 1000 ? units : 1000);
        scaled = FT_Set_Pixel_Sizes(ft, pixels, pixels) == 0;
    }
}

GFFontImp::~GFFontImp() = default;

const GName& GFFontImp::GetType() const { return GFStreamKind::Font(); }

bool GFFontImp::IsKindOf(const GName& kind) const {
    return kind == GFStreamKind::Font() || GFParsedStreamImp::IsKindOf(kind);
}

FT_FaceRec_* GFFontImp::GetFace() const { return face->Get(); }

FT_StreamRec_* GFFontImp::GetFaceStream() const { return face->GetStream(); }

int32_t GFFontImp::GetGlyphCount() const { return static_cast<int32_t>(face->Get()->num_glyphs); }

bool GFFontImp::HasGlyph(int32_t glyph) const { return IsGlyphIndex(glyph) && GetGlyph(glyph).IsLoaded(); }

bool GFFontImp::IsGlyphIndex(int32_t glyph) const { return glyph >= 0 && glyph < GetGlyphCount(); }

GRect GFFontImp::GetBoundingBox() const {
    Lock lock(*this);
    const FT_BBox& box = face->Get()->bbox;
    return GRect{box.xMin * emScale, box.yMin * emScale, box.xMax * emScale, box.yMax * emScale};
}

double GFFontImp::GetAscent() const {
    Lock lock(*this);
    return face->Get()->ascender * emScale;
}

double GFFontImp::GetDescent() const {
    Lock lock(*this);
    return face->Get()->descender * emScale;
}

double GFFontImp::GetUnderlinePosition() const {
    Lock lock(*this);
    return face->Get()->underline_position * emScale;
}

double GFFontImp::GetLineHeight() const {
    Lock lock(*this);
    return face->Get()->height * emScale;
}

double GFFontImp::GetMaxAdvanceWidth() const {
    {
        Lock lock(*this);
        const FT_Short advance = face->Get()->max_advance_width;
        if (advance > 0) return advance * emScale;
    }
    double widest = 0;
    const int32_t count = GetGlyphCount();
    for (int32_t i = 0; i < count; ++i) widest = std::max(widest, GetGlyph(i).GetWidth());
    return widest;
}

bool GFFontImp::IsFixedPitch() const {
    Lock lock(*this);
    return FT_IS_FIXED_WIDTH(face->Get());
}

bool GFFontImp::IsItalic() const {
    Lock lock(*this);
    return (face->Get()->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

bool GFFontImp::GetFamilyName(GString& name) const {
    Lock lock(*this);
    const char* family = face->Get()->family_name;
    if (!family || !*family) return false;
    name = GString(family);
    return true;
}

void GFFontImp::GetNames(GArray<GString>& names) const {
    names.SetSize(0);
    names.Append(GetPostScriptName());
}

double GFFontImp::GetItalicAngle() const { return 0; }
bool GFFontImp::IsSmallCap() const { return false; }
bool GFFontImp::IsScript() const { return false; }
bool GFFontImp::IsSerif() const { return false; }
int32_t GFFontImp::GetSymbolicState() const { return 0; }
double GFFontImp::GetStemH() const { return 0; }
bool GFFontImp::IsForceBold() const { return false; }
bool GFFontImp::GetVendorName(GString&) const { return false; }
bool GFFontImp::GetManufacturer(GString&) const { return false; }
bool GFFontImp::GetDesigner(GString&) const { return false; }
bool GFFontImp::GetBuiltInEncoding(GArray<int32_t>& table) const {
    // Type 1 and CFF faces give their Encoding as a charmap of the Adobe
    // platform; it is selected only for the walk.
    Lock lock(*this);
    FT_Face f = face->Get();
    FT_CharMap adobe = nullptr;
    for (FT_Int i = 0; i < f->num_charmaps && !adobe; ++i)
        if (f->charmaps[i]->platform_id == TT_PLATFORM_ADOBE) adobe = f->charmaps[i];
    if (!adobe) return false;
    FT_CharMap selected = f->charmap;
    if (FT_Set_Charmap(f, adobe) != 0) return false;
    table.SetSize(0);
    for (FT_ULong code = 0; code < 256; ++code) {
        const FT_UInt glyph = FT_Get_Char_Index(f, code);
        table.Append(glyph == 0 ? -1 : static_cast<int32_t>(glyph));
    }
    if (selected) FT_Set_Charmap(f, selected);
    return true;
}

double GFFontImp::GetStemV() const {
    const int32_t index = GetGlyphIndexFromName(GBuffer("I"), 0);
    if (index < 0) return 100;
    const GFGlyph glyph = GetGlyph(index);
    const GPathBuffer& outline = glyph.GetOutline();
    if (outline.IsEmpty()) return 100;
    // The two longest vertical lines.
    double longest[2] = {-1, -1};
    double at[2] = {0, 0};
    GPoint current;
    GPathIterator it(outline);
    while (it.Next()) {
        const uint8_t op = it.GetOp();
        if (op == GPathBuffer::kLine) {
            const GPoint& p = it.GetPoint();
            const double length = std::fabs(p.y - current.y);
            if (p.x == current.x && length > 0) {
                if (length > longest[0]) {
                    longest[1] = longest[0];
                    at[1] = at[0];
                    longest[0] = length;
                    at[0] = p.x;
                } else if (length > longest[1]) {
                    longest[1] = length;
                    at[1] = p.x;
                }
            }
        }
        if (op != GPathBuffer::kClose) current = it.GetEndPoint();
    }
    if (longest[1] > 0 && at[0] != at[1]) return std::fabs(at[0] - at[1]);
    return glyph.GetBounds().x1 - glyph.GetBounds().x0;
}

bool GFFontImp::GetNotice(GString& notice) const {
    Lock lock(*this);
    PS_FontInfoRec info;
    if (FT_Get_PS_Font_Info(face->Get(), &info) != 0 || !info.notice || !*info.notice) return false;
    notice = GString(GBuffer(info.notice), GWinAnsiEncoding::Get(), false);
    return true;
}

bool GFFontImp::GetFSType(uint16_t& fsType) const {
    Lock lock(*this);
    const FT_UShort flags = FT_Get_FSType_Flags(face->Get());
    if (flags == 0) return false;
    fsType = flags;
    return true;
}

bool GFFontImp::GetFontGlyphName(FT_FaceRec_* f, int32_t glyph, GBuffer& name) {
    if (glyph < 0 || glyph >= f->num_glyphs) throw GFException(GFMessage::kGlyphNotFound);
    name.SetLength(0);
    if (!FT_HAS_GLYPH_NAMES(f)) return false;
    // Grown while the name fills the buffer.
    for (int32_t size = 100; size <= 65536; size += 100) {
        name.SetLength(size);
        char* bytes = name.GetWritableData();
        if (FT_Get_Glyph_Name(f, static_cast<FT_UInt>(glyph), bytes, static_cast<FT_UInt>(size)) != 0) {
            name.SetLength(0);
            return false;
        }
        const int32_t length = static_cast<int32_t>(strnlen(bytes, static_cast<size_t>(size)));
        if (length < size - 1) {
            name.SetLength(length);
            return true;
        }
    }
    name.SetLength(0);
    return false;
}

bool GFFontImp::GetGlyphName(int32_t glyph, int32_t lookupMode, GBuffer& name) const {
    {
        Lock lock(*this);
        if (GetFontGlyphName(face->Get(), glyph, name) && name.GetLength() > 0) return true;
    }
    uint32_t unicode = 0;
    if (!GetGlyphUnicodes(glyph, lookupMode, unicode)) return false;
    return GEncoding::GetUnicode()->GetGlyphName(UnicodeCode(unicode), name) && name.GetLength() > 0;
}

int32_t GFFontImp::GetGlyphIndexFromName(const GBuffer& name, int32_t lookupMode) const {
    {
        Lock lock(*this);
        const FT_UInt index = FT_Get_Name_Index(face->Get(), const_cast<char*>(name.GetCString()));
        if (index != 0) return static_cast<int32_t>(index);
    }
    if (GetGlyphCount() == 0) return -1;
    GBuffer first;
    return GetGlyphName(0, lookupMode, first) && first == name ? 0 : -1;
}

bool GFFontImp::GetFaceCIDSystemInfo(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const {
    Lock lock(*this);
    const char* r = nullptr;
    const char* o = nullptr;
    FT_Int s = 0;
    if (FT_Get_CID_Registry_Ordering_Supplement(face->Get(), &r, &o, &s) != 0) return false;
    registry = GBuffer(r ? r : "");
    ordering = GBuffer(o ? o : "");
    supplement = s;
    return true;
}

void GFFontImp::GetFontProgram(std::unique_ptr<GInStream>& program, GName& kind) const {
    program = std::make_unique<GFFreeTypeStreamAdapter>(GetFaceStream(), GRef<const GFParsedStreamImp>(this));
    kind = GetType();
}

void GFFontImp::AddCharMapEntries(FT_FaceRec_* f, GHashMap<uint32_t, int32_t>& codeToGlyph,
                                  GHashMap<int32_t, uint32_t>& glyphToCode) {
    if (!f->charmap) return;
    const FT_Encoding encoding = f->charmap->encoding;
    if (encoding != FT_ENCODING_UNICODE && encoding != FT_ENCODING_APPLE_ROMAN && encoding != FT_ENCODING_PRC)
        return;
    TableWalk walk{codeToGlyph, glyphToCode, {}, {}};
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(f, &glyph); glyph != 0; code = FT_Get_Next_Char(f, code, &glyph)) {
        if (static_cast<FT_Long>(glyph) >= f->num_glyphs) continue;
        uint32_t value = 0;
        if (encoding == FT_ENCODING_UNICODE) {
            // Codes come in rising order; none above U+10FFFF is a character.
            if (code > 0x10FFFF) break;
            value = static_cast<uint32_t>(code);
        } else if (encoding == FT_ENCODING_APPLE_ROMAN) {
            const char byte = static_cast<char>(code);
            if (code > 0xFF || !Platform(PMacPlatformEncoding::kMacRoman, GBuffer(&byte, 1), value)) continue;
        } else {
            if (code > 0xFFFF) continue;
            const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
            const GBuffer gb = code <= 0xFF ? GBuffer(bytes + 1, 1) : GBuffer(bytes, 2);
            if (!Platform(PMacPlatformEncoding::kDOSChineseSimplified, gb, value)) continue;
        }
        walk.Add(value, static_cast<int32_t>(glyph));
    }
}

void GFFontImp::AddGlyphNameEntries(FT_FaceRec_* f, GHashMap<uint32_t, int32_t>& codeToGlyph,
                                    GHashMap<int32_t, uint32_t>& glyphToCode) {
    if (!FT_HAS_GLYPH_NAMES(f)) return;
    TableWalk walk{codeToGlyph, glyphToCode, {}, {}};
    GBuffer name;
    GCharCode code;
    for (int32_t g = static_cast<int32_t>(f->num_glyphs); g-- > 0;) {
        if (glyphToCode.Contains(g)) continue;
        if (!GetFontGlyphName(f, g, name) || name.GetLength() == 0) continue;
        GEncoding::GetUnicode()->GetCharCode(name, code);
        uint32_t value = 0;
        if (UnicodeValue(code, value)) walk.Add(value, g);
    }
}

void GFFontImp::FillBuiltInEncoding(FT_FaceRec_* f, GArray<int32_t>& table) {
    table.SetSize(0);
    for (int32_t i = 0; i < 256; ++i) table.Append(-1);
    if (!f->charmap) return;
    FT_UInt glyph = 0;
    FT_ULong first = FT_Get_First_Char(f, &glyph);
    for (FT_ULong code = first; glyph != 0; code = FT_Get_Next_Char(f, code, &glyph)) {
        // Codes rise: past the first code's 256, none comes back to it (a
        // subtable may claim every 32-bit code).
        if ((code >> 8) != (first >> 8)) break;
        int32_t& slot = table[static_cast<int32_t>(code & 0xFF)];
        if (slot == -1) slot = static_cast<int32_t>(glyph);
    }
}

void GFFontImp::BuildUnicodeTables() const {
    if (state->tablesBuilt) return;
    FT_Face f = face->Get();
    FT_CharMap selected = f->charmap;
    // Unicode maps first: what an earlier map gave stays.
    for (FT_Encoding wanted : {FT_ENCODING_UNICODE, FT_ENCODING_PRC, FT_ENCODING_APPLE_ROMAN}) {
        for (FT_Int i = 0; i < f->num_charmaps; ++i) {
            if (f->charmaps[i]->encoding != wanted || FT_Set_Charmap(f, f->charmaps[i]) != 0) continue;
            AddCharMapEntries(f, state->codeToGlyph, state->glyphToCode);
        }
    }
    if (selected) FT_Set_Charmap(f, selected);
    AddGlyphNameEntries(f, state->codeToGlyph, state->glyphToCode);
    state->tablesBuilt = true;
}

bool GFFontImp::GetGlyphIndexFromUnicode(uint32_t unicode, int32_t, int32_t& glyph) const {
    if (GFSuspendedUnicodeFonts::IsSuspended(*this)) return false;
    Lock lock(*this);
    BuildUnicodeTables();
    return state->codeToGlyph.Find(unicode, glyph);
}

bool GFFontImp::GetGlyphUnicodes(int32_t glyph, int32_t, uint32_t& unicode) const {
    if (GFSuspendedUnicodeFonts::IsSuspended(*this)) return false;
    Lock lock(*this);
    BuildUnicodeTables();
    return state->glyphToCode.Find(glyph, unicode);
}

GString GFFontImp::GetPostScriptName() const {
    Lock lock(*this);
    const char* name = FT_Get_Postscript_Name(face->Get());
    return GString(name ? name : "");
}

bool GFFontImp::GetGlyphNameUnicode(int32_t glyph, uint32_t& unicode) const {
    Lock lock(*this);
    GBuffer name;
    if (glyph < 0 || glyph >= GetGlyphCount() || !GetFontGlyphName(face->Get(), glyph, name)) return false;
    GCharCode code;
    GEncoding::GetUnicode()->GetCharCode(name, code);
    return UnicodeValue(code, unicode);
}

int32_t GFFontImp::GetLoadedGlyphCount() const {
    Lock lock(*this);
    int32_t loaded = 0;
    for (const GFGlyph& glyph : state->glyphs) loaded += glyph.IsValid() ? 1 : 0;
    return loaded;
}

GFGlyph GFFontImp::GetGlyph(int32_t index) const {
    const int32_t count = GetGlyphCount();
    if (index < 0 || index >= count) throw GFException(GFMessage::kGlyphNotFound);
    Lock lock(*this);
    GArray<GFGlyph>& cache = state->glyphs;
    if (cache.GetCount() != count) cache.SetSize(count);
    if (cache[index].IsValid()) return cache[index];
    FT_Face f = face->Get();
    if (!f->glyph) {
        if (!cache[0].IsValid()) cache[0] = GFGlyph(new GFGlyphImp());
        cache[index] = cache[0];
        return cache[index];
    }
    FT_Set_Transform(f, nullptr, nullptr);
    const auto at = static_cast<FT_UInt>(index);
    if (scaled && FT_Load_Glyph(f, at, FT_LOAD_PEDANTIC | FT_LOAD_NO_BITMAP) == 0) {
        cache[index] = GFGlyph(new GFGlyphImp(f->glyph, true));
    } else if (const FT_Error error = FT_Load_Glyph(f, at, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP)) {
        cache[index] = GFGlyph(new GFGlyphImp(error));
    } else {
        cache[index] = GFGlyph(new GFGlyphImp(f->glyph, false));
    }
    return cache[index];
}

GCharCode GFFontImp::UnicodeCode(uint32_t u) {
    if (u < 0x10000) return GCharCode(static_cast<uint16_t>(u));
    const uint32_t v = u - 0x10000;
    return GCharCode((0xD800 + (v >> 10)) << 16 | (0xDC00 + (v & 0x3FF)), 4);
}

bool GFFontImp::UnicodeValue(const GCharCode& code, uint32_t& value) {
    const uint8_t* b = code.GetData();
    if (code.GetLength() == 2) {
        value = static_cast<uint32_t>(b[0]) << 8 | b[1];
        return true;
    }
    if (code.GetLength() != 4) return false;
    const uint32_t hi = static_cast<uint32_t>(b[0]) << 8 | b[1], lo = static_cast<uint32_t>(b[2]) << 8 | b[3];
    if (hi < 0xD800 || hi > 0xDBFF || lo < 0xDC00 || lo > 0xDFFF) return false;
    value = 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00);
    return true;
}
