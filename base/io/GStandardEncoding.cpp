#include "base/io/GStandardEncoding.h"

#include <atomic>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/io/GEncodingTables.h"

namespace {

struct Slot {
    std::atomic<GStandardEncoding*> encoding{nullptr};
    ~Slot() { GStandardEncoding::SetShared(nullptr); }
} gSlot;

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

GStandardEncoding* GStandardEncoding::Get() { return gSlot.encoding.load(std::memory_order_acquire); }

void GStandardEncoding::SetShared(GStandardEncoding* encoding) {
    if (encoding) encoding->AddRef();
    GStandardEncoding* old = gSlot.encoding.exchange(encoding, std::memory_order_acq_rel);
    if (old) old->Release();
}
