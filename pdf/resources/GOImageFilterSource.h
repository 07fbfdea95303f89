#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "pdf/resources/GOImageFilter.h"
#include "pdf/resources/GOImageSampleCoder.h"

class GInStream;
class GOImageInterface;
class GOIndexedSpace;

// The first filter of a chain: the decoded samples of an image as component
// values after its Decode mapping (an Indexed image's pixels as colours of
// its base space). The image must outlive the source and stay unchanged.
class GOImageFilterSource : public GOImageFilter {
public:
    // convert goes to GOImageInterface::GetDataStream. 1116000 for a size,
    // depth or row the chain cannot take, before any buffer is made.
    GOImageFilterSource(GOImageInterface& image, bool convert);
    // The same image, a clone of the sample stream at the same place.
    GOImageFilterSource(const GOImageFilterSource& other);
    ~GOImageFilterSource() override;

    std::unique_ptr<GOImageFilter> Clone() const override;
    void GetSize(int32_t& width, int32_t& height) const override;
    // With colour-key ranges, one more: the mask value.
    int32_t GetComponentCount() const override;
    // 8 for an Indexed image, else the image's depth.
    int32_t GetBitsPerComponent() const override;
    // DeviceGray for a stencil mask, else the image space's base space.
    GOColorSpaceResource* GetColorSpace() const override;
    bool IsImageMask() const override;
    bool Read(GArray<double>& values, int32_t pixels) override;
    void Reset() override;
    bool KeepsSamples() const override { return true; }

    // Pairs (minimum, maximum) of raw sample values per component: every
    // pixel then also carries 0.0 when each of its samples lies within its
    // pair (masked out), else 1.0.
    void SetColorKeyRanges(const GArray<int32_t>& ranges);
    // Skips n pixels of the sample stream; the whole pixels skipped.
    int64_t SkipPixels(int64_t n);

private:
    double MaskValue(const uint8_t* pixel) const;

    GOImageInterface& image;
    std::unique_ptr<GInStream> samples;
    GOImageSampleDecoder decoder;
    // Not counted: the image's colour space holds it.
    GOIndexedSpace* indexed = nullptr;
    int32_t bitsPerComponent = 0;
    int32_t bytesPerSample = 1;
    int32_t bytesPerPixel = 1;
    int64_t pixelsTotal = 0;
    int64_t pixelsRemaining = 0;
    std::unique_ptr<GArray<int32_t>> colorKey;
    GBuffer raw;
    GArray<double> indices;
};

// The first filter of a chain over the colour table of an Indexed space, as
// a one-row image of its entries in the base space, 8 bits per component.
class GOIndexedSpcFilterSource : public GOImageFilter {
public:
    explicit GOIndexedSpcFilterSource(GOIndexedSpace& space);
    ~GOIndexedSpcFilterSource() override;

    std::unique_ptr<GOImageFilter> Clone() const override;
    // The entry count by 1.
    void GetSize(int32_t& width, int32_t& height) const override;
    int32_t GetComponentCount() const override;
    int32_t GetBitsPerComponent() const override { return 8; }
    GOColorSpaceResource* GetColorSpace() const override;
    bool IsImageMask() const override { return false; }
    // Up to pixels further entries; false when none was left.
    bool Read(GArray<double>& values, int32_t pixels) override;
    void Reset() override { position = 0; }
    bool KeepsSamples() const override { return true; }

private:
    GRef<GOIndexedSpace> space;
    int32_t position = 0;
    int32_t entries = 0;
};
