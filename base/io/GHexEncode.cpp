#include "base/io/GHexEncode.h"

#include <algorithm>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"

namespace {

constexpr char kDigits[] = "0123456789abcdef";

}  // namespace

GHexEncode::GHexEncode(GInStream& src, bool withTrailer)
    : source(src), pending(0), ended(false), trailer(withTrailer) {}

GHexEncode::GHexEncode(std::unique_ptr<GInStream> adopted, bool withTrailer)
    : source(std::move(adopted)), pending(0), ended(false), trailer(withTrailer) {}

GHexEncode::~GHexEncode() = default;

std::unique_ptr<GInStream> GHexEncode::Clone() const {
    std::unique_ptr<GInStream> sourceClone(source->Clone());
    if (!sourceClone) {
        return nullptr;
    }
    auto clone = std::make_unique<GHexEncode>(std::move(sourceClone), trailer);
    clone->pending = pending;
    clone->ended = ended;
    return clone;
}

void GHexEncode::Reset() {
    source->Reset();
    ended = false;
    pending = 0;
}

int32_t GHexEncode::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (ended) {
        return -1;
    }
    if (max < 1) {
        return 0;
    }
    // Bytes to ask for: as many as fill max characters with the pending digit.
    int64_t d = max;
    if (max % 2 != 0) {
        d = pending ? int64_t{max} - 1 : int64_t{max} + 1;
    }
    int32_t want = static_cast<int32_t>(d / 2);
    int32_t got = 0;
    bool sourceEnded = false;
    if (want >= 1) {
        int32_t r = source->Read(scratch, want);
        got = r > 0 ? r : 0;
        sourceEnded = r != want;
    }
    int32_t n = static_cast<int32_t>(std::min<int64_t>(max, 2 * int64_t{got} + (pending ? 1 : 0)));
    out.SetLength(n + 1);
    char* dst = out.GetWritableData();
    char* p = dst;
    char* limit = dst + n;
    if (pending && p < limit) {
        *p++ = pending;
        pending = 0;
    }
    const auto* src = reinterpret_cast<const uint8_t*>(scratch.GetData());
    for (int32_t i = 0; i < got && p < limit; ++i) {
        uint8_t b = src[i];
        *p++ = kDigits[b >> 4];
        if (p < limit) {
            *p++ = kDigits[b & 0x0F];
        } else {
            pending = kDigits[b & 0x0F];
        }
    }
    if (sourceEnded) {
        if (trailer) {
            *p++ = '>';
        }
        ended = true;
    }
    int32_t count = static_cast<int32_t>(p - dst);
    out.SetLength(count);
    if (count == 0) {
        return ended ? -1 : 0;
    }
    return count;
}

int32_t GHexEncode::EncodeBuffer(const GBuffer& in, GBuffer& out) {
    if (&in == &out) {
        GBuffer copy(in);
        return EncodeBuffer(copy, out);
    }
    int32_t n = in.GetLength();
    if (out.GetLength() + 2 * int64_t{n} > GBuffer::kMaxLength) {
        throw GSimpleException(GExceptionCode::kBufferTooLong);
    }
    int32_t before = out.GetLength();
    out.Reserve(before + 2 * n);
    out.SetLength(before + 2 * n);
    char* dst = out.GetWritableData() + before;
    const auto* src = reinterpret_cast<const uint8_t*>(in.GetData());
    for (int32_t i = 0; i < n; ++i) {
        *dst++ = kDigits[src[i] >> 4];
        *dst++ = kDigits[src[i] & 0x0F];
    }
    return n;
}
