#pragma once

#include <cstdint>
#include <memory>

#include "base/io/GMemoryInStream.h"

class GBuffer;

// The font engine's memory stream: bytes it owns or shares with other
// holders, read like GMemoryInStream, and handed to FreeType without a copy
// (GetData). Clones share the bytes and keep the position and mark.
class GFMemoryInStream : public GMemoryInStream {
public:
    // Takes the bytes over; null reads as empty.
    explicit GFMemoryInStream(std::unique_ptr<GBuffer> bytes);
    // Shares the holder with its other owners.
    explicit GFMemoryInStream(GRef<GSharedBufferHolder> holder);
    GFMemoryInStream(const GFMemoryInStream& other);
    ~GFMemoryInStream() override;

    std::unique_ptr<GInStream> Clone() const override;

    const char* GetData() const;
};
