#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

struct z_stream_s;

// Reads bytes from its source and delivers their compression in the zlib
// format (RFC 1950): deflate with a 15-bit window, memory level 8 and the
// default strategy, at a level from 0 to 9. An empty source gives no bytes at
// all, not an empty zlib stream. Failures of zlib throw GSimpleException 2455.
class GFlateEncode : public GInStream {
public:
    static constexpr int32_t kChunk = 102400;

    // Borrows source; the caller keeps it alive. Starts at once, reading the
    // first chunk (at most kChunk bytes; bytes the source lends are taken as
    // far as it lends them).
    GFlateEncode(GInStream& source, int32_t level);
    // Takes over source (null: an empty source); deleted with this encoder
    // (also when construction fails).
    GFlateEncode(std::unique_ptr<GInStream> adopted, int32_t level);
    ~GFlateEncode() override;

    // Owns a clone of the source and continues where this encoder stands.
    // Null when the source cannot be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // (Re)starts compression from the source's current position at level,
    // clamped to 0..9.
    virtual void Start(int32_t level);

    int32_t GetLevel() const { return level; }
    int64_t GetDelivered() const { return delivered; }

private:
    enum State : int32_t { kMoreInput = 0, kFinishing = 1, kDone = 2 };

    void Release();
    void TakeChunk();

    GMaybeOwned<GInStream> source;
    std::unique_ptr<z_stream_s> zs;
    GBuffer input;
    State state;
    int32_t level;
    int64_t delivered;
};
