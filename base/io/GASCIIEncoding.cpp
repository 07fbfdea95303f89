#include "base/io/GASCIIEncoding.h"

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/io/GSingleByteCodes.h"

namespace {

bool IsText(uint8_t b) { return b >= 7 && b <= 127; }

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

}  // namespace

GASCIIEncoding::GASCIIEncoding() = default;
GASCIIEncoding::~GASCIIEncoding() = default;

bool GASCIIEncoding::IsValid(const GBuffer& text) const {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.GetData());
    for (int i = 0; i < text.GetLength(); ++i)
        if (!IsText(p[i])) return false;
    return true;
}

int32_t GASCIIEncoding::ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const {
    if (!source) {
        Clear(out);
        return kFailed;
    }
    return source->ToASCII(text, this, out);
}

int32_t GASCIIEncoding::ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const {
    return GSingleByteCodes::ToUnicode(text, out, [](GBuffer& units, uint8_t b) {
        if (!IsText(b)) return false;
        units.AppendUInt16(b);
        return true;
    });
}

bool GASCIIEncoding::SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const {
    GSingleByteCodes::Split(text, codes);
    return true;
}

bool GASCIIEncoding::GetGlyphName(const GCharCode& code, GBuffer& name) const {
    Clear(name);
    const GEncoding* unicode = GetUnicode();
    if (code.GetLength() != 1 || !unicode) return false;
    uint8_t b = code.GetSingleByte();
    GCharCode unit;
    unit.SetUInt16(IsText(b) ? b : GetReplacementChar());
    return unicode->GetGlyphName(unit, name);
}

void GASCIIEncoding::GetCharCode(const GBuffer& name, GCharCode& code) const {
    code.Clear();
    GBuffer units;
    if (!GetUnicodeOfGlyphName(name, units)) return;
    GBuffer bytes;
    if (GetUnicode()->ToASCII(units, this, bytes) == kConverted && bytes.GetLength() == 1)
        code.SetByte(uint8_t(bytes.GetData()[0]));
}

const GBuffer& GASCIIEncoding::GetName() const {
    static const GBuffer name("ASCIIEncoding");
    return name;
}
