#include "pdf/filters/GASCII85Encode.h"

#include <algorithm>

#include "pdf/filters/GFilterSupport.h"

GASCII85Encode::GASCII85Encode(GInStream& src) : GByteFilterStream(GMaybeOwned<GInStream>(src), 0) {}

GASCII85Encode::GASCII85Encode(std::unique_ptr<GInStream> adopted)
    : GByteFilterStream(GMaybeOwned<GInStream>(std::move(adopted)), 0) {}

GASCII85Encode::GASCII85Encode(const GASCII85Encode& other, std::unique_ptr<GInStream> sourceClone)
    : GByteFilterStream(other, std::move(sourceClone)) {}

GASCII85Encode::~GASCII85Encode() = default;

std::unique_ptr<GInStream> GASCII85Encode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GASCII85Encode(*this, std::move(sourceClone)));
}

int32_t GASCII85Encode::EncodeGroup(const uint8_t* bytes, int32_t k, char* to) {
    uint32_t v = 0;
    for (int32_t i = 0; i < 4; ++i) v = (v << 8) | (i < k ? bytes[i] : 0u);
    if (k == 4 && v == 0) {
        to[0] = 'z';
        return 1;
    }
    char digits[5];
    for (int i = 4; i >= 0; --i) {
        digits[i] = static_cast<char>('!' + v % 85);
        v /= 85;
    }
    const int32_t n = k == 4 ? 5 : k + 1;
    std::copy(digits, digits + n, to);
    return n;
}

int32_t GASCII85Encode::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return ended && pending.GetLength() == 0 ? -1 : 0;
    }
    GFilterSupport::TakePending(pending, out);
    int32_t length = out.GetLength();
    while (length < max && !ended) {
        // Four source bytes for every five characters still wanted.
        const int64_t want = (int64_t{max} - length - 1) / 5 + 1;
        const int32_t ask = static_cast<int32_t>(std::min<int64_t>(want, 1 << 18) * 4);
        EmptyForRead(input);
        const int32_t got = source ? GFilterSupport::AppendFull(*source, input, ask) : 0;
        const int32_t groups = (got + 3) / 4;
        char* data =
            GFilterSupport::Grow(out, int64_t{length} + groups * 5 + 2, int64_t{length} + groups * 5 + 2);
        const auto* bytes = reinterpret_cast<const uint8_t*>(input.GetData());
        for (int32_t at = 0; at < got; at += 4)
            length += EncodeGroup(bytes + at, std::min(4, got - at), data + length);
        if (got < ask) {
            data[length++] = '~';
            data[length++] = '>';
            ended = true;
        }
        out.SetLength(length);
    }
    out.SetLength(length);
    return GFilterSupport::HoldBack(out, max, pending);
}
