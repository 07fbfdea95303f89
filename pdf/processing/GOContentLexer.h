#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GSet.h"
#include "pdf/objects/GAStream.h"

class GInStream;

// The byte source of a content's lexer: the content's streams read one
// after another, decoded, with one space between two streams, served in
// chunks of at most the chunk size (separators included). Only two chunks
// are held: the one being scanned and the one before it, so a parse needs
// twice the chunk size whatever the length of the streams.
//
// The scanner reads one byte at a time and may step back one byte between
// two forward reads, also across the start of a chunk; a step back after a
// read that met the end undoes that read.
class GOContentLexer {
public:
    static constexpr int32_t kChunkSize = 65536;

    // Opens each stream decoded when the reading reaches it; an object-layer
    // failure of a stream passes on from the read that meets it.
    explicit GOContentLexer(const GArray<GAStream>& streams, int32_t chunkSize = kChunkSize);
    // The streams' bytes at hand, one part each; the parts are copied.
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
    int64_t GetOffset() const { return chunks[current].base + (position - chunkStart); }

    // The raw byte reader of inline data (image samples): the next byte, or
    // -1 at the end.
    int ReadByte() { return Read(); }
    void StepBackByte() { StepBack(); }
    // Appends the bytes before the next stop byte (or the end) to out; the
    // stop byte is not read.
    void ReadUntil(uint8_t stop, GBuffer& out);
    // Nothing kept back and nothing left to read.
    bool IsAtEnd() const { return !kept && position >= chunkEnd && exhausted; }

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
    // Back by one byte. Across the start of a chunk this restores the chunk
    // before; only one such step is possible until the next refill.
    void StepBack();
    // The next chunk, or the one kept by a step back; false at the end of
    // the last stream.
    bool Refill();

private:
    struct Chunk {
        // Made at the first fill, uninitialised: a short content uses one.
        std::unique_ptr<uint8_t[]> bytes;
        int32_t length = 0;
        int64_t base = 0;
        bool valid = false;
    };

    void Start();
    void Open(int32_t index);
    // Reads up to the chunk size into chunk, crossing into later streams
    // with one space between two.
    int32_t Fill(Chunk& chunk);
    // Appends up to max bytes of the current input; false at its end.
    bool ReadInput(Chunk& chunk, int32_t max);
    void Select(int32_t index);
    int ReadAcross();

    GArray<GAStream> streams;
    std::vector<GBuffer> parts;
    int32_t streamCount = 0;
    int32_t streamIndex = 0;
    std::unique_ptr<GInStream> input;
    GBuffer piece;
    Chunk chunks[2];
    int32_t current = 0;
    const uint8_t* position = nullptr;
    const uint8_t* chunkStart = nullptr;
    const uint8_t* chunkEnd = nullptr;
    int32_t chunkSize;
    int64_t filled = 0;
    // Set by a step back into the chunk before: the next refill returns to
    // the newer chunk without reading.
    bool kept = false;
    // The last read met the end; a step back undoes it.
    bool pastEnd = false;
    // Every stream is read to its end.
    bool exhausted = false;
};
