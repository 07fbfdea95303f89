#include "base/io/GBufferedInStreamDecorator.h"

#include <algorithm>
#include <climits>
#include <new>
#include <typeinfo>

GBufferedInStreamDecorator::GBufferedInStreamDecorator(GInStream& src, int32_t size)
    : chunkSize(size < 1 ? 1 : size),
      source(src),
      inPrevious(false),
      cursor(nullptr),
      chunkStart(nullptr),
      chunkEnd(nullptr),
      markDistance(-1) {}

GBufferedInStreamDecorator::GBufferedInStreamDecorator(std::unique_ptr<GInStream> adopted, int32_t size)
    : chunkSize(size < 1 ? 1 : size),
      source(std::move(adopted)),
      inPrevious(false),
      cursor(nullptr),
      chunkStart(nullptr),
      chunkEnd(nullptr),
      markDistance(-1) {}

GBufferedInStreamDecorator::GBufferedInStreamDecorator(const GBufferedInStreamDecorator& other)
    : GBufferedInStreamDecorator(other, std::unique_ptr<GInStream>(CloneOrThrow(*other.source))) {}

GBufferedInStreamDecorator::GBufferedInStreamDecorator(const GBufferedInStreamDecorator& other,
                                                       std::unique_ptr<GInStream> sourceClone)
    : GBufferedInStream(other),
      chunkSize(other.chunkSize),
      source(std::move(sourceClone)),
      inPrevious(other.inPrevious),
      cursor(nullptr),
      chunkStart(nullptr),
      chunkEnd(nullptr),
      markDistance(other.markDistance) {
    // Copies of their own: the chunks may borrow the source's bytes, which
    // need not outlive the source the copy does not share.
    current.Assign(other.current.GetData(), other.current.GetLength());
    previous.Assign(other.previous.GetData(), other.previous.GetLength());
    if (other.cursor) {
        Rebase(static_cast<int32_t>(other.cursor - other.chunkStart));
    }
}

GBufferedInStreamDecorator::~GBufferedInStreamDecorator() = default;

std::unique_ptr<GInStream> GBufferedInStreamDecorator::Clone() const {
    std::unique_ptr<GInStream> sourceClone(source->Clone());
    if (!sourceClone) {
        return nullptr;
    }
    return std::unique_ptr<GInStream>(new GBufferedInStreamDecorator(*this, std::move(sourceClone)));
}

void GBufferedInStreamDecorator::Rebase(int32_t offset) {
    chunkStart = current.GetData();
    chunkEnd = chunkStart + current.GetLength();
    cursor = chunkStart + offset;
}

void GBufferedInStreamDecorator::CountTowardMark(int32_t n) {
    // Saturates: a mark that far back is out of reach of the history anyway.
    if (markDistance >= 0) {
        markDistance = static_cast<int32_t>(std::min<int64_t>(int64_t{markDistance} + n, INT32_MAX));
    }
}

int32_t GBufferedInStreamDecorator::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max < 1) {
        return -1;
    }
    int32_t delivered = 0;
    // The common case, a read that the current chunk satisfies, is one copy.
    if (cursor) {
        int32_t take = static_cast<int32_t>(std::min<int64_t>(chunkEnd - cursor, max));
        if (take > 0) {
            out.Assign(cursor, take);
            cursor += take;
            delivered = take;
        }
    }
    while (delivered < max && NextChunk()) {
        int32_t take = static_cast<int32_t>(std::min<int64_t>(chunkEnd - cursor, max - delivered));
        if (take > 0) {
            out.Append(cursor, take);
            cursor += take;
            delivered += take;
        }
    }
    CountTowardMark(delivered);
    return delivered > 0 ? delivered : -1;
}

bool GBufferedInStreamDecorator::NextChunk() {
    if (inPrevious) {
        // The reader has used up the older chunk; it goes on at the start
        // of the newer one.
        current.Swap(previous);
        inPrevious = false;
    } else {
        EmptyForRead(scratch);
        // A source that keeps the bytes it lends is not copied: the chunk
        // borrows them.
        const char* view = nullptr;
        int32_t got = source->KeepsLentBytes() ? source->ReadView(view, chunkSize) : 0;
        if (got > 0) {
            scratch.Attach(view, got);
        } else {
            got = source->Read(scratch, chunkSize);
        }
        if (got <= 0) {
            return false;
        }
        // A view lent from the current chunk stays valid: its storage moves
        // to previous, untouched until the next rotation.
        previous.Swap(current);
        current.Swap(scratch);
        EmptyForRead(scratch);
    }
    Rebase(0);
    return true;
}

int32_t GBufferedInStreamDecorator::ReadView(const char*& view, int32_t max) {
    // As for memory streams: a derived decorator is read through its Read.
    if (max < 1 || typeid(*this) != typeid(GBufferedInStreamDecorator)) {
        return 0;
    }
    if ((!cursor || cursor == chunkEnd) && !NextChunk()) {
        return 0;
    }
    auto n = static_cast<int32_t>(std::min<int64_t>(chunkEnd - cursor, max));
    if (n <= 0) {
        return 0;
    }
    view = cursor;
    cursor += n;
    CountTowardMark(n);
    return n;
}

int32_t GBufferedInStreamDecorator::PutBack(int32_t n) {
    int32_t result = 0;
    if (n > 0) {
        int32_t b = cursor ? static_cast<int32_t>(std::min<int64_t>(cursor - chunkStart, n)) : 0;
        if (b > 0) {
            cursor -= b;
        }
        result = b;
        if (b < n && !inPrevious) {
            // Step into the older chunk, from its end.
            current.Swap(previous);
            inPrevious = true;
            Rebase(current.GetLength());
            int32_t more = std::min(current.GetLength(), n - b);
            cursor -= more;
            result += more;
        }
    }
    if (markDistance >= 0) {
        markDistance -= result;
        if (markDistance < 0) {
            markDistance = -1;
        }
    }
    return result;
}

void GBufferedInStreamDecorator::SetMark() { markDistance = 0; }

int32_t GBufferedInStreamDecorator::GotoMark() {
    int32_t distance = markDistance;
    int32_t result = distance;
    if (distance > 0) {
        result = PutBack(distance);
    }
    markDistance = -1;
    return result;
}

void GBufferedInStreamDecorator::Reset() {
    source->Reset();
    EmptyForRead(current);
    EmptyForRead(previous);
    inPrevious = false;
    cursor = chunkStart = chunkEnd = nullptr;
    markDistance = -1;
}
