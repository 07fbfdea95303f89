#include "pdf/filters/GASCII85Decode.h"

#include <memory>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "pdf/filters/GFilterSupport.h"

namespace {

bool IsWhite(int c) { return c == 0 || (c >= 8 && c <= 13) || c == 32; }

[[noreturn]] void Invalid() { throw GSimpleException(GExceptionCode::kInvalidDecodeData); }

}  // namespace

GASCII85Decode::GASCII85Decode(GInStream& src) : GByteFilterStream(GMaybeOwned<GInStream>(src), kChunk) {}

GASCII85Decode::GASCII85Decode(std::unique_ptr<GInStream> adopted)
    : GByteFilterStream(GMaybeOwned<GInStream>(std::move(adopted)), kChunk) {}

GASCII85Decode::GASCII85Decode(const GASCII85Decode& other, std::unique_ptr<GInStream> sourceClone)
    : GByteFilterStream(other, std::move(sourceClone)) {}

GASCII85Decode::~GASCII85Decode() = default;

std::unique_ptr<GInStream> GASCII85Decode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GASCII85Decode(*this, std::move(sourceClone)));
}

int32_t GASCII85Decode::NextGroup(char* to) {
    uint32_t digits[5];
    int n = 0;
    for (;;) {
        int c = NextByte();
        if (c < 0) {
            if (n == 1) throw GSimpleException(GExceptionCode::kUnexpectedEnd);
            ended = true;
            break;
        }
        if (IsWhite(c)) continue;
        if (c >= '!' && c <= 'u') {
            digits[n++] = static_cast<uint32_t>(c - '!');
            if (n == 5) break;
            continue;
        }
        if (c == 'z') {
            if (n != 0) Invalid();
            to[0] = to[1] = to[2] = to[3] = 0;
            return 4;
        }
        if (c != '~') Invalid();
        do {
            c = NextByte();
        } while (c >= 0 && IsWhite(c));
        // A marker cut after its "~" by the end of the data still ends it.
        if (c >= 0 && c != '>') Invalid();
        if (n == 1) throw GSimpleException(GExceptionCode::kUnexpectedEnd);
        ended = true;
        break;
    }
    if (n == 0) return 0;
    if (n == 5) {
        uint64_t value = 0;
        for (int i = 0; i < 5; ++i) value = value * 85 + digits[i];
        if (value > 0xFFFFFFFFull) Invalid();
        auto v = static_cast<uint32_t>(value);
        to[0] = static_cast<char>(v >> 24);
        to[1] = static_cast<char>(v >> 16);
        to[2] = static_cast<char>(v >> 8);
        to[3] = static_cast<char>(v);
        return 4;
    }
    // A final partial group: missing digits count as 0, then the value rises
    // to the next multiple of the part that is dropped (32-bit arithmetic).
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) value = value * 85 + (i < n ? digits[i] : 0);
    const int dropped = 5 - n;
    const uint32_t unit = dropped == 3 ? 0x1000000u : dropped == 2 ? 0x10000u : 0x100u;
    if (value % unit != 0) value += unit - value % unit;
    for (int i = 0; i < n - 1; ++i) to[i] = static_cast<char>(value >> (24 - 8 * i));
    return n - 1;
}

int32_t GASCII85Decode::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return -1;
    }
    GFilterSupport::TakePending(pending, out);
    int32_t length = out.GetLength();
    char* data = nullptr;
    int32_t size = 0;
    while (length < max && !ended) {
        if (length + 4 > size) {
            data = GFilterSupport::Grow(out, length + 4, int64_t{max} + 4);
            size = out.GetLength();
        }
        length += NextGroup(data + length);
    }
    out.SetLength(length);
    return GFilterSupport::HoldBack(out, max, pending);
}
