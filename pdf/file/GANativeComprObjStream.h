#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"

template <class T>
class GArray;

// The objects of an object stream, from First on, seen as one PDF array:
// "[ ", the source's bytes, then a space, "]" and a zero byte. The object
// parser reads it as an array whose elements are the stream's objects in
// their order.
class GANativeComprObjStream : public GInStream {
public:
    // The most decoded bytes an object stream may hold: reading past them
    // fails instead of parsing whatever a decompression bomb expands to.
    static constexpr int64_t kMaxDecodedBytes = int64_t{32} << 20;

    explicit GANativeComprObjStream(std::unique_ptr<GInStream> adopted);
    ~GANativeComprObjStream() override;

    // Null when the source cannot be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    std::unique_ptr<GInStream> source;
    GBuffer pending;
    bool suffixAdded = false;
};

// Reads count pairs (object number, offset) of an object stream's header
// from data (taken over: the bytes before First); false when a pair is
// missing. Tokens other than integers are passed over.
bool GAReadObjectStreamHeader(std::unique_ptr<GInStream> data, int32_t count, GArray<uint32_t>& numbers,
                              GArray<int64_t>& offsets);
// The same for a decoded object stream in memory: the header is the bytes
// before first (all of them when there are fewer).
bool GAReadObjectStreamHeader(const GBuffer& bytes, int64_t first, int32_t count, GArray<uint32_t>& numbers,
                              GArray<int64_t>& offsets);
