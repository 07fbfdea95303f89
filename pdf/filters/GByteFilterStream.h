#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"
#include "pdf/filters/GFilterSupport.h"

// The state every filter shares that takes its source a byte at a time: the
// source, the read-ahead chunk, the output a read could not take and the end
// flag. Reset empties them and resets the source; the copy form continues
// over a clone of the source.
class GByteFilterStream : public GInStream {
public:
    ~GByteFilterStream() override;
    void Reset() override;

protected:
    GByteFilterStream(GMaybeOwned<GInStream> source, int32_t chunk);
    GByteFilterStream(const GByteFilterStream& other, std::unique_ptr<GInStream> sourceClone);

    int NextByte() { return ahead.Next(source.Get()); }

    GMaybeOwned<GInStream> source;
    GBuffer pending;
    bool ended;
    GFilterSupport::ReadAhead ahead;
};
