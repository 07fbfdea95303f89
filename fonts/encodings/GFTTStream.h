#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "base/io/GInStreamConnector.h"
#include "base/io/GMemoryInStream.h"

// The tables of an sfnt font by tag (the four tag bytes read big-endian,
// 'glyf' = 0x676C7966).
using GFTTTableMap = GHashMap<uint32_t, GRef<GSharedBufferHolder>>;

// An sfnt font program assembled from its tables: the tables in ascending
// tag order, each padded to 4 bytes, the directory with their checksums,
// and 'head' with the checksum adjustment that makes the whole font sum to
// 0xB1B0AFBA. The font is complete when the constructor returns; the table
// buffers are shared, not copied, except 'head', which gets a copy of its
// own so that the caller's buffer stays as it was.
class GFTTStream : public GInStreamConnector {
public:
    explicit GFTTStream(const GFTTTableMap& tables);
    ~GFTTStream() override;

    // The sum of the big-endian 32-bit words of the bytes, a final partial
    // word padded with zero bytes.
    static uint32_t Checksum(const char* bytes, int64_t length);

    static constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;

private:
    explicit GFTTStream(std::vector<std::unique_ptr<GInStream>> members);
    static std::vector<std::unique_ptr<GInStream>> Assemble(const GFTTTableMap& tables);
};
