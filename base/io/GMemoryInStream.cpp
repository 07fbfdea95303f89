#include "base/io/GMemoryInStream.h"

#include <algorithm>
#include <typeinfo>

#include "base/core/GBuffer.h"

GSharedBufferHolder::GSharedBufferHolder(std::unique_ptr<GBuffer> b) : buffer(std::move(b)) {}

GSharedBufferHolder::~GSharedBufferHolder() = default;

GMemoryInStream::GMemoryInStream(const GBuffer& buffer) : borrowed(&buffer), position(0), mark(-1) {}

GMemoryInStream::GMemoryInStream(GBuffer* adopted) : borrowed(nullptr), position(0), mark(-1) {
    std::unique_ptr<GBuffer> taken(adopted);
    shared = GMakeRef<GSharedBufferHolder>(taken ? std::move(taken) : std::make_unique<GBuffer>());
}

GMemoryInStream::GMemoryInStream(GRef<GSharedBufferHolder> holder)
    : borrowed(nullptr),
      shared(holder ? std::move(holder) : GMakeRef<GSharedBufferHolder>(std::make_unique<GBuffer>())),
      position(0),
      mark(-1) {}

GMemoryInStream::GMemoryInStream(const GMemoryInStream& other)
    : GBufferedInStream(other),
      borrowed(nullptr),
      shared(other.borrowed ? GMakeRef<GSharedBufferHolder>(std::make_unique<GBuffer>(*other.borrowed))
                            : other.shared),
      position(other.position),
      mark(other.mark) {}

GMemoryInStream::~GMemoryInStream() = default;

std::unique_ptr<GInStream> GMemoryInStream::Clone() const { return std::make_unique<GMemoryInStream>(*this); }

int32_t GMemoryInStream::Read(GBuffer& out, int32_t max) {
    const GBuffer& buffer = Buffer();
    int32_t n = std::min(max, buffer.GetLength() - position);
    if (n <= 0) {
        EmptyForRead(out);
        return -1;
    }
    // Assign copies into out's own storage, reusing it when large enough.
    out.Assign(buffer.GetData() + position, n);
    position += n;
    return n;
}

bool GMemoryInStream::Lends() const { return typeid(*this) == typeid(GMemoryInStream); }

bool GMemoryInStream::KeepsLentBytes() const { return Lends(); }

int32_t GMemoryInStream::ReadView(const char*& view, int32_t max) {
    if (!Lends()) {
        return 0;
    }
    const GBuffer& buffer = Buffer();
    int32_t n = std::min(max, buffer.GetLength() - position);
    if (n <= 0) {
        return 0;
    }
    view = buffer.GetData() + position;
    position += n;
    return n;
}

int64_t GMemoryInStream::Skip(int64_t n) {
    int64_t step = std::min<int64_t>(n, Buffer().GetLength() - position);
    if (step <= 0) {
        return 0;
    }
    position += static_cast<int32_t>(step);
    return step;
}

void GMemoryInStream::Reset() {
    position = 0;
    mark = -1;
}

int32_t GMemoryInStream::PutBack(int32_t n) {
    if (n <= 0) {
        return 0;
    }
    int32_t back = std::min(n, position);
    position -= back;
    // Stepping back behind the mark drops it, as the buffered decorator
    // does: going to it would be a step forward.
    if (position < mark) {
        mark = -1;
    }
    return back;
}

void GMemoryInStream::SetMark() { mark = position; }

int32_t GMemoryInStream::GotoMark() {
    if (mark < 0) {
        return -1;
    }
    int32_t back = position - mark;
    position = mark;
    mark = -1;
    return back;
}

int32_t GMemoryInStream::GetLength() const { return Buffer().GetLength(); }
