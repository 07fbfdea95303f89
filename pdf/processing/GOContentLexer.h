#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GSet.h"

class GAStream;

// The byte source of a content's lexer: the content's streams read one
// after another, decoded, with one space between two streams, served in
// chunks. The scanner reads one byte at a time and may step back one byte
// between two forward reads, also across the start of a chunk.
//
// This source holds the joined streams in memory and serves them in
// windows of the chunk size; a source that reads the streams chunk by chunk
// keeps the same interface.
class GOContentLexer {
public:
    static constexpr int32_t kChunkSize = 65536;

    // Reads every stream decoded; an object-layer failure of a stream
    // passes on.
    explicit GOContentLexer(const GArray<GAStream>& streams, int32_t chunkSize = kChunkSize);
    // The streams' bytes at hand, one part each.
    explicit GOContentLexer(const std::vector<GBuffer>& parts, int32_t chunkSize = kChunkSize);
    virtual ~GOContentLexer();
    GOContentLexer(const GOContentLexer&) = delete;
    GOContentLexer& operator=(const GOContentLexer&) = delete;

    virtual int32_t NextToken() = 0;
    virtual int32_t GetInteger() const = 0;
    virtual double GetReal() const = 0;
    virtual const GBuffer& GetName() const = 0;
    virtual const GBuffer& GetString() const = 0;
    virtual bool IsHexString() const = 0;
    virtual const GSet<int32_t>& GetParseWarnings() const = 0;

    // Where the next byte stands in the joined input.
    int64_t GetOffset() const { return static_cast<int64_t>(position - data); }

protected:
    // The next byte, or -1 at the end of the input.
    int Read() {
        if (position < chunkEnd) return *position++;
        return ReadAcross();
    }
    // The bytes from the read position to the end of the chunk, not yet
    // read; Skip(n) reads n of them.
    const uint8_t* Ahead(int64_t& count) const {
        count = chunkEnd - position;
        return position;
    }
    void Skip(int64_t n) { position += n; }
    // Back by one byte; not after a read that met the end.
    void StepBack();
    // The next chunk, or the one kept by a step back; false at the end of
    // the last stream.
    bool Refill();
    // No kept chunk pending and nothing left to read.
    bool IsAtEnd() const { return !kept && position >= chunkEnd && chunkEnd == end; }

private:
    void Join(const std::vector<GBuffer>& parts);
    int ReadAcross();

    GBuffer joined;
    const uint8_t* data = nullptr;
    const uint8_t* end = nullptr;
    const uint8_t* position = nullptr;
    const uint8_t* chunkStart = nullptr;
    const uint8_t* chunkEnd = nullptr;
    int32_t chunkSize;
    // Set while a step back stands in the chunk before the newest one.
    bool kept = false;
    const uint8_t* keptEnd = nullptr;
};
