#include "base/io/GFlateEncode.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "base/core/GException.h"
#include "base/io/GZLibSupport.h"

using namespace GZLibSupport;

namespace {

constexpr int32_t kCloneSkipChunk = 4096;

// Finished compressors kept per thread, one per level, for the next encoder
// to reset instead of making a new one: zlib's 256 KB of state are set up
// (and their pages touched) once rather than once a stream. A reset state
// compresses exactly as a new one.
struct IdleStates {
    std::unique_ptr<z_stream> levels[10];
    ~IdleStates();
};

// Cleared when the thread's states go: an encoder that outlives them (a
// static of the main thread) makes and ends its own.
thread_local IdleStates* idleStates = nullptr;

IdleStates::~IdleStates() {
    idleStates = nullptr;
    for (std::unique_ptr<z_stream>& zs : levels)
        if (zs) deflateEnd(zs.get());
}

std::unique_ptr<z_stream>* IdleAt(int32_t level) {
    thread_local bool made = false;
    if (!made) {
        made = true;
        thread_local IdleStates idle;
        idleStates = &idle;
    }
    return idleStates ? &idleStates->levels[level] : nullptr;
}

}  // namespace

GFlateEncode::GFlateEncode(GInStream& src, int32_t lvl) : source(src), state(kDone), level(0), delivered(0) {
    Start(lvl);
}

GFlateEncode::GFlateEncode(std::unique_ptr<GInStream> adopted, int32_t lvl)
    : source(std::move(adopted)), state(kDone), level(0), delivered(0) {
    Start(lvl);
}

GFlateEncode::~GFlateEncode() { Release(); }

void GFlateEncode::Release() {
    if (!zs) return;
    std::unique_ptr<z_stream>* idle = IdleAt(level);
    if (idle && !*idle && deflateReset(zs.get()) == Z_OK) {
        *idle = std::move(zs);
        return;
    }
    deflateEnd(zs.get());
    zs.reset();
}

// The source has ended only when it gives nothing more, so a source that
// answers short reads before its end still has all its bytes compressed.
// Input the source can lend is compressed where it lies.
void GFlateEncode::TakeChunk() {
    const char* view = nullptr;
    int32_t got = TakeInput(source.Get(), input, kChunk, view);
    if (got <= 0) {
        input.SetLength(0);
        state = kFinishing;
        view = input.GetData();
        got = 0;
    }
    zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(view));
    zs->avail_in = static_cast<uInt>(got);
}

void GFlateEncode::Start(int32_t lvl) {
    Release();
    level = std::clamp(lvl, 0, 9);
    delivered = 0;
    const char* view = nullptr;
    int32_t got = TakeInput(source.Get(), input, kChunk, view);
    if (got <= 0) {
        input.SetLength(0);
        state = kDone;
        return;
    }
    std::unique_ptr<z_stream>* idle = IdleAt(level);
    if (idle && *idle) {
        zs = std::move(*idle);
    } else {
        zs = std::make_unique<z_stream>();
        PlaceBlocks(*zs);
    }
    if (zs->state == nullptr &&
        deflateInit2(zs.get(), level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        zs.reset();
        state = kDone;
        Fail();
    }
    zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(view));
    zs->avail_in = static_cast<uInt>(got);
    state = kMoreInput;
}

void GFlateEncode::Reset() {
    if (source) source->Reset();
    Release();
    input.SetLength(0);
    Start(level);
}

std::unique_ptr<GInStream> GFlateEncode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (source) {
        sourceClone = source->Clone();
        if (!sourceClone) return nullptr;
        sourceClone->Reset();
    }
    auto clone = std::make_unique<GFlateEncode>(std::move(sourceClone), level);
    GBuffer scratch;
    int64_t left = delivered;
    while (left > 0) {
        int32_t got = clone->Read(scratch, static_cast<int32_t>(std::min<int64_t>(left, kCloneSkipChunk)));
        if (got < 1) break;
        left -= got;
    }
    return clone;
}

int32_t GFlateEncode::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (state == kDone) return -1;
    if (max <= 0) return 0;
    int32_t produced = 0;
    while (state != kDone) {
        if (!MoreRoom(*zs, out, produced, max)) {
            // Full: the zlib state stays for the next read.
            out.SetLength(produced);
            delivered += produced;
            return produced;
        }
        int rc = deflate(zs.get(), state == kFinishing ? Z_FINISH : Z_NO_FLUSH);
        produced = Produced(*zs, out);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            out.SetLength(produced);
            Release();
            state = kDone;
            Fail();
        }
        if (rc == Z_STREAM_END) {
            state = kDone;
            input.SetLength(0);
        } else if (zs->avail_in == 0 && state == kMoreInput) {
            TakeChunk();
        }
    }
    Release();
    out.SetLength(produced);
    delivered += produced;
    return produced > 0 ? produced : -1;
}
