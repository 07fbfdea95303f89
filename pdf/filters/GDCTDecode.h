#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

struct jpeg_compress_struct;

// Decodes baseline or progressive JPEG data into interleaved 8-bit samples:
// rows top to bottom, each width x components bytes, no padding. Data cut
// short still yields every row (the missing part as the library fills it);
// IsSourceComplete then answers false. Library errors, and images whose
// decoding would need more than kMaxMemory, throw GSimpleException 2456.
//
// colorTransform is the ColorTransform parameter (1, 0, or -1 when absent).
// Without an Adobe marker it picks the conversion: 1 converts YCbCr to RGB
// and YCCK to CMYK, 0 converts nothing, -1 converts 3 components only.
class GDCTDecode : public GInStream {
public:
    static constexpr int32_t kChunk = 1024;
    static constexpr long kMaxMemory = 256L << 20;

    GDCTDecode(GInStream& source, int32_t colorTransform);
    GDCTDecode(std::unique_ptr<GInStream> source, int32_t colorTransform);
    GDCTDecode(const GDCTDecode&) = delete;
    GDCTDecode& operator=(const GDCTDecode&) = delete;
    ~GDCTDecode() override;

    // Owns a clone of the source and stands where this decoder stands.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // False once the source ran dry before the image ended (since the start
    // or the last Reset).
    bool IsSourceComplete() const;

    // The geometry of the decoded rows; 0 before the first Read.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetComponents() const;

    struct Codec;

private:
    void Start();
    void Release();

    GMaybeOwned<GInStream> source;
    int32_t colorTransform;
    std::unique_ptr<Codec> codec;
    GBuffer row;
    int32_t rowStart = 0;
    int64_t delivered = 0;
    bool complete = true;
};

// Encodes raw interleaved 8-bit samples (rows of width x components bytes)
// pulled from a source into JPEG data with an Adobe marker and no JFIF
// header. quality is clamped into 0..95. A source short of height rows
// throws GSimpleException 2453; library errors throw 2456.
class GDCTEncode : public GInStream {
public:
    static constexpr int32_t kChunk = 1024;

    GDCTEncode(GInStream& source, int32_t width, int32_t height, int32_t components, int32_t colorTransform,
               int32_t quality, bool progressive);
    GDCTEncode(std::unique_ptr<GInStream> source, int32_t width, int32_t height, int32_t components,
               int32_t colorTransform, int32_t quality, bool progressive);
    GDCTEncode(const GDCTEncode&) = delete;
    GDCTEncode& operator=(const GDCTEncode&) = delete;
    ~GDCTEncode() override;

    // Encodes again over a clone of the source and skips what this encoder
    // has handed out.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    // Starts the data over from the start of the source.
    void Reset() override;

    int32_t GetQuality() const { return quality; }

    struct Codec;

protected:
    // Called after the library defaults, before the quality is set, outside
    // the library's error guard: set fields only. Writes the Adobe marker
    // and no JFIF header.
    virtual void ConfigureCompressor(jpeg_compress_struct& compressor);
    // Called right after the compressor started; does nothing here.
    virtual void AfterStartCompress(jpeg_compress_struct& compressor);

private:
    void Start();
    void Release();

    GMaybeOwned<GInStream> source;
    int32_t width, height, components, colorTransform, quality;
    bool progressive;
    std::unique_ptr<Codec> codec;
    GBuffer rowBuffer;
    GBuffer pending;
    int64_t delivered = 0;
};
