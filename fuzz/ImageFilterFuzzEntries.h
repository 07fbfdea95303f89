#pragma once

// The bodies of the fuzz targets over the image filters (DCT, CCITT fax,
// JBIG2), shared with the test that replays their seeds. Each runs on the
// small stack and answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FilterFuzzEntries.h"
#include "SmallStack.h"
#include "pdf/filters/GCCITTFax.h"
#include "pdf/filters/GDCTDecode.h"
#include "pdf/filters/GJBIG2Decode.h"
#include "pdf/filters/GJPXBoxes.h"

namespace vandrelfuzz {

struct ImageFuzzRun {
    const uint8_t* data;
    size_t size;
    bool (*body)(const uint8_t*, size_t);
    bool result = false;
};

inline void* ImageFuzzThread(void* argument) {
    auto* run = static_cast<ImageFuzzRun*>(argument);
    run->result = run->body(run->data, run->size);
    return nullptr;
}

inline bool OnSmallStack(const uint8_t* data, size_t size, bool (*body)(const uint8_t*, size_t)) {
    ImageFuzzRun run{data, size, body};
    return RunOnSmallStack(ImageFuzzThread, &run) && run.result;
}

// The first byte picks ColorTransform (-1, 0, 1 or 2); the rest is JPEG
// data. Corrupt data may only fail with 2456.
inline bool FuzzDCTDecodeBody(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    const int32_t transform = data[0] % 4 - 1;
    return FuzzDecoder(
        data + 1, size - 1,
        [=](GInStream& s) -> std::unique_ptr<GInStream> {
            return std::make_unique<GDCTDecode>(s, transform);
        },
        [](GInStream&) -> std::unique_ptr<GInStream> { return nullptr; }, {2456});
}

inline bool FuzzDCTDecode(const uint8_t* data, size_t size) {
    return OnSmallStack(data, size, FuzzDCTDecodeBody);
}

// The first four bytes pick K, the flags, Columns and Rows; the rest is fax
// data. Decoded rows encode and decode back to the same rows.
inline bool FuzzCCITTDecodeBody(const uint8_t* data, size_t size) {
    if (size < 4) return true;
    GCCITTParams p;
    p.k = static_cast<int8_t>(data[0]) % 6;
    p.endOfLine = data[1] & 1;
    p.encodedByteAlign = data[1] & 2;
    p.endOfBlock = !(data[1] & 4);
    p.blackIs1 = data[1] & 8;
    p.columns = (data[1] & 16) ? data[2] * 300 - 5 : data[2] + 1;
    p.rows = data[3] - 4;
    GCCITTParams back = p;
    back.rows = 0;
    back.endOfBlock = true;
    return FuzzDecoder(
        data + 4, size - 4,
        [=](GInStream& s) -> std::unique_ptr<GInStream> { return std::make_unique<GCCITTDecode>(s, p); },
        [=](GInStream& s) -> std::unique_ptr<GInStream> {
            if (p.columns < 1 || p.columns > 65536 || p.rows < 0) return nullptr;
            return std::make_unique<GCCITTEncode>(s, back);
        },
        {2452});
}

inline bool FuzzCCITTDecode(const uint8_t* data, size_t size) {
    return OnSmallStack(data, size, FuzzCCITTDecodeBody);
}

// The first byte splits the rest into global segments and page segments.
// Pages are capped far below the filter's own limits, which only bound
// memory: a page of 2^31 pixels takes longer to decode than a run may.
// Only a page over them fails (2451); damaged data delivers what it holds.
inline bool FuzzJBIG2DecodeBody(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    const size_t split = 1 + (size - 1) * data[0] / 256;
    GBuffer globals(data + 1, static_cast<int>(split - 1));
    GJBIG2Limits limits;
    limits.pagePixels = int64_t{1} << 24;
    limits.memory = int64_t{64} << 20;
    return FuzzDecoder(
        data + split, size - split,
        [&](GInStream& s) -> std::unique_ptr<GInStream> {
            std::unique_ptr<GInStream> g;
            if (globals.GetLength()) g = std::make_unique<GMemoryInStream>(globals);
            return std::make_unique<GJBIG2Decode>(s.Clone(), std::move(g), limits);
        },
        [](GInStream&) -> std::unique_ptr<GInStream> { return nullptr; }, {2451});
}

inline bool FuzzJBIG2Decode(const uint8_t* data, size_t size) {
    return OnSmallStack(data, size, FuzzJBIG2DecodeBody);
}

// Walks the boxes of a JP2/JPX file: only 2453 may come out, and nothing
// kept is larger than the data.
inline bool FuzzJPXBoxesBody(const uint8_t* data, size_t size) {
    GBuffer bytes(data, static_cast<int>(size));
    GMemoryInStream source(bytes);
    try {
        GJPXParser parser(source);
        const GJPXImageInfo& h = parser.GetImage();
        if (size_t(parser.GetCodestream().GetLength()) > size) return false;
        if (h.colorSpecs->specs.size() * 11 > size || h.channels.size() * 6 > size) return false;
        const std::vector<GJPXColorSpec>& specs = h.colorSpecs->specs;
        for (size_t i = 1; i < specs.size(); ++i)
            if (specs[i - 1].precedence < specs[i].precedence) return false;
        const int32_t code = h.GetColorSpaceCode();
        return code == -1 || code == 0 || code == 12 || code == 14 || code == 16 || code == 17;
    } catch (const GException& e) {
        return e.GetCode() == 2453;
    }
}

inline bool FuzzJPXBoxes(const uint8_t* data, size_t size) {
    return OnSmallStack(data, size, FuzzJPXBoxesBody);
}

}  // namespace vandrelfuzz
