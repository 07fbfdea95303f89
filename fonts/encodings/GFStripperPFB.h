#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"

// The data of a PFB Type 1 font without its segment headers: the ASCII and
// binary segments follow each other as one stream, and the end-of-file
// segment ends it. A header whose marker is not 0x80 ends the stream: a read
// that meets it delivers what it read before it, and the next read answers
// the end.
class GFStripperPFB : public GInStream {
public:
    // Takes the source over and resets it.
    explicit GFStripperPFB(std::unique_ptr<GInStream> source);
    // Over a clone of other's source, at the same place in the same segment.
    GFStripperPFB(const GFStripperPFB& other);
    ~GFStripperPFB() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // Whether 6 bytes can be read from the stream's start and the first is
    // 0x80; reads a clone, so the stream does not move.
    static bool IsPFB(const GInStream& stream);

private:
    // Reads the next header; false when the stream ends there.
    bool NextSegment();

    std::unique_ptr<GInStream> source;
    uint32_t segmentLength = 0;
    uint32_t segmentPosition = 0;
    bool ended = false;
    GBuffer chunk;
};
