#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// The bytes a JBIG2 decoder reads: one at a time, from the start again on
// Reset.
class JBIG2StreamInput {
public:
    virtual ~JBIG2StreamInput() = default;
    // The next byte as 0 to 255, or -1 at the end.
    virtual int GetChar() = 0;
    virtual void Reset() = 0;
};

// A JBIG2StreamInput over a stream, read in chunks of kChunk bytes.
class GJBIG2StreamInput final : public JBIG2StreamInput {
public:
    static constexpr int32_t kChunk = 4096;

    explicit GJBIG2StreamInput(GMaybeOwned<GInStream> source) : source(std::move(source)) {}
    int GetChar() override;
    void Reset() override;
    GInStream* GetSource() const { return source.Get(); }

private:
    GMaybeOwned<GInStream> source;
    GBuffer chunk;
    int32_t cursor = 0;
};

// What one JBIG2 page may take: beyond either, GMemoryException (2451).
struct GJBIG2Limits {
    static constexpr int64_t kMaxPagePixels = int64_t{1} << 31;
    static constexpr int64_t kMaxMemory = (int64_t{1} << 28) + (int64_t{64} << 20);

    // Pixels of the page.
    int64_t pagePixels = kMaxPagePixels;
    // Bytes of the decoder's bitmaps and tables.
    int64_t memory = kMaxMemory;
};

// Decodes the embedded JBIG2 data of one page (segments without the file
// header), with the global segments read once at creation.
class GJBIG2Decoder {
public:
    // globals may be null.
    static std::unique_ptr<GJBIG2Decoder> Create(std::unique_ptr<JBIG2StreamInput> page,
                                                 std::unique_ptr<JBIG2StreamInput> globals,
                                                 const GJBIG2Limits& limits = {});
    virtual ~GJBIG2Decoder() = default;

    // Decodes the page again from the start of the page data.
    virtual void Reset() = 0;
    // The page bitmap, 1 for black, rows of (width + 7) / 8 bytes; empty (and
    // the size 0 x 0) when the data holds no page information segment.
    virtual const GBuffer& GetPage() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // False when the data ended inside a segment or the decoder found it
    // damaged: the page then holds what was decoded.
    virtual bool IsComplete() const = 0;
    virtual JBIG2StreamInput& GetPageInput() = 0;
    virtual JBIG2StreamInput* GetGlobalsInput() = 0;
};

// The JBIG2Decode filter: the page bitmap, row by row, 0 for black and 1 for
// white (the decoder's bits inverted). The page is decoded at construction
// and by Reset; data that holds no page (no page information segment)
// delivers nothing: the first Read answers -1.
class GJBIG2Decode : public GInStream {
public:
    // Both borrowed; globals may be null.
    explicit GJBIG2Decode(GInStream& page, GInStream* globals = nullptr);
    // Both owned; globals may be null.
    GJBIG2Decode(std::unique_ptr<GInStream> page, std::unique_ptr<GInStream> globals,
                 const GJBIG2Limits& limits = {});
    GJBIG2Decode(const GJBIG2Decode&) = delete;
    GJBIG2Decode& operator=(const GJBIG2Decode&) = delete;
    ~GJBIG2Decode() override;

    // Over clones of both sources (null when one cannot be cloned), at the
    // same position.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    bool IsComplete() const { return decoder->IsComplete(); }
    int32_t GetWidth() const { return decoder->GetWidth(); }
    int32_t GetHeight() const { return decoder->GetHeight(); }

private:
    std::unique_ptr<GJBIG2Decoder> decoder;
    GJBIG2Limits limits;
    int64_t position = 0;
};
