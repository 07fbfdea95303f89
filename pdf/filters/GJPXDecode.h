#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"
#include "pdf/filters/GJPXImageInfo.h"

// Decodes JPEG 2000 data (a JP2 file or a bare codestream) into sample rows,
// one band of tile rows at a time, so an image of any height needs memory for
// one band only. The boxes of a JP2 file are read by GJPXParser, which gives
// the colour specification and the codestream; OpenJPEG sees only the bare
// codestream, held in memory. Data that is not a JP2 file the parser can
// walk to its codestream box is tried as a bare codestream. Rows run top to bottom, pixels left to right,
// each pixel its components in codestream order; every sample takes exactly the image's bit depth (big-endian
// across bytes, packed most significant bit first below 8 bits), and a row ends on a byte boundary with zero
// fill bits. Values come out as coded: no palette lookup, channel reordering or colour conversion.
//
// Corrupt data, subsampled, signed or mixed-precision components, depths
// above 32 bits, rows wider than kMaxBandSamples and tiles beyond
// kMaxTileBlocks throw GSimpleException 2452.
class GJPXDecode : public GInStream {
public:
    // Samples one band may hold: tiles taller than that are decoded in
    // several bands, so memory stays bounded whatever the header declares.
    static constexpr int64_t kMaxBandSamples = int64_t{16} << 20;
    // Code blocks of 64 by 64 samples one tile may hold (over all its
    // components): about 37,000 by 37,000 pixels of RGB in a single tile.
    static constexpr int64_t kMaxTileBlocks = int64_t{1} << 20;

    // Borrows source; the caller keeps it alive. Reads the header at once.
    explicit GJPXDecode(GInStream& source);
    // Takes over a heap source, deleted with this decoder (also when the
    // header cannot be read).
    explicit GJPXDecode(std::unique_ptr<GInStream> adopted);
    GJPXDecode(const GJPXDecode&) = delete;
    ~GJPXDecode() override;

    // Owns a clone of the source and continues where this decoder stands.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // The shared description of the image header.
    GJPXImageInfoRef GetImageInfo() const { return info; }

private:
    struct Codec;

    void Open();
    void DecodeBand();

    GMaybeOwned<GInStream> source;
    GJPXImageInfoRef info;
    // The bare codestream OpenJPEG reads.
    GBuffer codestream;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t tileHeight = 0;
    int32_t bands = 0;
    int32_t nextBand = 0;
    GBuffer pending;
    int32_t pendingStart = 0;
};
