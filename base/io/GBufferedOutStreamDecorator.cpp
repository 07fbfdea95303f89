/*
 * Writes gather in one pending buffer until the next one would fill it; then everything goes to
 * the sink in a single call, pending bytes first, so byte order is kept.
 */
#include "base/io/GBufferedOutStreamDecorator.h"

#include "base/core/GException.h"

GBufferedOutStreamDecorator::GBufferedOutStreamDecorator(GOutStream& s, int32_t size)
    : bufferSize(size), sink(s) {
    pending.Reserve(size > 0 ? size : 0);
}

GBufferedOutStreamDecorator::GBufferedOutStreamDecorator(std::unique_ptr<GOutStream> adopted, int32_t size)
    : bufferSize(size), sink(std::move(adopted)) {
    pending.Reserve(size > 0 ? size : 0);
}

GBufferedOutStreamDecorator::~GBufferedOutStreamDecorator() {
    try {
        Flush();
    } catch (const GException&) {
    }
}

int32_t GBufferedOutStreamDecorator::Write(const GBuffer& data) {
    int32_t n = data.GetLength();
    // Summed in 64 bits so that it cannot overflow. With size 8 and 5 bytes pending, 2 more wait
    // (7 < 8), but 3 more send all 8 on.
    if (int64_t{pending.GetLength()} + n < bufferSize) {
        pending.Append(data.GetData(), n);
    } else if (pending.GetLength() == 0) {
        // With nothing pending, a large write skips the copy.
        sink->Write(data);
    } else {
        pending.Append(data.GetData(), n);
        sink->Write(pending);
        pending.SetLength(0);
    }
    return n;
}

void GBufferedOutStreamDecorator::Flush() {
    if (pending.GetLength() > 0) {
        sink->Write(pending);
        pending.SetLength(0);
    }
    sink->Flush();
}
