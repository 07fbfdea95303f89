#include "pdf/filters/GByteFilterStream.h"

GByteFilterStream::GByteFilterStream(GMaybeOwned<GInStream> src, int32_t chunk)
    : source(std::move(src)), ended(false), ahead(chunk) {}

GByteFilterStream::GByteFilterStream(const GByteFilterStream& other, std::unique_ptr<GInStream> sourceClone)
    : GInStream(other),
      source(GMaybeOwned<GInStream>(std::move(sourceClone))),
      pending(other.pending),
      ended(other.ended),
      ahead(other.ahead) {}

GByteFilterStream::~GByteFilterStream() = default;

void GByteFilterStream::Reset() {
    EmptyForRead(pending);
    ahead.Clear();
    ended = false;
    if (source) source->Reset();
}
