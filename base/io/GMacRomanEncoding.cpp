#include "base/io/GMacRomanEncoding.h"

#include <atomic>

#include "base/core/GBuffer.h"
#include "base/io/GEncodingTables.h"

namespace {

struct Slot {
    std::atomic<GMacRomanEncoding*> encoding{nullptr};
    ~Slot() { GMacRomanEncoding::Set(nullptr); }
} gSlot;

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

GMacRomanEncoding* GMacRomanEncoding::Get() { return gSlot.encoding.load(std::memory_order_acquire); }

void GMacRomanEncoding::Set(GMacRomanEncoding* encoding) {
    if (encoding) encoding->AddRef();
    GMacRomanEncoding* old = gSlot.encoding.exchange(encoding, std::memory_order_acq_rel);
    if (old) old->Release();
}
