#include "fonts/encodings/GFEncodingSimple.h"

#include <cstring>

#include "base/core/GException.h"
#include "base/io/GEncodingSlot.h"
#include "base/io/GEncodingTables.h"
#include "base/io/GMacExpertEncoding.h"
#include "base/io/GMacRomanEncoding.h"
#include "base/io/GSimpleEncoding.h"
#include "base/io/GStandardEncoding.h"
#include "base/io/GUnicodeEncoding.h"
#include "base/io/GWinAnsiEncoding.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"

namespace {

GEncodingSlot<GSimpleEncoding> gSymbol;
GEncodingSlot<GSimpleEncoding> gZapfDingbats;
GEncodingSlot<GSimpleEncoding> gMacRomanTT;

const GBuffer kName("GFEncodingSimple");
const GBuffer kBuiltIn("BuiltInEncoding");

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

bool OneByte(const GCharCode& code, uint8_t& byte) {
    if (code.GetLength() != 1) return false;
    byte = code.GetSingleByte();
    return true;
}

// Host-order UTF-16 of a code point.
void AppendCodePoint(uint32_t value, GBuffer& out) {
    GCharCode code;
    if (!code.SetUnicode(value)) return;
    GBuffer units;
    code.GetHostBytes(units);
    out += units;
}

}  // namespace

GFEncodingSimple::GFEncodingSimple()
    : baseEncodingName("WinAnsiEncoding"), differences(256), gidToCode(256) {}

GFEncodingSimple::GFEncodingSimple(const GFEncodingSimple& other)
    : GFEncoding(other),
      baseEncodingName(other.baseEncodingName),
      baseEncoding(other.baseEncoding),
      differences(other.differences),
      builtInGIDs(other.builtInGIDs),
      glyphEncoding(other.glyphEncoding),
      glyphLookupMode(other.glyphLookupMode),
      gidToCode(other.gidToCode),
      gidToCodeBuilt(other.gidToCodeBuilt),
      glyphCache(other.glyphCache) {}

GFEncodingSimple::~GFEncodingSimple() = default;

bool GFEncodingSimple::SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const {
    codes.SetSize(0);
    codes.Reserve(text.GetLength());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.GetData());
    for (int i = 0; i < text.GetLength(); ++i) codes.Append(GCharCode(bytes[i]));
    return true;
}

const GBuffer& GFEncodingSimple::GetName() const { return kName; }

int32_t GFEncodingSimple::ConvertTo(const GBuffer& text, const GEncoding*, GBuffer& out) const {
    Clear(out);
    const void* glyphFont = nullptr;
    uint64_t glyphChanges = 0;
    if (glyphEncoding) {
        if (glyphEncoding->HasFont()) glyphFont = glyphEncoding->GetFont().GetImplementation();
        if (const auto* simple = dynamic_cast<const GFEncodingSimple*>(glyphEncoding.Get()))
            glyphChanges = simple->changes;
    }
    if (!unicodeCache) unicodeCache = std::make_unique<UnicodeCache>();
    if (unicodeCache->glyphFont != glyphFont || unicodeCache->glyphChanges != glyphChanges) {
        ClearUnicodeCache();
        unicodeCache->glyphFont = glyphFont;
        unicodeCache->glyphChanges = glyphChanges;
    }
    UnicodeCache& cache = *unicodeCache;
    const int count = text.GetLength();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.GetData());
    // Two bytes a code, written in place; a code of other length regrows.
    out.SetLength(2 * count);
    char* write = out.GetWritableData();
    int at = 0;
    int32_t status = kConverted;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (!cache.state[b]) cache.state[b] = CodeToUnicode(GCharCode(b), cache.units[b]) ? 1 : 2;
        if (cache.state[b] == 2) status = kReplaced;
        const GBuffer& units = cache.units[b];
        if (units.GetLength() == 2) {
            write[at] = units.GetData()[0];
            write[at + 1] = units.GetData()[1];
            at += 2;
            continue;
        }
        out.SetLength(at);
        out.Append(units.GetData(), units.GetLength());
        at = out.GetLength();
        out.SetLength(at + 2 * (count - i - 1));
        write = out.GetWritableData();
    }
    out.SetLength(at);
    return status;
}

void GFEncodingSimple::ClearUnicodeCache() const {
    ++changes;
    if (!unicodeCache) return;
    std::memset(unicodeCache->state, 0, sizeof unicodeCache->state);
}

void GFEncodingSimple::UnicodeMapChanged() { ClearUnicodeCache(); }

GRef<GFEncoding> GFEncodingSimple::Clone() const { return GRef<GFEncoding>(new GFEncodingSimple(*this)); }

void GFEncodingSimple::Reset() {
    GFEncoding::Reset();
    differences.RemoveAll();
    glyphLookupMode = 2;
    baseEncodingName = GBuffer("WinAnsiEncoding");
    ResolveBaseEncoding();
    glyphEncoding = nullptr;
    ClearCaches();
}

void GFEncodingSimple::SetFont(const GFFont& font) {
    GFEncoding::SetFont(font);
    ResolveBaseEncoding();
    ClearCaches();
    if (glyphEncoding) glyphEncoding->SetFont(font);
}

void GFEncodingSimple::ClearFont() {
    GFEncoding::ClearFont();
    ResolveBaseEncoding();
    ClearCaches();
    if (glyphEncoding) glyphEncoding->ClearFont();
}

void GFEncodingSimple::SetBaseEncodingName(const GBuffer& name) {
    baseEncodingName = GBuffer(name.GetData(), name.GetLength());
    ResolveBaseEncoding();
    ClearCaches();
}

void GFEncodingSimple::ResolveBaseEncoding() {
    builtInGIDs.SetSize(0);
    baseEncoding = nullptr;
    const GBuffer& name = baseEncodingName;
    if (name == GBuffer("MacRomanEncoding"))
        baseEncoding.Reset(GMacRomanEncoding::Get());
    else if (name == GBuffer("MacExpertEncoding"))
        baseEncoding.Reset(GMacExpertEncoding::Get());
    else if (name == GBuffer("WinAnsiEncoding"))
        baseEncoding.Reset(GWinAnsiEncoding::Get());
    else if (name == GBuffer("StandardEncoding"))
        baseEncoding.Reset(GStandardEncoding::Get());
    else if (name == GBuffer("SymbolEncoding"))
        baseEncoding.Reset(GetSymbolEncoding());
    else if (name == GBuffer("ZapfDingbatsEncoding"))
        baseEncoding.Reset(GetZapfDingbatsEncoding());
    else if (name == kBuiltIn)
        BuildBuiltInEncoding();
}

void GFEncodingSimple::BuildBuiltInEncoding() {
    if (!HasFont()) return;
    const GFFont& font = GetFont();
    try {
        GArray<int32_t> table;
        if (!font.GetBuiltInEncoding(table)) return;
        builtInGIDs = table;
        GRef<GSimpleEncoding> built(new GSimpleEncoding("SimpleEncoding"));
        GBuffer name;
        GCharCode value;
        // Printable codes first: a glyph that a control code shows too maps
        // back to its printable code.
        for (int32_t step = 0; step < 256; ++step) {
            const int32_t code = (step + 32) % 256;
            if (code >= table.GetCount() || table[code] < 0) continue;
            const bool named = font.GetGlyphName(table[code], glyphLookupMode, name);
            if (!named) Clear(name);
            uint32_t unicode = 0;
            value.Clear();
            if (font.GetGlyphUnicodes(table[code], glyphLookupMode, unicode)) value.SetUnicode(unicode);
            if (named || value.GetLength() > 0)
                built->DefineCode(static_cast<uint8_t>(code), name, value, named);
        }
        baseEncoding = built;
    } catch (const GException&) {
        baseEncoding = nullptr;
    }
}

void GFEncodingSimple::SetDifference(uint8_t code, const GBuffer& name) {
    differences.Set(code, GBuffer(name.GetData(), name.GetLength()));
    ClearCaches();
}

void GFEncodingSimple::RemoveDifference(uint8_t code) {
    if (differences.Remove(code)) ClearCaches();
}

void GFEncodingSimple::ClearDifferences() {
    differences.RemoveAll();
    ClearCaches();
}

void GFEncodingSimple::ClearCaches() {
    ClearUnicodeCache();
    gidCache.fill(kGIDUnknown);
    gidToCode.RemoveAll();
    gidToCodeBuilt = false;
    glyphCache.fill(GFGlyph());
}

void GFEncodingSimple::SetGlyphEncoding(GRef<GFEncoding> encoding) {
    glyphEncoding = std::move(encoding);
    if (glyphEncoding) {
        if (HasFont())
            glyphEncoding->SetFont(GetFont());
        else
            glyphEncoding->ClearFont();
    }
    ClearCaches();
}

void GFEncodingSimple::SetGlyphLookupMode(int32_t mode) {
    if (mode == glyphLookupMode) return;
    glyphLookupMode = mode;
    ClearCaches();
}

bool GFEncodingSimple::CodeToGID(const GCharCode& code, int32_t& gid) const {
    if (glyphEncoding) return glyphEncoding->CodeToGID(code, gid);
    uint8_t byte = 0;
    if (!OneByte(code, byte) || !HasFont()) return false;
    const int32_t cached = gidCache[byte];
    if (cached != kGIDUnknown) {
        if (cached == kGIDNone) return false;
        gid = cached;
        return true;
    }
    int32_t found = kGIDNone;
    const bool mapped = LookUpGID(byte, found);
    gidCache[byte] = mapped ? found : kGIDNone;
    if (mapped) gid = found;
    return mapped;
}

bool GFEncodingSimple::LookUpGID(uint8_t byte, int32_t& gid) const {
    const GCharCode code(byte);
    const GFFont& font = GetFont();
    if (const GBuffer* name = differences.Find(byte)) {
        const int32_t index = font.GetGlyphIndexFromName(*name, glyphLookupMode);
        if (index < 0) return false;
        gid = index;
        return true;
    }
    if (baseEncodingName == kBuiltIn) {
        if (byte >= builtInGIDs.GetCount() || builtInGIDs[byte] < 0) return false;
        gid = builtInGIDs[byte];
        return true;
    }
    GBuffer name;
    if (!baseEncoding || !baseEncoding->GetGlyphName(code, name)) return false;
    const int32_t index = font.GetGlyphIndexFromName(name, glyphLookupMode);
    if (index < 0) return false;
    gid = index;
    return true;
}

bool GFEncodingSimple::GIDToCode(int32_t gid, GCharCode& code) const {
    if (glyphEncoding) return glyphEncoding->GIDToCode(gid, code);
    if (gid < 0 || !HasFont()) return false;
    if (!gidToCodeBuilt) {
        gidToCode.RemoveAll();
        for (int32_t c = 255; c >= 0; --c) {
            int32_t index = -1;
            if (CodeToGID(GCharCode(static_cast<uint8_t>(c)), index))
                gidToCode.Set(index, static_cast<uint8_t>(c));
        }
        gidToCodeBuilt = true;
    }
    const uint8_t* found = gidToCode.Find(gid);
    if (!found) return false;
    code = GCharCode(*found);
    return true;
}

bool GFEncodingSimple::AppendCodesForGID(int32_t gid, GArray<GCharCode>& codes) const {
    if (glyphEncoding) return glyphEncoding->AppendCodesForGID(gid, codes);
    if (HasFont() && gid >= 0) {
        for (int32_t c = 255; c >= 0; --c) {
            const GCharCode code(static_cast<uint8_t>(c));
            int32_t index = -1;
            if (CodeToGID(code, index) && index == gid) codes.Append(code);
        }
    }
    return codes.GetCount() > 0;
}

int32_t GFEncodingSimple::GetCodeStatus(const GCharCode& code) const {
    if (!HasFont()) return kCodeUndecided;
    int32_t gid = -1;
    if (!CodeToGID(code, gid)) return kCodeShowsNoGlyph;
    const GFFont& font = GetFont();
    const GFGlyph glyph = font.GetGlyph(gid);
    if (!glyph.IsLoaded()) return kCodeShowsNoGlyph;
    if (gid == 0) return kCodeShowsGlyph;
    // A glyph that failed to load may come back as the glyph of index 0.
    return glyph == font.GetGlyph(0) ? kCodeShowsNoGlyph : kCodeShowsGlyph;
}

void GFEncodingSimple::GetCodeSpaceRanges(GArray<GCharCodeRange>& ranges) const {
    ranges.SetSize(0);
    ranges.Append(GCharCodeRange(0, 0xFF, 1));
}

bool GFEncodingSimple::CodeToUnicodeOwn(const GCharCode& code, GBuffer& unicode) const {
    Clear(unicode);
    GBuffer name;
    const GEncoding* utf16 = GetUnicode();
    if (utf16 && CodeToGlyphName(code, name)) {
        GCharCode value;
        utf16->GetCharCode(name, value);
        if (value.GetLength() > 0) {
            value.GetHostBytes(unicode);
            return true;
        }
    }
    int32_t gid = -1;
    uint32_t value = 0;
    const GFFont* font = GlyphFont();
    if (font && CodeToGID(code, gid) && font->GetGlyphUnicodes(gid, glyphLookupMode, value)) {
        AppendCodePoint(value, unicode);
        return unicode.GetLength() > 0;
    }
    return false;
}

bool GFEncodingSimple::UnicodeToCodeOwn(uint16_t unit, GBuffer& bytes) const {
    const GUnicodeEncoding* utf16 = dynamic_cast<const GUnicodeEncoding*>(GetUnicode());
    if (!utf16) return false;
    GArray<GBuffer> names;
    utf16->GetGlyphNames(GCharCode(unit), names);
    GCharCode code;
    for (const GBuffer& name : names) {
        GlyphNameToCode(name, code);
        if (code.GetLength() > 0) {
            bytes.Assign(code.GetData(), code.GetLength());
            return true;
        }
    }
    return false;
}

bool GFEncodingSimple::CodeToGlyphNameOwn(const GCharCode& code, GBuffer& name) const {
    Clear(name);
    uint8_t byte = 0;
    if (!OneByte(code, byte)) return false;
    if (const GBuffer* difference = differences.Find(byte)) {
        name = *difference;
        return true;
    }
    return baseEncoding && baseEncoding->GetGlyphName(code, name);
}

void GFEncodingSimple::GlyphNameToCodeOwn(const GBuffer& name, GCharCode& code) const {
    code.Clear();
    bool found = false;
    differences.ForEach([&](const uint8_t& byte, const GBuffer& value) {
        if (value != name) return true;
        code = GCharCode(byte);
        found = true;
        return false;
    });
    if (found || !baseEncoding) return;
    baseEncoding->GetCharCode(name, code);
    uint8_t byte = 0;
    if (OneByte(code, byte) && differences.Contains(byte)) code.Clear();
}

int32_t GFEncodingSimple::ConvertFromSameKind(const GBuffer& text, const GFEncoding& source,
                                              GBuffer& out) const {
    Clear(out);
    GCharCode defaultCode;
    uint8_t defaultByte = 0;
    const bool hasDefault = GetDefaultCode(defaultCode) && OneByte(defaultCode, defaultByte);
    bool shared = false;
    GFFont sourceFont;
    if (HasFont() && source.CopyFont(sourceFont)) shared = sourceFont == GetFont();

    int32_t status = kConverted;
    GBuffer name;
    GCharCode target;
    GBuffer single;
    GBuffer converted;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.GetData());
    for (int i = 0; i < text.GetLength(); ++i) {
        const GCharCode code(bytes[i]);
        if (shared) {
            if (!source.CodeToGlyphNameOwn(code, name)) name = GBuffer(".notdef");
        } else {
            source.CodeToGlyphName(code, name);
        }
        target.Clear();
        if (name.GetLength() > 0) {
            if (shared)
                GlyphNameToCodeOwn(name, target);
            else
                GlyphNameToCode(name, target);
        }
        if (target.GetLength() == 1) {
            out += target;
            continue;
        }
        single.Assign(bytes + i, 1);
        if (ConvertGeneral(single, source, converted) == kConverted) {
            out += converted;
            continue;
        }
        if (!hasDefault) return kFailed;
        out += char(defaultByte);
        status = kReplaced;
    }
    return status;
}

bool GFEncodingSimple::GetDefaultCode(GCharCode& code) const {
    uint8_t byte = 0;
    if (!GlyphNameToByte(GBuffer("question"), byte) && !GlyphNameToByte(GBuffer(".notdef"), byte))
        return false;
    code = GCharCode(byte);
    return true;
}

bool GFEncodingSimple::GetGlyphForByte(uint8_t byte, GFGlyph& glyph) const {
    GFGlyph& cached = glyphCache[byte];
    if (cached.IsValid()) {
        glyph = cached;
        return glyph.IsLoaded();
    }
    const bool loaded = GetGlyph(GCharCode(byte), glyph);
    if (glyph.IsValid()) cached = glyph;
    return loaded;
}

GFGlyph GFEncodingSimple::GetGlyphForByte(uint8_t byte) const {
    GFGlyph& cached = glyphCache[byte];
    if (!cached.IsValid()) cached = GetGlyph(GCharCode(byte));
    return cached;
}

bool GFEncodingSimple::GetGlyphByName(const GBuffer& name, GFGlyph& glyph) const {
    GCharCode code;
    GlyphNameToCode(name, code);
    int32_t gid = -1;
    const GFFont* font = GlyphFont();
    if (!font || code.GetLength() == 0 || !CodeToGID(code, gid)) return false;
    glyph = font->GetGlyph(gid);
    return glyph.IsLoaded();
}

GFGlyph GFEncodingSimple::GetGlyphByName(const GBuffer& name) const {
    GFGlyph glyph;
    if (!GetGlyphByName(name, glyph)) throw GFException(GFMessage::kGlyphNotFound);
    return glyph;
}

bool GFEncodingSimple::GlyphNameToByte(const GBuffer& name, uint8_t& byte) const {
    GCharCode code;
    GlyphNameToCode(name, code);
    return OneByte(code, byte);
}

bool GFEncodingSimple::ByteToGlyphName(uint8_t byte, GBuffer& name) const {
    return CodeToGlyphName(GCharCode(byte), name);
}

const GFFont* GFEncodingSimple::GlyphFont() const {
    const GFEncoding* at = this;
    for (int32_t depth = 0; depth < 64; ++depth) {
        const GFEncodingSimple* simple = dynamic_cast<const GFEncodingSimple*>(at);
        if (!simple || !simple->glyphEncoding) break;
        at = simple->glyphEncoding.Get();
    }
    return at->HasFont() ? &at->GetFont() : nullptr;
}

const GFEncodingSimple* GFEncodingSimple::InnermostGlyphEncoding() const {
    const GFEncodingSimple* at = this;
    // A chain that came back to where it was would never end.
    for (int32_t depth = 0; depth < 64; ++depth) {
        const GFEncodingSimple* next = dynamic_cast<const GFEncodingSimple*>(at->glyphEncoding.Get());
        if (!next) break;
        at = next;
    }
    return at;
}

bool GFEncodingSimple::GetDifferenceGlyphName(uint8_t byte, GBuffer& name) const {
    Clear(name);
    const GFEncodingSimple* inner = InnermostGlyphEncoding();
    if (const GBuffer* difference = inner->differences.Find(byte)) {
        name = *difference;
        return true;
    }
    if (inner->baseEncodingName == kBuiltIn || !inner->baseEncoding) return false;
    return inner->baseEncoding->GetGlyphName(GCharCode(byte), name);
}

void GFEncodingSimple::SetSymbolEncoding(GSimpleEncoding* encoding) { gSymbol.Set(encoding); }

GSimpleEncoding* GFEncodingSimple::GetSymbolEncoding() { return gSymbol.Get(); }

void GFEncodingSimple::SetZapfDingbatsEncoding(GSimpleEncoding* encoding) { gZapfDingbats.Set(encoding); }

GSimpleEncoding* GFEncodingSimple::GetZapfDingbatsEncoding() { return gZapfDingbats.Get(); }

void GFEncodingSimple::CreateMacRomanEncodingTT() {
    GRef<GSimpleEncoding> made(new GSimpleEncoding("MacRomanEncodingTT"));
    made->DefineCode(219, GBuffer("Euro"), uint16_t(0x20AC));
    GBuffer names[256];
    // The rows are sorted by name with the second "space" last, so "space"
    // finds 32.
    for (const GLatinCharacter& row : GLatinCharacterTable) {
        if (row.macRoman == 0 || row.macRoman == 219 || std::strcmp(row.name, "currency") == 0) continue;
        names[row.macRoman] = GBuffer(row.name);
        made->DefineCode(row.macRoman, names[row.macRoman]);
    }
    const GEncoding* unicode = GetUnicode();
    GCharCode value;
    for (int32_t code = 1; code < 256; ++code) {
        if (code == 219) continue;
        if (code < 32 || code == 127) {
            made->DefineCode(static_cast<uint8_t>(code), static_cast<uint16_t>(code));
        } else if (names[code].GetLength() > 0 && unicode) {
            unicode->GetCharCode(names[code], value);
            if (value.GetLength() > 0) made->DefineCode(static_cast<uint8_t>(code), value);
        }
    }
    gMacRomanTT.Set(made.Get());
}

void GFEncodingSimple::ReleaseMacRomanEncodingTT() { gMacRomanTT.Set(nullptr); }

GSimpleEncoding* GFEncodingSimple::GetMacRomanEncodingTT() { return gMacRomanTT.Get(); }
