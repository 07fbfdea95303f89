#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// Unscrambles the bytes read from its source; the counterpart of
// GEncryptOutStream, and like it obfuscation only (see GScramble). It cannot
// be cloned, and Reset does nothing (the source is not reset either).
class GDecryptInStream : public GInStream {
public:
    // Borrows source; the caller keeps it alive.
    explicit GDecryptInStream(GInStream& source);
    // Takes over a heap source; deleted with this stream.
    explicit GDecryptInStream(std::unique_ptr<GInStream> adopted);
    ~GDecryptInStream() override;

    // Always null.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    GMaybeOwned<GInStream> source;
};
