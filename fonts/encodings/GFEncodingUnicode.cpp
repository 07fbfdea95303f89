#include "fonts/encodings/GFEncodingUnicode.h"

#include <cstring>

#include "base/io/GUnicodeEncoding.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFontTrueType.h"

namespace {

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

const GUnicodeEncoding* Unicode() { return dynamic_cast<const GUnicodeEncoding*>(GEncoding::GetUnicode()); }

}  // namespace

GFEncodingUnicode::GFEncodingUnicode(int32_t mode) : writingMode(mode) {}

GFEncodingUnicode::GFEncodingUnicode(const GFEncodingUnicode& other)
    : GFEncoding(other), cidMap(other.cidMap), writingMode(other.writingMode) {}

GFEncodingUnicode& GFEncodingUnicode::operator=(const GFEncodingUnicode& other) {
    if (this != &other) {
        GFEncoding::operator=(other);
        cidMap = other.cidMap;
        writingMode = other.writingMode;
    }
    return *this;
}

GFEncodingUnicode::~GFEncodingUnicode() = default;

const GBuffer& GFEncodingUnicode::GetClassName() {
    static const GBuffer name("GFEncodingUnicode");
    return name;
}

int32_t GFEncodingUnicode::ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const {
    const GEncoding* unicode = GetUnicode();
    if (!unicode) {
        Clear(out);
        return kFailed;
    }
    return unicode->ConvertFrom(text, source, out);
}

int32_t GFEncodingUnicode::ConvertTo(const GBuffer& text, const GEncoding*, GBuffer& out) const {
    out = GBuffer(text.GetData(), text.GetLength());
    return kConverted;
}

int32_t GFEncodingUnicode::ConvertFromSameKind(const GBuffer& text, const GFEncoding&, GBuffer& out) const {
    out = GBuffer(text.GetData(), text.GetLength());
    return kConverted;
}

bool GFEncodingUnicode::SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const {
    codes.SetSize(0);
    GBuffer composed(text.GetData(), text.GetLength());
    GUnicodeEncoding::Normalize(composed);
    const int n = composed.GetLength() / 2;
    codes.Reserve(n);
    for (int i = 0; i < n; ++i) {
        uint16_t unit;
        std::memcpy(&unit, composed.GetData() + 2 * i, 2);
        codes.Append(GCharCode(unit));
    }
    return true;
}

const GBuffer& GFEncodingUnicode::GetName() const { return GetClassName(); }

bool GFEncodingUnicode::IsNamed(const GBuffer& name) const {
    return name == GetClassName() || GFEncoding::IsNamed(name);
}

void GFEncodingUnicode::PrepareKeptText(GBuffer& text) const { GUnicodeEncoding::Normalize(text); }

int32_t GFEncodingUnicode::TextLength(const void* text) const {
    const GEncoding* unicode = GetUnicode();
    return unicode ? unicode->TextLength(text) : GFEncoding::TextLength(text);
}

GRef<GFEncoding> GFEncodingUnicode::Clone() const { return GRef<GFEncoding>(new GFEncodingUnicode(*this)); }

void GFEncodingUnicode::AppendCodeBytes(const GCharCode& code, GBuffer& bytes) const {
    GBuffer units;
    code.GetHostBytes(units);
    bytes += units;
}

int32_t GFEncodingUnicode::VerticalForm(int32_t gid) const {
    if (writingMode != 1) return gid;
    const auto* trueType = dynamic_cast<const GFFontTrueTypeImp*>(GetFont().GetImplementation());
    if (!trueType || !trueType->HasSubstitutions(1)) return gid;
    int32_t substitute = 0;
    return trueType->GetSubstitutionMap(1).Find(gid, substitute) ? substitute : gid;
}

bool GFEncodingUnicode::CodeToGID(const GCharCode& code, int32_t& gid) const {
    if (!HasFont()) return false;
    const GFFont& font = GetFont();
    int32_t cid = -1;
    if (!cidMap.IsEmpty() && cidMap.GetCID(code, cid)) {
        const int32_t found = VerticalForm(cid);
        if (found < 0 || found >= font.GetGlyphCount()) return false;
        gid = found;
        return true;
    }
    int32_t found = -1;
    if (code.GetLength() != 2 || !font.GetGlyphIndexFromUnicode(code.GetUInt16(), 2, found)) return false;
    gid = VerticalForm(found);
    return true;
}

bool GFEncodingUnicode::GIDToCode(int32_t gid, GCharCode& code) const {
    if (!HasFont()) return false;
    GCharCode candidate;
    if (cidMap.IsEmpty() || !cidMap.GetCode(gid, candidate)) {
        uint32_t value = 0;
        if (!GetFont().GetGlyphUnicodes(gid, 2, value) || value > 0xFFFF) return false;
        candidate = GCharCode(static_cast<uint16_t>(value));
    }
    int32_t back = -1;
    if (!CodeToGID(candidate, back) || back != gid) return false;
    code = candidate;
    return true;
}

int32_t GFEncodingUnicode::GetCodeStatus(const GCharCode& code) const {
    if (!HasFont()) return kCodeUndecided;
    int32_t gid = -1;
    if (!CodeToGID(code, gid)) return kCodeShowsNoGlyph;
    if (gid == 0) return kCodeShowsGlyph;
    const GFFont& font = GetFont();
    return font.GetGlyph(gid) == font.GetGlyph(0) ? kCodeShowsNoGlyph : kCodeShowsGlyph;
}

void GFEncodingUnicode::GetCodeSpaceRanges(GArray<GCharCodeRange>& ranges) const {
    ranges.SetSize(0);
    ranges.Append(GCharCodeRange(0x0000, 0xFFFF, 2));
}

bool GFEncodingUnicode::CodeToUnicodeOwn(const GCharCode& code, GBuffer& unicode) const {
    code.GetHostBytes(unicode);
    return true;
}

bool GFEncodingUnicode::UnicodeToCodeOwn(uint16_t unit, GBuffer& bytes) const {
    Clear(bytes);
    bytes.AppendUInt16(unit);
    return true;
}

bool GFEncodingUnicode::CodeToGlyphNameOwn(const GCharCode& code, GBuffer& name) const {
    Clear(name);
    const GUnicodeEncoding* unicode = Unicode();
    if (!unicode) return false;
    GArray<GBuffer> names;
    unicode->GetGlyphNames(code, names);
    if (names.GetCount() == 0) return false;
    if (HasFont()) {
        for (const GBuffer& candidate : names) {
            if (candidate.GetLength() > 0 && GetFont().HasGlyphName(candidate)) {
                name = candidate;
                return true;
            }
        }
    }
    name = names[0];
    return name.GetLength() > 0;
}

void GFEncodingUnicode::GlyphNameToCodeOwn(const GBuffer& name, GCharCode& code) const {
    code.Clear();
    if (const GEncoding* unicode = GetUnicode()) unicode->GetCharCode(name, code);
}

bool GFEncodingUnicode::GetDefaultCode(GCharCode& code) const {
    code = GCharCode(static_cast<uint16_t>('?'));
    return true;
}

bool GFEncodingUnicode::GetCIDMap(GFCMapCID& out) const {
    if (cidMap.IsEmpty()) return false;
    out = cidMap;
    return true;
}
