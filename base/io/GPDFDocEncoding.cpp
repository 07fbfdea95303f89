#include "base/io/GPDFDocEncoding.h"

#include "base/core/GBuffer.h"
#include "base/io/GEncodingSlot.h"
#include "base/io/GEncodingTables.h"

namespace {

GEncodingSlot<GPDFDocEncoding> gSlot;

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

GPDFDocEncoding* GPDFDocEncoding::Get() { return gSlot.Get(); }

void GPDFDocEncoding::Set(GPDFDocEncoding* encoding) { gSlot.Set(encoding); }
