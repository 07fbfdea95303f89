#include "fonts/encodings/GFStripperASCIIHex.h"

#include <algorithm>

namespace {

// The value of a hex digit, or -1.
int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

GFStripperASCIIHex::GFStripperASCIIHex(std::unique_ptr<GInStream> s) : source(std::move(s)) {}

GFStripperASCIIHex::GFStripperASCIIHex(const GFStripperASCIIHex& other)
    : GInStream(other), source(CloneOrThrow(*other.source)) {}

GFStripperASCIIHex::~GFStripperASCIIHex() = default;

std::unique_ptr<GInStream> GFStripperASCIIHex::Clone() const {
    return std::make_unique<GFStripperASCIIHex>(*this);
}

int32_t GFStripperASCIIHex::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max <= 0) return -1;
    out.Reserve(max);
    char* target = out.GetWritableData();
    int32_t count = 0;
    int pending = -1;
    while (count < max) {
        int64_t want = 2 * static_cast<int64_t>(max - count) - (pending >= 0 ? 1 : 0);
        want = std::min<int64_t>(want, kMaxRequest);
        const int32_t got = source->Read(chunk, static_cast<int32_t>(want));
        if (got <= 0) break;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(chunk.GetData());
        for (int32_t i = 0; i < got; ++i) {
            const int value = HexValue(p[i]);
            if (value < 0) continue;
            if (pending < 0) {
                pending = value;
            } else {
                target[count++] = static_cast<char>(pending * 16 + value);
                pending = -1;
            }
        }
    }
    if (pending >= 0 && count < max) target[count++] = static_cast<char>(pending * 16);
    out.SetLength(count);
    return count > 0 ? count : -1;
}

void GFStripperASCIIHex::Reset() { source->Reset(); }
