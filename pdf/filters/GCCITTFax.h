#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

struct GAStreamSettings;

// The CCITTFaxDecode parameters. K < 0 is Group 4, K = 0 Group 3
// one-dimensional, K > 0 Group 3 with up to K - 1 two-dimensional rows after
// each one-dimensional one.
struct GCCITTParams {
    int32_t k = 0;
    bool endOfLine = false;
    bool encodedByteAlign = false;
    int32_t columns = 1728;
    int32_t rows = 0;
    bool endOfBlock = true;
    bool blackIs1 = false;

    static GCCITTParams From(const GAStreamSettings& settings);
    // Columns 1 to 65,536 and Rows not negative; else GSimpleException code.
    void Check(int32_t code) const;
    int32_t RowBytes() const { return (columns + 7) / 8; }
};

// Decodes CCITT Group 3 and Group 4 fax data into rows of (Columns + 7) / 8
// bytes, most significant bit first, 0 for black unless BlackIs1; the fill
// bits of a row's last byte are 1. Decoding ends at the end-of-block code,
// after Rows rows when Rows is given without EndOfBlock, or when the data
// ends. A damaged row comes out as the last good row (white before any) and
// decoding goes on after the next end-of-line code; where there is none
// (Group 4) the damaged row is the last. With EncodedByteAlign each row
// starts on a byte boundary; without EndOfLine its fill bits are passed over
// unread, as libtiff reads modified Huffman rows, unless the row before came
// after an end-of-line code: then an end-of-line code whose fill bits end
// it on a byte boundary may stand before the row. With EndOfLine, Group 3
// data that does not start with an end-of-line code where a row is due is
// no row: it is passed over up to the next such code, as libtiff does.
// IsComplete then answers false, as it does when the data ends before Rows
// rows.
// Parameters out of range throw GSimpleException 2452 at construction.
class GCCITTDecode : public GInStream {
public:
    static constexpr int32_t kChunk = 4096;

    GCCITTDecode(GInStream& source, const GCCITTParams& params);
    GCCITTDecode(std::unique_ptr<GInStream> source, const GCCITTParams& params);
    GCCITTDecode(const GCCITTDecode&) = delete;
    GCCITTDecode& operator=(const GCCITTDecode&) = delete;
    ~GCCITTDecode() override;

    // Decodes again over a clone of the source to the same position.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // False once a damaged row was met, bits were passed over for want of an
    // end-of-line code, or the data ended before Rows rows (since the start
    // or the last Reset).
    bool IsComplete() const;

    struct Codec;

private:
    GMaybeOwned<GInStream> source;
    GCCITTParams params;
    std::unique_ptr<Codec> codec;
    GBuffer pending;
    int64_t delivered = 0;
    bool damaged = false;
};

// Encodes rows of (Columns + 7) / 8 bytes (0 for black unless BlackIs1) into
// CCITT fax data with the same parameters the decoder takes. With Rows 0
// every full row of the source is encoded and a short last row dropped;
// with Rows given, a source short of Rows rows throws GSimpleException 2453.
class GCCITTEncode : public GInStream {
public:
    GCCITTEncode(GInStream& source, const GCCITTParams& params);
    GCCITTEncode(std::unique_ptr<GInStream> source, const GCCITTParams& params);
    GCCITTEncode(const GCCITTEncode&) = delete;
    GCCITTEncode& operator=(const GCCITTEncode&) = delete;
    ~GCCITTEncode() override;

    // Encodes again over a clone of the source and skips what this encoder
    // has handed out.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    // Starts over from the start of the source.
    void Reset() override;

private:
    void EncodeRow(const unsigned char* row);
    void Finish();

    GMaybeOwned<GInStream> source;
    GCCITTParams params;
    std::vector<int32_t> reference;
    std::vector<int32_t> current;
    GBuffer rowBuffer;
    GBuffer pending;
    uint32_t bits = 0;
    int32_t bitCount = 0;
    int32_t rowsDone = 0;
    bool finished = false;
    int64_t delivered = 0;
};
