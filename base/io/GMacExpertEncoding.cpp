#include "base/io/GMacExpertEncoding.h"

#include <atomic>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/io/GEncodingTables.h"

namespace {

struct Slot {
    std::atomic<GMacExpertEncoding*> encoding{nullptr};
    ~Slot() { GMacExpertEncoding::Set(nullptr); }
} gSlot;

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

GMacExpertEncoding* GMacExpertEncoding::Get() { return gSlot.encoding.load(std::memory_order_acquire); }

void GMacExpertEncoding::Set(GMacExpertEncoding* encoding) {
    if (encoding) encoding->AddRef();
    GMacExpertEncoding* old = gSlot.encoding.exchange(encoding, std::memory_order_acq_rel);
    if (old) old->Release();
}
