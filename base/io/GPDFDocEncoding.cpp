#include "base/io/GPDFDocEncoding.h"

#include <atomic>

#include "base/core/GBuffer.h"
#include "base/io/GEncodingTables.h"

namespace {

struct Slot {
    std::atomic<GPDFDocEncoding*> encoding{nullptr};
    ~Slot() { GPDFDocEncoding::Set(nullptr); }
} gSlot;

}  // namespace

GPDFDocEncoding::GPDFDocEncoding() : GSimpleEncoding("PDFDocEncoding") {
    for (int i = 0; i < kGLatinCharacterMainCount; ++i) {
        const GLatinCharacter& row = GLatinCharacterTable[i];
        if (row.pdfDoc != 0) DefineCode(row.pdfDoc, GBuffer(row.name));
    }
    for (int code = 0; code < 256; ++code)
        if (GEncodingTables::kPDFDocUnicode[code] != 0)
            DefineCode(uint8_t(code), GEncodingTables::kPDFDocUnicode[code]);
}

GPDFDocEncoding::~GPDFDocEncoding() = default;

GPDFDocEncoding* GPDFDocEncoding::Get() { return gSlot.encoding.load(std::memory_order_acquire); }

void GPDFDocEncoding::Set(GPDFDocEncoding* encoding) {
    if (encoding) encoding->AddRef();
    GPDFDocEncoding* old = gSlot.encoding.exchange(encoding, std::memory_order_acq_rel);
    if (old) old->Release();
}
