#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"
#include "pdf/filters/GJPXImageInfo.h"

// How a JPEG 2000 image is coded: lossy (irreversible wavelet at a rate from
// quality) or lossless.
struct GJPXEncodeParams {
    double quality = 1.0;
    // 1: lossy; anything else lossless.
    int32_t lossy = 0;
};

// Encodes raw samples pulled from a source into a JP2 file: the header boxes
// written here, the codestream by OpenJPEG in bands of 256 rows of 256 x 256
// tiles, so one band of samples is held at a time. Samples come top to
// bottom, left to right, components interleaved, each ceil(depth / 8) bytes
// big-endian; depths below 8 come packed in rows filled to whole bytes.
// Codec failures, images of no pixel, depths outside 1..16 and bands over
// kMaxBandBytes, and a source short of a band, throw GSimpleException 2462.
class GJPXEncode : public GInStream {
public:
    static constexpr int32_t kBandRows = 256;
    static constexpr int32_t kTileSide = 256;
    static constexpr int64_t kMaxBandBytes = int64_t{256} << 20;

    GJPXEncode(GInStream& source, GJPXImageInfoRef image, const GJPXEncodeParams& params);
    GJPXEncode(std::unique_ptr<GInStream> source, GJPXImageInfoRef image, const GJPXEncodeParams& params);
    GJPXEncode(const GJPXEncode&) = delete;
    GJPXEncode& operator=(const GJPXEncode&) = delete;
    ~GJPXEncode() override;

    // Encodes again over a clone of the source and skips what this encoder
    // has handed out.
    std::unique_ptr<GInStream> Clone() const override;
    // Up to max bytes of the file; -1 once all of it was handed out.
    int32_t Read(GBuffer& out, int32_t max) override;
    // Starts the file over from the start of the source.
    void Reset() override;

    // The JP2 boxes before the codestream.
    static GBuffer HeaderBoxes(const GJPXImageInfo& image);

    struct Codec;

private:
    void Setup();
    void EncodeBand();

    GMaybeOwned<GInStream> source;
    GMaybeOwned<GInStream> samples;  // the source, or an expander over it
    GJPXImageInfoRef image;
    GJPXEncodeParams params;
    std::unique_ptr<Codec> codec;
    GBuffer output;
    int32_t outputStart = 0;
    GBuffer band;
    int32_t nextBand = 0;
    int32_t bands = 0;
    int64_t delivered = 0;
};
