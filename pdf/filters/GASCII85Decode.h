#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "pdf/filters/GByteFilterStream.h"

// Decodes ASCII85 text (five characters to four bytes, "z" for four zero
// bytes, an optional "~>" at the end). PDF white space (0, 9, 10, 12, 13, 32,
// and 8 and 11 as well) is skipped everywhere, also inside the end marker.
// Bad characters throw GSimpleException 2452, a final group of one character
// 2453. The source is read in chunks of kChunk bytes, never past the marker's
// chunk.
class GASCII85Decode : public GByteFilterStream {
public:
    static constexpr int32_t kChunk = 4096;

    explicit GASCII85Decode(GInStream& source);
    explicit GASCII85Decode(std::unique_ptr<GInStream> adopted);
    ~GASCII85Decode() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;

private:
    GASCII85Decode(const GASCII85Decode& other, std::unique_ptr<GInStream> sourceClone);
    // Decodes the next group into at most 4 bytes at to; the count, 0 at the end.
    int32_t NextGroup(char* to);
};
