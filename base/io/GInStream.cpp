#include "base/io/GInStream.h"

#include <algorithm>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"

GInStream::~GInStream() = default;

std::unique_ptr<GInStream> GInStream::CloneOrThrow(const GInStream& source) {
    std::unique_ptr<GInStream> clone = source.Clone();
    if (!clone) throw GSimpleException(GExceptionCode::kGeneral);
    return clone;
}

int64_t GInStream::Skip(int64_t n) {
    GBuffer scratch;
    int64_t total = 0;
    while (n > 0) {
        int32_t got = Read(scratch, static_cast<int32_t>(std::min<int64_t>(n, kSkipChunk)));
        if (got <= 0) {
            break;
        }
        n -= got;
        total += got;
    }
    return total;
}

int32_t GInStream::ReadView(const char*&, int32_t) { return 0; }

bool GInStream::KeepsLentBytes() const { return false; }

void GInStream::EmptyForRead(GBuffer& out) {
    if (out.OwnsStorage()) {
        out.SetLength(0);
    } else if (out.GetLength() != 0 || out.GetCapacity() != 0) {
        out = GBuffer();
    }
}
