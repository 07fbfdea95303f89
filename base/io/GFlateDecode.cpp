#include "base/io/GFlateDecode.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "base/core/GException.h"
#include "base/io/GZLibSupport.h"

using namespace GZLibSupport;

GFlateDecode::GFlateDecode(GInStream& src)
    : source(src),
      state(kNotStarted),
      faultPending(false),
      zs(std::make_unique<z_stream>()),
      delivered(0),
      outputLimit(0) {}

GFlateDecode::GFlateDecode(std::unique_ptr<GInStream> adopted)
    : source(std::move(adopted)),
      state(kNotStarted),
      faultPending(false),
      zs(std::make_unique<z_stream>()),
      delivered(0),
      outputLimit(0) {}

GFlateDecode::~GFlateDecode() { End(); }

void GFlateDecode::End() {
    if (state == kInflating) inflateEnd(zs.get());
    state = kEnded;
}

void GFlateDecode::Finish() {
    End();
    faultPending = false;
}

// Input the source can lend is inflated where it lies; it is asked again only
// when zlib has used all of it.
bool GFlateDecode::Refill() {
    const char* view = nullptr;
    int32_t got = TakeInput(source.Get(), input, kChunk, view);
    if (got <= 0) {
        zs->avail_in = 0;
        return false;
    }
    zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(view));
    zs->avail_in = static_cast<uInt>(got);
    return true;
}

void GFlateDecode::Start() {
    *zs = z_stream();
    PlaceBlocks(*zs);
    if (!Refill()) {
        state = kEnded;
        return;
    }
    if (inflateInit(zs.get()) != Z_OK) {
        state = kEnded;
        Fail();
    }
    state = kInflating;
}

void GFlateDecode::Reset() {
    End();
    state = kNotStarted;
    faultPending = false;
    if (source) source->Reset();
    delivered = 0;
}

std::unique_ptr<GInStream> GFlateDecode::Clone() const {
    if (!source) return std::make_unique<GFlateDecode>(nullptr);
    std::unique_ptr<GInStream> sourceClone = source->Clone();
    if (!sourceClone) return nullptr;
    sourceClone->Reset();
    auto clone = std::make_unique<GFlateDecode>(std::move(sourceClone));
    clone->outputLimit = outputLimit;
    GBuffer scratch;
    int64_t left = delivered;
    while (left > 0) {
        int32_t got = clone->Read(scratch, static_cast<int32_t>(std::min<int64_t>(left, kChunk)));
        if (got <= 0) break;
        left -= got;
    }
    return clone;
}

int32_t GFlateDecode::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max <= 0) return -1;
    if (faultPending) {
        faultPending = false;
        End();
        Fail();
    }
    if (state == kNotStarted) Start();
    int32_t produced = 0;
    bool fault = false;
    while (state == kInflating && MoreRoom(*zs, out, produced, max)) {
        int rc = inflate(zs.get(), Z_SYNC_FLUSH);
        produced = Produced(*zs, out);
        if (rc == Z_OK) {
            // A full output may leave decoded bytes inside zlib: the source
            // is asked again only when zlib has used up its input with room left.
            if (zs->avail_in == 0 && zs->avail_out != 0 && !Refill()) fault = true;
        } else if (rc == Z_BUF_ERROR) {
            if (zs->avail_in != 0)
                fault = true;
            else if (!Refill())
                fault = true;
        } else if (rc == Z_STREAM_END) {
            End();
        } else if (rc == Z_DATA_ERROR) {
            uint8_t last = zs->avail_in == 1 ? *zs->next_in : 0;
            if (zs->avail_in == 1 && (last == 10 || last == 13 || last == 32)) {
                End();
            } else {
                fault = true;
            }
        } else {
            fault = true;
        }
        if (!fault && outputLimit > 0 && delivered + produced > outputLimit) {
            produced = static_cast<int32_t>(outputLimit - delivered);
            fault = true;
        }
        if (fault) {
            End();
            break;
        }
    }
    out.SetLength(produced);
    if (fault) {
        // What came before the fault is handed out first.
        if (produced == 0) Fail();
        faultPending = true;
    }
    delivered += produced;
    return produced > 0 ? produced : -1;
}
