#pragma once

#include <cstdint>
#include <memory>

#include "base/io/GInStream.h"

// Delivers its source, then pad bytes up to the next multiple of the block
// size (TrueType tables are padded to 4 bytes with it).
class GPaddedInStream : public GInStream {
public:
    // Reads a clone of source; throws GSimpleException 2450 when source cannot
    // be cloned. A block size below 1 pads nothing.
    GPaddedInStream(const GInStream& source, int32_t blockSize, uint8_t pad);
    // Takes over a heap source, which is reset.
    GPaddedInStream(std::unique_ptr<GInStream> adopted, int32_t blockSize, uint8_t pad);
    ~GPaddedInStream() override;

    // Null when the source cannot be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    std::unique_ptr<GInStream> source;
    int64_t delivered;
    int32_t blockSize;
    uint8_t pad;
};
