#include "base/io/GStandardEncoding.h"

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/io/GEncodingSlot.h"
#include "base/io/GEncodingTables.h"

namespace {

GEncodingSlot<GStandardEncoding> gSlot;

}  // namespace

GStandardEncoding::GStandardEncoding() : GSimpleEncoding("StandardEncoding") {
    const GEncoding* unicode = GetUnicode();
    GCharCode value;
    for (const GLatinCharacter& row : GLatinCharacterTable) {
        if (row.standard == 0) continue;
        GBuffer name(row.name);
        value.Clear();
        if (unicode) unicode->GetCharCode(name, value);
        DefineCode(row.standard, name, value, false);
    }
}

GStandardEncoding::~GStandardEncoding() = default;

GStandardEncoding* GStandardEncoding::Get() { return gSlot.Get(); }

void GStandardEncoding::SetShared(GStandardEncoding* encoding) { gSlot.Set(encoding); }

void GStandardEncoding::Arm() {
    gSlot.Arm([]() -> GStandardEncoding* { return new GStandardEncoding(); });
}
