#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "pdf/filters/GByteFilterStream.h"

// Encodes its source as ASCII85: five characters for every four bytes, "z"
// for four zero bytes, a final partial group of k bytes as k + 1 characters,
// then "~>". No white space and no line breaks. The end of the data is only
// the source's end: short reads are read on.
class GASCII85Encode : public GByteFilterStream {
public:
    explicit GASCII85Encode(GInStream& source);
    explicit GASCII85Encode(std::unique_ptr<GInStream> adopted);
    ~GASCII85Encode() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;

    // The characters of one group of 1 to 4 bytes at to (5, 1 for "z", or
    // k + 1 for a final group of k bytes); returns their count.
    static int32_t EncodeGroup(const uint8_t* bytes, int32_t k, char* to);

private:
    GASCII85Encode(const GASCII85Encode& other, std::unique_ptr<GInStream> sourceClone);

    GBuffer input;
};
