#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "pdf/resources/GOImageFilter.h"
#include "pdf/resources/GOImageSampleCoder.h"

class GImageBitExpander;
class GOImageInterface;

// The end of a chain: the values the last filter delivers, encoded and
// packed as PDF image data (big-endian, rows padded to whole bytes). Each
// read pulls just enough pixels; a partly filled last byte waits for the
// rest of its bits. A read delivers at most 16 MiB. The sink owns the
// chain.
class GOImageFilterSink : public GInStream {
public:
    // 1116000 for a geometry the sink cannot pack.
    explicit GOImageFilterSink(std::unique_ptr<GOImageFilter> last);
    GOImageFilterSink(const GOImageFilterSink& other);
    ~GOImageFilterSink() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    // Resets the whole chain; the carried bits go.
    void Reset() override;

    // 7 - ((width x components x bits - 1) mod 8).
    int32_t GetPadBits() const { return padBits; }

private:
    // Writes the codes of the pixel's values (fewer than 8 bits each) at
    // the bit position of data, whose bytes from there on are zero.
    void Pack(const double* pixel, uint8_t* data, int64_t& bits);

    std::unique_ptr<GOImageFilter> filter;
    GOImageSampleEncoder encoder;
    int32_t width = 0;
    int32_t column = 0;
    GBuffer carry;
    int64_t carriedBits = 0;
    int32_t bitsPerComponent = 8;
    int32_t components = 1;
    int32_t padBits = 0;
    GArray<double> values;
    GBuffer codes;
};

// One byte a sample (0 to 2^bits - 1) over an image's packed samples of
// fewer than 8 bits, rows without their padding.
class GOImageBitExpander : public GInStream {
public:
    GOImageBitExpander(GOImageInterface& image, bool convert);
    GOImageBitExpander(const GOImageBitExpander& other);
    ~GOImageBitExpander() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    explicit GOImageBitExpander(std::unique_ptr<GInStream> expander);
    std::unique_ptr<GInStream> expander;
};
