#pragma once

#include <cstdint>

#include "base/core/GArray.h"

class GAPDFFile;
class GAXRefOriginal;
class GInStream;
class GTokenizer;

// Fills a GAXRefOriginal from a PDF file: walks the chain of sections from
// the last "startxref" back through Prev (and XRefStm in hybrid files),
// reading classic "xref" tables itself and leaving cross-reference streams
// and trailers to the subclass. It repairs nothing: any irregularity throws,
// and the caller rebuilds the table by scanning the file.
class GAXRefParser {
public:
    explicit GAXRefParser(GAXRefOriginal& table);
    virtual ~GAXRefParser();
    GAXRefParser(const GAXRefParser&) = delete;
    GAXRefParser& operator=(const GAXRefParser&) = delete;

    // Parses the cross-reference stream object at an offset (relative to the
    // header), records its entries and itself, keeps its dictionary as a
    // trailer and returns its Prev (0 when absent).
    virtual int64_t ReadXRefStream(int64_t offset) = 0;
    // Parses the trailer dictionary at an offset and keeps it; false when no
    // dictionary stood there. xrefStm and prev are 0 unless numbers.
    virtual bool ReadTrailer(int64_t offset, int64_t& xrefStm, int64_t& prev) = 0;

    // The whole chain of the table's revision, then the free list.
    void Read();
    // One section at an offset: for a classic table the position just past
    // "trailer" relative to the offset, for a stream its Prev.
    int64_t ReadSection(int64_t offset);
    // The subsections after "xref", up to "trailer"; the tokenizer position
    // just past it.
    int64_t ReadSubsections(GTokenizer& tokenizer);
    // The entries of a cross-reference stream's decoded data. Widths are
    // checked (each 0 to 8, their sum above 0), index pairs read as (first,
    // count) with count >= 0; GASimpleException 1000114 otherwise.
    void ReadStreamEntries(GInStream& data, const GArray<int32_t>& widths, const GArray<int64_t>& index,
                           int64_t size);
    void AddXRefStreamObject(uint32_t number, uint16_t generation, int64_t offset);

    // The most entries one cross-reference stream may record.
    static constexpr int64_t kMaxStreamEntries = 8388608;

protected:
    GAPDFFile& file;
    GAXRefOriginal& table;
    int64_t headerOffset;
};
