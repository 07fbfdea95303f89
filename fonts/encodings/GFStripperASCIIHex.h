#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"

// Decodes hexadecimal text: every byte that is not a hex digit is skipped
// (white space, '<' and '>' too), and an odd last digit reads as if followed
// by '0'. It asks its source for at most 10240 bytes at a time and never for
// more digits than the read can take, so no digit waits between reads.
class GFStripperASCIIHex : public GInStream {
public:
    static constexpr int32_t kMaxRequest = 10240;

    explicit GFStripperASCIIHex(std::unique_ptr<GInStream> source);
    // Over a clone of other's source.
    GFStripperASCIIHex(const GFStripperASCIIHex& other);
    ~GFStripperASCIIHex() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    std::unique_ptr<GInStream> source;
    GBuffer chunk;
};
