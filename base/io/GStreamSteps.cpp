#include "base/io/GStreamSteps.h"

#include <algorithm>

#include "base/io/GInStream.h"

namespace GStreamSteps {

int32_t AppendFull(GInStream& source, GBuffer& out, int32_t n) {
    if (n <= 0) return 0;
    int32_t total = 0;
    if (out.GetLength() == 0) {
        // Straight into out while it is empty: no copy in the common case.
        int32_t first = source.Read(out, n);
        if (first <= 0) {
            GInStream::EmptyForRead(out);
            return 0;
        }
        total = first;
    }
    GBuffer chunk;
    while (total < n) {
        int32_t more = source.Read(chunk, n - total);
        if (more <= 0) break;
        out.Append(chunk.GetData(), more);
        total += more;
    }
    return total;
}

char* Grow(GBuffer& out, int64_t need, int64_t cap) {
    int64_t size = std::max<int64_t>(4096, int64_t{out.GetLength()} * 2);
    size = std::max(need, std::min(size, cap));
    if (size > GBuffer::kMaxLength) size = std::max<int64_t>(need, GBuffer::kMaxLength);
    out.SetLength(static_cast<int32_t>(size));
    return out.GetWritableData();
}

void TakePending(GBuffer& pending, GBuffer& out) {
    GInStream::EmptyForRead(out);
    if (pending.GetLength() > 0) {
        out.Swap(pending);
        GInStream::EmptyForRead(pending);
    }
}

int32_t HoldBack(GBuffer& out, int32_t max, GBuffer& pending) {
    const int32_t length = out.GetLength();
    if (length > max) {
        pending.Assign(out.GetData() + max, length - max);
        out.SetLength(max);
    }
    return out.GetLength() > 0 ? out.GetLength() : -1;
}

bool CloneSource(const GMaybeOwned<GInStream>& source, std::unique_ptr<GInStream>& clone) {
    clone = source ? source->Clone() : nullptr;
    return !source || clone != nullptr;
}

}  // namespace GStreamSteps
