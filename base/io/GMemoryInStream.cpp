#include "base/io/GMemoryInStream.h"

#include <algorithm>
#include <typeinfo>

#include "base/core/GBuffer.h"

void GSharedBufferHolder::Release(GSharedBufferHolder*& holder) {
    if (holder && --holder->useCount == 0) {
        delete holder->buffer;
        delete holder;
    }
    holder = nullptr;
}

GMemoryInStream::GMemoryInStream(const GBuffer& buffer)
    : borrowed(&buffer), shared(nullptr), position(0), mark(-1) {}

GMemoryInStream::GMemoryInStream(GBuffer* adopted)
    : borrowed(nullptr), shared(nullptr), position(0), mark(-1) {
    shared = new GSharedBufferHolder(adopted ? adopted : new GBuffer());
}

GMemoryInStream::GMemoryInStream(const GMemoryInStream& other)
    : GBufferedInStream(other),
      borrowed(nullptr),
      shared(nullptr),
      position(other.position),
      mark(other.mark) {
    if (other.borrowed) {
        shared = new GSharedBufferHolder(new GBuffer(*other.borrowed));
    } else {
        shared = other.shared;
        ++shared->useCount;
    }
}

GMemoryInStream::~GMemoryInStream() { GSharedBufferHolder::Release(shared); }

GInStream* GMemoryInStream::Clone() const { return new GMemoryInStream(*this); }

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
    if (n > position) {
        int32_t back = position;
        position = 0;
        return back;
    }
    position -= n;
    return n;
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
