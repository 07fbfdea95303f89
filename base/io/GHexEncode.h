#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// Reads bytes from its source and delivers their lower-case hexadecimal text,
// high digit first, optionally followed by '>' at the end. A read never
// delivers more than max characters, the trailer included; a byte whose high
// digit fits but whose low digit does not leaves that digit pending.
//
// The source's end is recognised by a short read, as the stream contract
// promises.
class GHexEncode : public GInStream {
public:
    // Borrows source; the caller keeps it alive.
    GHexEncode(GInStream& source, bool trailer);
    // Takes over a heap source; deleted with this encoder.
    GHexEncode(std::unique_ptr<GInStream> adopted, bool trailer);
    ~GHexEncode() override;

    // Null when the source cannot be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // Appends the two hex digits of every byte of in to out; returns in's length.
    static int32_t EncodeBuffer(const GBuffer& in, GBuffer& out);

private:
    GMaybeOwned<GInStream> source;
    char pending;
    bool ended;
    bool trailer;
    GBuffer scratch;
};
