#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

struct z_stream_s;

// Reads zlib-format data (RFC 1950 around deflate) from its source and
// delivers the decompressed bytes. The source is read in chunks of at most
// kChunk bytes, bytes it lends are taken as far as it lends them; after the
// end of the zlib data it is not read again. One read asking for all the
// output into a buffer that already owns room for it is one zlib call.
//
// Endings: the zlib end mark, a single trailing line feed, carriage return or
// space where zlib sees damage, and an empty source end the data quietly. A
// stream that is damaged, or whose source ends before the end mark, delivers
// what was decoded before the fault, then throws GSimpleException 2455 once;
// later reads answer -1. Any other zlib failure throws 2455 at once.
class GFlateDecode : public GInStream {
public:
    static constexpr int32_t kChunk = 102400;

    // Borrows source; the caller keeps it alive.
    explicit GFlateDecode(GInStream& source);
    // Takes over source (null: an empty source); deleted with this decoder
    // (also when construction fails).
    explicit GFlateDecode(std::unique_ptr<GInStream> adopted);
    ~GFlateDecode() override;

    // Owns a clone of the source and continues where this decoder stands.
    // Null when the source cannot be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // Ends decompression now; later reads answer -1.
    void Finish();

    // Bytes delivered since construction or the last reset.
    int64_t GetDelivered() const { return delivered; }
    // More decoded bytes than limit (0: no limit) throw 2455, a guard against
    // data that expands without bound.
    void SetOutputLimit(int64_t limit) { outputLimit = limit; }

private:
    enum State : int32_t { kNotStarted = 0, kInflating = 1, kEnded = 2 };

    void Start();
    void End();
    bool Refill();

    GMaybeOwned<GInStream> source;
    State state;
    // A fault met after output in the same read, thrown by the next read.
    bool faultPending;
    std::unique_ptr<z_stream_s> zs;
    GBuffer input;
    int64_t delivered;
    int64_t outputLimit;
};
