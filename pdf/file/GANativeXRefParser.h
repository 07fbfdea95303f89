#pragma once

#include <cstdint>

#include "pdf/file/GAXRefParser.h"

// The cross-reference parser of a file-backed document: reads
// cross-reference streams (PDF 1.5) and the trailers of classic sections
// with the object parser.
class GANativeXRefParser : public GAXRefParser {
public:
    explicit GANativeXRefParser(GAXRefOriginal& table);
    ~GANativeXRefParser() override;

    // GASimpleException 1000108 when no stream stands at the offset, 1000110
    // when nothing parses there, 1000000 when Size, W or an element of W or
    // Index is missing or no number, 1000114 for a bad entry or width, 1000130
    // for a filter it cannot decode.
    int64_t ReadXRefStream(int64_t offset) override;
    bool ReadTrailer(int64_t offset, int64_t& xrefStm, int64_t& prev) override;
};
