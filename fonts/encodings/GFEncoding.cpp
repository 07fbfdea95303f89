#include "fonts/encodings/GFEncoding.h"

#include <cstring>

#include "base/io/GUnicodeEncoding.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"

namespace {

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

uint16_t UnitAt(const GBuffer& units, int index) {
    uint16_t u;
    std::memcpy(&u, units.GetData() + 2 * index, 2);
    return u;
}

const GUnicodeEncoding* Unicode() { return dynamic_cast<const GUnicodeEncoding*>(GEncoding::GetUnicode()); }

bool IsWhiteSpaceUnit(uint16_t u) {
    // The set is small and fixed: a table of 65,536 bits would only cost
    // memory, the comparisons are as fast.
    return (u >= 0x0009 && u <= 0x000D) || u == 0x0020 || u == 0x00A0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200B) || u == 0x202F || u == 0x3000;
}

}  // namespace

GFEncoding::GFEncoding() = default;

GFEncoding::GFEncoding(const GFEncoding& other)
    : GEncoding(), font(other.font), unicodeMap(other.unicodeMap), unicodeMapState(other.unicodeMapState) {}

GFEncoding& GFEncoding::operator=(const GFEncoding& other) {
    if (this != &other) {
        font = other.font;
        unicodeMap = other.unicodeMap;
        unicodeMapState = other.unicodeMapState;
    }
    return *this;
}

GFEncoding::~GFEncoding() = default;

bool GFEncoding::IsValid(const GBuffer& text) const {
    const GEncoding* unicode = GetUnicode();
    if (!unicode) return false;
    GBuffer units;
    return unicode->ConvertFrom(text, this, units) == kConverted;
}

int32_t GFEncoding::ConvertTo(const GBuffer& text, const GEncoding*, GBuffer& out) const {
    Clear(out);
    GArray<GCharCode> codes;
    if (!SplitCharCodes(text, codes)) return kFailed;
    int32_t status = kConverted;
    GBuffer value;
    for (const GCharCode& code : codes) {
        if (!CodeToUnicode(code, value)) status = kReplaced;
        out += value;
    }
    return status;
}

int32_t GFEncoding::AppendUnicodeUnits(const GBuffer& units, GBuffer& out) const {
    GBuffer composed(units.GetData(), units.GetLength());
    GUnicodeEncoding::Normalize(composed);
    int32_t status = kConverted;
    GBuffer bytes;
    const int count = composed.GetLength() / 2;
    for (int i = 0; i < count; ++i) {
        if (!UnicodeToBytes(UnitAt(composed, i), bytes)) status = kReplaced;
        out += bytes;
    }
    return status;
}

int32_t GFEncoding::ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const {
    Clear(out);
    if (!source) return kFailed;
    if (source == this) {
        out = GBuffer(text.GetData(), text.GetLength());
        return kConverted;
    }
    const GFEncoding* fontSource = dynamic_cast<const GFEncoding*>(source);
    if (fontSource && fontSource->GetName() == GetName()) return ConvertFromSameKind(text, *fontSource, out);
    return ConvertGeneral(text, *source, out);
}

int32_t GFEncoding::ConvertGeneral(const GBuffer& text, const GEncoding& source, GBuffer& out) const {
    Clear(out);
    const GFEncoding* fontSource = dynamic_cast<const GFEncoding*>(&source);
    if (fontSource && source.IsNamed(GBuffer("GFEncoding")) && HasFont() && fontSource->HasFont() &&
        font == fontSource->font)
        return ConvertGlyphByGlyph(text, *fontSource, out);

    const GEncoding* unicode = GetUnicode();
    if (!unicode) return kFailed;
    GBuffer units;
    const int32_t first = unicode->ConvertFrom(text, &source, units);
    if ((first & kFailed) || !(first & (kConverted | kReplaced))) return first;
    const int32_t second = AppendUnicodeUnits(units, out);
    return (first == kConverted && second == kConverted) ? kConverted : kReplaced;
}

int32_t GFEncoding::ConvertGlyphByGlyph(const GBuffer& text, const GFEncoding& source, GBuffer& out) const {
    GArray<GCharCode> codes;
    if (!source.SplitCharCodes(text, codes)) return kFailed;
    int32_t status = kConverted;
    GCharCode target;
    GBuffer value;
    auto appendDefault = [&] {
        if (GetDefaultCode(target)) AppendCodeBytes(target, out);
        status = kReplaced;
    };
    for (const GCharCode& code : codes) {
        int32_t gid = -1;
        const bool hasGlyph = source.CodeToGID(code, gid);
        const bool hasValue = source.CodeToUnicode(code, value);
        if (hasGlyph) {
            if (GIDToCode(gid, target)) {
                AppendCodeBytes(target, out);
                continue;
            }
            // The glyph may still be reachable through its Unicode value.
            if (hasValue) {
                GUnicodeEncoding::Normalize(value);
                int32_t other = -1;
                if (value.GetLength() == 2 && UnicodeToCode(UnitAt(value, 0), target) &&
                    CodeToGID(target, other) && other == gid) {
                    AppendCodeBytes(target, out);
                    continue;
                }
            }
            appendDefault();
        } else if (hasValue) {
            if (AppendUnicodeUnits(value, out) != kConverted) status = kReplaced;
        } else if (GIDToCode(0, target)) {
            AppendCodeBytes(target, out);
        } else {
            appendDefault();
        }
    }
    return status;
}

bool GFEncoding::GetGlyphName(const GCharCode& code, GBuffer& name) const {
    if (CodeToGlyphNameOwn(code, name)) return true;
    Clear(name);
    GBuffer value;
    const GUnicodeEncoding* unicode = Unicode();
    if (!unicode || !UseUnicodeMap() || !unicodeMap.Lookup(code, value) || value.GetLength() != 2)
        return false;
    GArray<GBuffer> names;
    unicode->GetGlyphNames(GCharCode(UnitAt(value, 0)), names);
    if (HasFont()) {
        for (const GBuffer& candidate : names) {
            if (candidate.GetLength() > 0 && font.HasGlyphName(candidate)) {
                name = candidate;
                return true;
            }
        }
    }
    if (names.GetCount() == 0 || names[0].GetLength() == 0) return false;
    name = names[0];
    return true;
}

void GFEncoding::GetCharCode(const GBuffer& name, GCharCode& code) const {
    GlyphNameToCodeOwn(name, code);
    if (code.GetLength() > 0) return;
    code.Clear();
    const GEncoding* unicode = GetUnicode();
    if (!unicode || !UseUnicodeMap()) return;
    GCharCode value;
    unicode->GetCharCode(name, value);
    if (value.GetLength() != 2) return;
    GBuffer bytes;
    if (!unicodeMap.ReverseLookup(value.GetUInt16(), bytes)) return;
    AdjustCodeBytes(bytes);
    GArray<GCharCode> codes;
    if (SplitCharCodes(bytes, codes) && codes.GetCount() == 1) code = codes[0];
}

bool GFEncoding::IsNamed(const GBuffer& name) const {
    return name == GBuffer("GFEncoding") || GEncoding::IsNamed(name);
}

void GFEncoding::Reset() {
    ClearFont();
    unicodeMap = GFCMapUnicode();
    unicodeMapState = MapUse::kNotUsed;
}

void GFEncoding::SetFont(const GFFont& newFont) { font = newFont; }

void GFEncoding::ClearFont() { font = GFFont(); }

bool GFEncoding::BytesToCode(const GBuffer& bytes, GCharCode& code) const {
    GArray<GCharCode> codes;
    if (!SplitCharCodes(bytes, codes) || codes.GetCount() != 1) return false;
    code = codes[0];
    return true;
}

void GFEncoding::AppendCodeBytes(const GCharCode& code, GBuffer& bytes) const { bytes += code; }

bool GFEncoding::GetGlyph(const GCharCode& code, GFGlyph& glyph) const {
    if (!HasFont()) return false;
    int32_t gid = -1;
    if (!CodeToGID(code, gid)) gid = 0;
    glyph = font.GetGlyph(gid);
    return glyph.IsLoaded();
}

GFGlyph GFEncoding::GetGlyph(const GCharCode& code) const {
    GFGlyph glyph;
    GetGlyph(code, glyph);
    if (!glyph.IsValid()) throw GFException(GFMessage::kGlyphNotFound);
    return glyph;
}

bool GFEncoding::AppendCodesForGID(int32_t gid, GArray<GCharCode>& codes) const {
    GCharCode code;
    if (!GIDToCode(gid, code)) return false;
    codes.Append(code);
    return true;
}

int32_t GFEncoding::GetCodeStatus(const GCharCode&) const { return kCodeUndecided; }

int32_t GFEncoding::GetWritingMode() const { return 0; }

uint16_t GFEncoding::GetReplacementUnit() const { return 63; }

void GFEncoding::AdjustCodeBytes(GBuffer&) const {}

const GFFont& GFEncoding::GetFont() const {
    if (!HasFont()) throw GFException(GFMessage::kFontNotFound);
    return font;
}

bool GFEncoding::CopyFont(GFFont& out) const {
    if (!HasFont()) return false;
    out = font;
    return true;
}

bool GFEncoding::GetUnicodeMap(GFCMapUnicode& out) const {
    if (!HasUnicodeMap()) return false;
    out = unicodeMap;
    return true;
}

void GFEncoding::SetUnicodeMap(const GFCMapUnicode& map) {
    unicodeMap = map;
    unicodeMapState = MapUse::kUndecided;
}

void GFEncoding::DropUnicodeMap() {
    unicodeMap = GFCMapUnicode();
    unicodeMapState = MapUse::kNotUsed;
}

void GFEncoding::ResetUnicodeMapDecision() { unicodeMapState = MapUse::kUndecided; }

bool GFEncoding::UseUnicodeMap() const {
    if (unicodeMapState == MapUse::kUndecided) {
        unicodeMapState = MapUse::kNotUsed;
        if (HasUnicodeMap()) {
            GArray<GCharCodeRange> mapRanges;
            GArray<GCharCodeRange> ownRanges;
            unicodeMap.GetCodeSpaceRanges(mapRanges);
            GetCodeSpaceRanges(ownRanges);
            bool all = true;
            for (const GCharCodeRange& range : mapRanges) {
                bool found = false;
                for (const GCharCodeRange& own : ownRanges) {
                    if (own == range) {
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    all = false;
                    break;
                }
            }
            if (all) unicodeMapState = MapUse::kUsed;
        }
    }
    return unicodeMapState == MapUse::kUsed;
}

bool GFEncoding::CodeToUnicode(const GCharCode& code, GBuffer& unicode) const {
    if (UseUnicodeMap() && unicodeMap.Lookup(code, unicode)) return true;
    if (CodeToUnicodeOwn(code, unicode)) return true;
    Clear(unicode);
    unicode.AppendUInt16(GetReplacementUnit());
    return false;
}

bool GFEncoding::UnicodeToBytes(uint16_t unit, GBuffer& bytes) const {
    Clear(bytes);
    if (UseUnicodeMap() && unicodeMap.ReverseLookup(unit, bytes)) {
        AdjustCodeBytes(bytes);
        return true;
    }
    Clear(bytes);
    if (UnicodeToCodeOwn(unit, bytes)) return true;
    Clear(bytes);
    GCharCode code;
    if (GetDefaultCode(code)) AppendCodeBytes(code, bytes);
    return false;
}

bool GFEncoding::UnicodeToCode(uint16_t unit, GCharCode& code) const {
    GBuffer bytes;
    return UnicodeToBytes(unit, bytes) && BytesToCode(bytes, code);
}

void GFEncoding::CodesToBytes(const GArray<GCharCode>& codes, GBuffer& bytes) const {
    for (const GCharCode& code : codes) AppendCodeBytes(code, bytes);
}

bool GFEncoding::GetDefaultCodeBytes(GBuffer& bytes) const {
    GCharCode code;
    if (!GetDefaultCode(code)) return false;
    Clear(bytes);
    AppendCodeBytes(code, bytes);
    return true;
}

bool GFEncoding::IsWhiteSpace(const GCharCode& code) const {
    GBuffer bytes;
    AppendCodeBytes(code, bytes);
    GBuffer units;
    return ConvertTo(bytes, GetUnicode(), units) == kConverted && units.GetLength() == 2 &&
           IsWhiteSpaceUnit(UnitAt(units, 0));
}

GPair<double, double> GFEncoding::GetAdvance(const GCharCode& code) const {
    GFGlyph glyph;
    if (!GetGlyph(code, glyph)) return {0, 0};
    if (GetWritingMode() != 0) return {0, glyph.GetVerticalAdvance()};
    return {glyph.GetWidth(), 0};
}
