#include "base/io/GWinAnsiEncoding.h"

#include "base/core/GBuffer.h"
#include "base/io/GEncodingSlot.h"
#include "base/io/GEncodingTables.h"

namespace {

GEncodingSlot<GWinAnsiEncoding> gSlot;

}  // namespace

GWinAnsiEncoding::GWinAnsiEncoding() : GSimpleEncoding("WinAnsiEncoding") {
    // 0x95 first, so that "bullet" and U+2022 find it rather than one of the
    // undefined codes that also show a bullet.
    const GBuffer bullet("bullet");
    DefineCode(0x95, bullet, uint16_t(0x2022));
    for (const GLatinCharacter& row : GLatinCharacterTable)
        if (row.winAnsi != 0) DefineCode(row.winAnsi, GBuffer(row.name));
    for (int code = 0x21; code <= 0xFF; ++code)
        if (!IsCodeDefined(uint8_t(code))) DefineCode(uint8_t(code), bullet);
    for (int code = 0; code < 256; ++code)
        if (GEncodingTables::kWinAnsiUnicode[code] != 0)
            DefineCode(uint8_t(code), GEncodingTables::kWinAnsiUnicode[code]);
}

GWinAnsiEncoding::~GWinAnsiEncoding() = default;

GWinAnsiEncoding* GWinAnsiEncoding::Get() { return gSlot.Get(); }

void GWinAnsiEncoding::SetShared(GWinAnsiEncoding* encoding) { gSlot.Set(encoding); }
