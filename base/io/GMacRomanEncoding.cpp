#include "base/io/GMacRomanEncoding.h"

#include "base/core/GBuffer.h"
#include "base/io/GEncodingSlot.h"
#include "base/io/GEncodingTables.h"

namespace {

GEncodingSlot<GMacRomanEncoding> gSlot;

}  // namespace

GMacRomanEncoding::GMacRomanEncoding() : GSimpleEncoding("MacRomanEncoding") {
    // Names first (0xCA gets "space" from the last row, so "space" still
    // finds 0x20), then the values.
    for (const GLatinCharacter& row : GLatinCharacterTable)
        if (row.macRoman != 0) DefineCode(row.macRoman, GBuffer(row.name));
    for (int code = 0; code < 256; ++code)
        if (GEncodingTables::kMacRomanUnicode[code] != 0)
            DefineCode(uint8_t(code), GEncodingTables::kMacRomanUnicode[code]);
}

GMacRomanEncoding::~GMacRomanEncoding() = default;

GMacRomanEncoding* GMacRomanEncoding::Get() { return gSlot.Get(); }

void GMacRomanEncoding::Set(GMacRomanEncoding* encoding) { gSlot.Set(encoding); }
