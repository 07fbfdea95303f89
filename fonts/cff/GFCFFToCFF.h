#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "fonts/cff/GFCFFObject.h"
#include "fonts/encodings/GFReportCFF.h"

class GBuffer;
class GFCFFFontData;
class GFMemoryInStream;
class GFReport;

// Writes a parsed CFF font as one block of CFF data: every offset and length
// operand in one width (1, 3 or 5 bytes, the smallest the predicted size
// allows), every object once in a fixed order (header, name INDEX, top DICT
// INDEX, String INDEX, global subroutines, then Encodings, charsets,
// FDSelects, CharStrings, FDArrays, Private DICTs and local subroutines),
// and the offsets filled in by one pass over the placeholders.
//
// The font must not change while a Write runs; one thread at a time.
class GFCFFToCFF {
public:
    explicit GFCFFToCFF(const GFCFFFontData* font);
    virtual ~GFCFFToCFF();
    GFCFFToCFF(const GFCFFToCFF&) = delete;
    GFCFFToCFF& operator=(const GFCFFToCFF&) = delete;

    // On success out holds a new stream over the bytes (an old one is
    // deleted); on failure out is left alone and report (which may be null)
    // tells why: 700319 for a font too large or with more DICTs than an
    // INDEX counts, 700315 to 700318 for offsets that cannot be written.
    bool Write(std::unique_ptr<GFMemoryInStream>& out, GFReport* report);

    // The steps of Write.
    bool WriteFont(std::unique_ptr<GBuffer>& buffer, GFReport* report);
    bool BeginWrite(std::unique_ptr<GBuffer>& buffer, GFReport* report);
    // The predicted size of the whole output for a width; -1 when a DICT
    // INDEX holds more DICTs than an INDEX can count.
    int64_t ComputeSize(uint8_t width) const;
    bool ResolveOffsets();
    void Reset();

    uint8_t GetOffsetWidth() const { return offsetWidth; }

private:
    int64_t ComputeObjectSize(const GFCFFObject* object, uint8_t width,
                              GSet<const GFCFFObject*>& visited) const;
    void WriteObject(const GFCFFObject* object);
    void CollectDicts(const GFCFFObject* object, GArray<const GFCFFDict*>& dicts,
                      GSet<const GFCFFObject*>& visited) const;

    const GFCFFFontData* font;
    GFReportCFF cffReport;
    GBuffer* output;
    uint8_t offsetWidth;
    uint64_t totalSize;
    GArray<GFCFFOffsetFixup> fixups;
    GHashMap<const GFCFFObject*, int32_t> offsets;
};
