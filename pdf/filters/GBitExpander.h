#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// Turns packed samples of 1, 2 or 4 bits into one byte per sample, most
// significant sample first, values unscaled (a 1-bit sample is 0 or 1).
// Other depths below 8 give one sample per byte, its top bits; 8 bits and
// more pass the bytes through. A depth below 1 throws GSimpleException 2452.
class GBitExpander : public GInStream {
public:
    GBitExpander(GInStream& source, int32_t bitsPerSample);
    GBitExpander(std::unique_ptr<GInStream> adopted, int32_t bitsPerSample);
    ~GBitExpander() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    void Init(int32_t bitsPerSample);

    GMaybeOwned<GInStream> source;
    int32_t bits;
    int32_t samplesPerByte;
    uint32_t firstMask;
    GBuffer pending;
    GBuffer packed;
};

// Expands image rows whose packed form is filled up to whole bytes: the fill
// samples at the end of every row are dropped, so each row of the output is
// width x components bytes. Below 8 bits a GBitExpander does the expanding.
// The geometry is checked at construction (GSimpleException 2452).
class GImageBitExpander : public GInStream {
public:
    GImageBitExpander(GInStream& source, int32_t width, int32_t height, int32_t components,
                      int32_t bitsPerComponent);
    GImageBitExpander(std::unique_ptr<GInStream> adopted, int32_t width, int32_t height, int32_t components,
                      int32_t bitsPerComponent);
    ~GImageBitExpander() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    GImageBitExpander(const GImageBitExpander& other, std::unique_ptr<GInStream> sourceClone);
    void Init(int32_t width, int32_t height, int32_t components, int32_t bitsPerComponent);

    GMaybeOwned<GInStream> source;
    int32_t width;
    int32_t height;
    int32_t components;
    int32_t bitsPerComponent;
    int32_t samplesPerRow;
    int32_t fillSamples;
    GBuffer pending;
    GBuffer scratch;
};
