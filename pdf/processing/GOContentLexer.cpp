/*
 * Joins the content's streams into one run of bytes, held in two buffers that take turns. Refill
 * loads the buffer not in use and makes it current, so the one scanned before survives until the
 * next load and StepBack can return to it. The read pointers always belong to the current buffer,
 * and kept tells Refill whether the other one already holds the bytes that follow.
 */
#include "pdf/processing/GOContentLexer.h"

#include <algorithm>
#include <cstring>

#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"

// A chunk size below 1 becomes 1; with 0, Fill would load nothing and Refill would report the end
// at once.
GOContentLexer::GOContentLexer(const GArray<GAStream>& streams, int32_t chunkSize)
    : streams(streams), streamCount(streams.GetCount()), chunkSize(std::max(chunkSize, 1)) {
    Start();
}

GOContentLexer::GOContentLexer(const std::vector<GBuffer>& parts, int32_t chunkSize)
    : parts(parts), streamCount(static_cast<int32_t>(parts.size())), chunkSize(std::max(chunkSize, 1)) {
    Start();
}

GOContentLexer::~GOContentLexer() = default;

void GOContentLexer::Start() {
    // With no streams, Fill still runs and makes an empty chunk, so the read pointers are never
    // null.
    if (streamCount == 0) {
        exhausted = true;
    } else {
        Open(0);
    }
    Fill(chunks[0]);
    Select(0);
}

void GOContentLexer::Open(int32_t index) {
    // Should opening the next stream throw, input stays null, which ReadInput takes as the end of
    // a stream.
    input.reset();
    if (!parts.empty())
        input = std::make_unique<GMemoryInStream>(parts[static_cast<size_t>(index)]);
    else
        input = streams[index].GetInStream(true);
}

// Read may return fewer bytes than asked, hence the loop; bytes got before a false return stay in
// the chunk.
bool GOContentLexer::ReadInput(Chunk& chunk, int32_t max) {
    while (max > 0) {
        const int32_t got = input ? input->Read(piece, max) : -1;
        if (got <= 0) return false;
        std::memcpy(chunk.bytes.get() + chunk.length, piece.GetData(), static_cast<size_t>(got));
        chunk.length += got;
        max -= got;
    }
    return true;
}

// With chunk size 4, streams "ab" and "cd" give "ab c" at base 0, then "d" at base 4.
int32_t GOContentLexer::Fill(Chunk& chunk) {
    chunk.length = 0;
    chunk.base = filled;
    chunk.valid = true;
    // The extra byte holds the closing zero, which length leaves out.
    if (!chunk.bytes)
        chunk.bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(chunkSize) + 1);
    while (!exhausted && chunk.length < chunkSize) {
        if (ReadInput(chunk, chunkSize - chunk.length)) break;
        // This stream is at its end: on to the next, one space between.
        if (++streamIndex >= streamCount) {
            input.reset();
            exhausted = true;
            break;
        }
        Open(streamIndex);
        chunk.bytes[static_cast<size_t>(chunk.length++)] = ' ';
    }
    chunk.bytes[static_cast<size_t>(chunk.length)] = 0;
    filled += chunk.length;
    return chunk.length;
}

void GOContentLexer::Select(int32_t index) {
    current = index;
    chunkStart = chunks[index].bytes.get();
    chunkEnd = chunkStart + chunks[index].length;
    position = chunkStart;
}

bool GOContentLexer::Refill() {
    const int32_t other = 1 - current;
    // A step back leaves the newer chunk only from its first byte, so restarting it at the
    // beginning loses nothing.
    if (kept) {
        kept = false;
        Select(other);
        return true;
    }
    if (exhausted) return false;
    if (Fill(chunks[other]) == 0) {
        chunks[other].valid = false;
        return false;
    }
    Select(other);
    return true;
}

void GOContentLexer::StepBack() {
    // The read that met the end moved no position, so only the flag is undone.
    if (pastEnd) {
        pastEnd = false;
        return;
    }
    if (position > chunkStart) {
        --position;
        return;
    }
    const int32_t other = 1 - current;
    if (kept || !chunks[other].valid || chunks[other].length == 0 ||
        chunks[other].base > chunks[current].base)
        return;
    kept = true;
    current = other;
    chunkStart = chunks[other].bytes.get();
    chunkEnd = chunkStart + chunks[other].length;
    position = chunkEnd - 1;
}

void GOContentLexer::ReadUntil(uint8_t stop, GBuffer& out) {
    for (;;) {
        const int64_t left = chunkEnd - position;
        const void* found = left > 0 ? std::memchr(position, stop, static_cast<size_t>(left)) : nullptr;
        const int64_t count = found != nullptr ? static_cast<const uint8_t*>(found) - position : left;
        if (count > 0) out.Append(reinterpret_cast<const char*>(position), static_cast<int>(count));
        position += count;
        if (found != nullptr) return;
        // The chunk is used up: on into the next, if any.
        if (!Refill()) return;
    }
}

int GOContentLexer::ReadAcross() {
    while (Refill()) {
        if (position < chunkEnd) return *position++;
    }
    pastEnd = true;
    return -1;
}
