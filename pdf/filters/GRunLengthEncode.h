#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "pdf/filters/GByteFilterStream.h"

// Encodes its source as RunLength data: literal runs and repeat runs of at
// most 128 bytes, then the end byte 128. Three or more equal bytes always
// make a repeat run; two do only where a run starts.
class GRunLengthEncode : public GByteFilterStream {
public:
    static constexpr int32_t kChunk = 4096;

    explicit GRunLengthEncode(GInStream& source);
    explicit GRunLengthEncode(std::unique_ptr<GInStream> adopted);
    ~GRunLengthEncode() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;

private:
    GRunLengthEncode(const GRunLengthEncode& other, std::unique_ptr<GInStream> sourceClone);
    // Builds runs from a run start until the next run start or the end;
    // appends them to out.
    void EncodeRuns(GBuffer& out);
};
