#include "base/io/GSimpleEncoding.h"

#include <cstring>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GHashMap.h"
#include "base/io/GSingleByteCodes.h"

struct GSimpleEncoding::Imp {
    GBuffer name;
    GBuffer glyphNames[256];
    uint8_t defined[256] = {};
    GHashMap<GBuffer, uint8_t> nameToCode{256};
    // Host-order UTF-16 of each code; empty when the code has none.
    GBuffer unicodes[256];
    // Big-endian UTF-16 value to code.
    GHashMap<GCharCode, uint8_t> unicodeToCode{256};
};

namespace {

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

// An owned copy: the name may borrow memory that does not outlive the call.
GBuffer OwnedCopy(const GBuffer& b) { return GBuffer(b.GetData(), b.GetLength()); }

}  // namespace

GSimpleEncoding::GSimpleEncoding(const char* name) : imp(std::make_unique<Imp>()) {
    imp->name = GBuffer(name);
}

GSimpleEncoding::~GSimpleEncoding() = default;

int32_t GSimpleEncoding::ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const {
    return GSingleByteCodes::ToUnicode(text, out, [this](GBuffer& units, uint8_t b) {
        const GBuffer& value = imp->unicodes[b];
        if (value.GetLength() == 0) return false;
        units += value;
        return true;
    });
}

int32_t GSimpleEncoding::FromUnicode(const GBuffer& unicode, GBuffer& out) const {
    Clear(out);
    int units = unicode.GetLength() / 2;
    if (units == 0) return kConverted;
    out.Reserve(units);
    int32_t status = kConverted;
    GCharCode key;
    for (int i = 0; i < units; ++i) {
        uint16_t u;
        std::memcpy(&u, unicode.GetData() + 2 * i, 2);
        key.SetUInt16(u);
        const uint8_t* code = imp->unicodeToCode.Find(key);
        if (code) {
            out += char(*code);
        } else {
            out += char(GetReplacementChar());
            status = kReplaced;
        }
    }
    return status;
}

bool GSimpleEncoding::SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const {
    GSingleByteCodes::Split(text, codes);
    return true;
}

bool GSimpleEncoding::GetGlyphName(const GCharCode& code, GBuffer& name) const {
    Clear(name);
    if (code.GetLength() != 1) return false;
    uint8_t c = code.GetSingleByte();
    if (!imp->defined[c]) return false;
    name = imp->glyphNames[c];
    return true;
}

void GSimpleEncoding::GetCharCode(const GBuffer& name, GCharCode& code) const {
    const uint8_t* found = imp->nameToCode.Find(name);
    if (found)
        code.SetByte(*found);
    else
        code.Clear();
}

const GBuffer& GSimpleEncoding::GetName() const { return imp->name; }

void GSimpleEncoding::DefineCode(uint8_t code, const GBuffer& glyphName, const GCharCode& unicode,
                                 bool force) {
    if (force || glyphName.GetLength() > 0) {
        imp->glyphNames[code] = OwnedCopy(glyphName);
        imp->defined[code] = 1;
        if (!imp->nameToCode.Contains(glyphName)) imp->nameToCode.Set(imp->glyphNames[code], code);
    }
    if (unicode.GetLength() > 0) {
        unicode.GetHostBytes(imp->unicodes[code]);
        if (!imp->unicodeToCode.Contains(unicode)) imp->unicodeToCode.Set(unicode, code);
    }
}

void GSimpleEncoding::DefineCode(uint8_t code, const GBuffer& glyphName, uint16_t unicode) {
    DefineCode(code, glyphName, GCharCode(unicode), false);
}

void GSimpleEncoding::DefineCode(uint8_t code, const GBuffer& glyphName) {
    DefineCode(code, glyphName, GCharCode(), false);
}

void GSimpleEncoding::DefineCode(uint8_t code, const GCharCode& unicode) {
    DefineCode(code, GBuffer::kEmpty, unicode, false);
}

void GSimpleEncoding::DefineCode(uint8_t code, uint16_t unicode) {
    DefineCode(code, GBuffer::kEmpty, GCharCode(unicode), false);
}

bool GSimpleEncoding::IsCodeDefined(uint8_t code) const {
    return imp->defined[code] || imp->unicodes[code].GetLength() > 0;
}
