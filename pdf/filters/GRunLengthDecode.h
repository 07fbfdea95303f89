#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "pdf/filters/GByteFilterStream.h"

// Decodes RunLength data: a length byte L below 128 is followed by L + 1
// literal bytes, one above 128 by a byte repeated 257 - L times, and 128 ends
// the data. A run cut short by the end of the source yields what is there.
class GRunLengthDecode : public GByteFilterStream {
public:
    static constexpr int32_t kChunk = 4096;

    explicit GRunLengthDecode(GInStream& source);
    explicit GRunLengthDecode(std::unique_ptr<GInStream> adopted);
    ~GRunLengthDecode() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;

private:
    GRunLengthDecode(const GRunLengthDecode& other, std::unique_ptr<GInStream> sourceClone);
};
