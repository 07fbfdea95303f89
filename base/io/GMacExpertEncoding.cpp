#include "base/io/GMacExpertEncoding.h"

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/io/GEncodingSlot.h"
#include "base/io/GEncodingTables.h"

namespace {

GEncodingSlot<GMacExpertEncoding> gSlot;

}  // namespace

GMacExpertEncoding::GMacExpertEncoding() : GSimpleEncoding("MacExpertEncoding") {
    // The values are those the glyph list gives the names (small capitals and
    // old-style figures sit in the corporate-use area).
    const GEncoding* unicode = GetUnicode();
    GCharCode value;
    for (const GEncodingTables::GExpertCode& entry : GEncodingTables::kMacExpertCodes) {
        GBuffer name(entry.name);
        value.Clear();
        if (unicode) unicode->GetCharCode(name, value);
        DefineCode(entry.code, name, value, false);
    }
}

GMacExpertEncoding::~GMacExpertEncoding() = default;

GMacExpertEncoding* GMacExpertEncoding::Get() { return gSlot.Get(); }

void GMacExpertEncoding::Set(GMacExpertEncoding* encoding) { gSlot.Set(encoding); }

void GMacExpertEncoding::Arm() {
    gSlot.Arm([]() -> GMacExpertEncoding* { return new GMacExpertEncoding(); });
}
