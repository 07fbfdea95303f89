#pragma once

#include "base/io/GSimpleEncoding.h"

// PDFDocEncoding, the encoding of PDF text strings without a byte-order mark
// (0x87 reads as U+00F7 and 0x8A as U+002D).
// Named "PDFDocEncoding".
class GPDFDocEncoding : public GSimpleEncoding {
public:
    GPDFDocEncoding();
    ~GPDFDocEncoding() override;

    // The process-wide instance; the slot keeps the reference.
    static GPDFDocEncoding* Get();
    // Adds a reference to the new instance, then releases the old one (null
    // empties the slot).
    static void Set(GPDFDocEncoding* encoding);
};
