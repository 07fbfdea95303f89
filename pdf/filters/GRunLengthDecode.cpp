#include "pdf/filters/GRunLengthDecode.h"

#include <algorithm>
#include <cstring>

#include "pdf/filters/GFilterSupport.h"

GRunLengthDecode::GRunLengthDecode(GInStream& src) : GByteFilterStream(GMaybeOwned<GInStream>(src), kChunk) {}

GRunLengthDecode::GRunLengthDecode(std::unique_ptr<GInStream> adopted)
    : GByteFilterStream(GMaybeOwned<GInStream>(std::move(adopted)), kChunk) {}

GRunLengthDecode::GRunLengthDecode(const GRunLengthDecode& other, std::unique_ptr<GInStream> sourceClone)
    : GByteFilterStream(other, std::move(sourceClone)) {}

GRunLengthDecode::~GRunLengthDecode() = default;

std::unique_ptr<GInStream> GRunLengthDecode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GRunLengthDecode(*this, std::move(sourceClone)));
}

int32_t GRunLengthDecode::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return -1;
    }
    GFilterSupport::TakePending(pending, out);
    int32_t length = out.GetLength();
    char* data = nullptr;
    int32_t size = 0;
    while (length < max && !ended) {
        const int L = NextByte();
        if (L < 0) break;
        if (L == 128) {
            ended = true;
            break;
        }
        if (length + 128 > size) {
            data = GFilterSupport::Grow(out, length + 128, int64_t{max} + 128);
            size = out.GetLength();
        }
        if (L < 128) {
            for (int need = L + 1; need > 0;) {
                // Literals come straight from the read-ahead where they can.
                const int32_t n = std::min<int32_t>(need, ahead.Left());
                if (n > 0) {
                    std::memcpy(data + length, ahead.View(), static_cast<size_t>(n));
                    ahead.Take(n);
                    length += n;
                    need -= n;
                    continue;
                }
                const int b = NextByte();
                if (b < 0) break;
                data[length++] = static_cast<char>(b);
                --need;
            }
        } else {
            const int b = NextByte();
            if (b < 0) break;
            for (int i = 0; i < 257 - L; ++i) data[length++] = static_cast<char>(b);
        }
    }
    out.SetLength(length);
    return GFilterSupport::HoldBack(out, max, pending);
}
