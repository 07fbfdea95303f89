#pragma once

#include <cstdint>
#include <memory>

#include "base/io/GInStream.h"

// Hands out its source's bytes up to a maximum; a source with more throws
// GCustomException 40290 naming the maximum, instead of the reader holding
// whatever a decompression bomb expands to.
class GLimitedInStream : public GInStream {
public:
    // Takes over a heap source; limit above 0.
    GLimitedInStream(std::unique_ptr<GInStream> adopted, int64_t limit);
    ~GLimitedInStream() override;

    // Null when the source cannot be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    std::unique_ptr<GInStream> source;
    int64_t limit;
    int64_t delivered = 0;
};
