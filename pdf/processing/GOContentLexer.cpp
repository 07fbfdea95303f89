#include "pdf/processing/GOContentLexer.h"

#include <algorithm>
#include <memory>

#include "base/io/GInStream.h"
#include "pdf/objects/GAStream.h"

namespace {

// The decoded bytes of a stream.
GBuffer ReadStream(const GAStream& stream) {
    std::unique_ptr<GInStream> in = stream.GetInStream(true);
    GBuffer bytes;
    GBuffer piece;
    while (in->Read(piece, GOContentLexer::kChunkSize) > 0) bytes += piece;
    return bytes;
}

}  // namespace

GOContentLexer::GOContentLexer(const GArray<GAStream>& streams, int32_t chunkSize)
    : chunkSize(std::max(chunkSize, 1)) {
    std::vector<GBuffer> parts;
    for (const GAStream& stream : streams) parts.push_back(ReadStream(stream));
    Join(parts);
}

GOContentLexer::GOContentLexer(const std::vector<GBuffer>& parts, int32_t chunkSize)
    : chunkSize(std::max(chunkSize, 1)) {
    Join(parts);
}

GOContentLexer::~GOContentLexer() = default;

void GOContentLexer::Join(const std::vector<GBuffer>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += parts[i];
    }
    data = reinterpret_cast<const uint8_t*>(joined.GetData());
    end = data + joined.GetLength();
    position = chunkStart = chunkEnd = data;
    Refill();
}

bool GOContentLexer::Refill() {
    if (kept) {
        chunkStart = chunkEnd;
        chunkEnd = keptEnd;
        kept = false;
    } else {
        if (chunkEnd == end) return false;
        chunkStart = chunkEnd;
        chunkEnd = chunkStart + std::min<int64_t>(chunkSize, end - chunkStart);
    }
    position = chunkStart;
    return true;
}

void GOContentLexer::StepBack() {
    if (position > chunkStart) {
        --position;
        return;
    }
    if (chunkStart == data || kept) return;
    // Back into the chunk before, which the next refill leaves again.
    keptEnd = chunkEnd;
    chunkEnd = chunkStart;
    chunkStart = chunkEnd - chunkSize;
    position = chunkEnd - 1;
    kept = true;
}

int GOContentLexer::ReadAcross() {
    while (Refill()) {
        if (position < chunkEnd) return *position++;
    }
    return -1;
}
