#include "base/io/GStreamUtils.h"

#include <cstring>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/GOutStream.h"

namespace {

// Fills chunk with up to GStreamUtils::kChunk bytes, reading on after short
// reads; fewer bytes only at the stream's end. Returns the count.
int32_t FillChunk(GInStream& stream, GBuffer& chunk, GBuffer& piece) {
    int32_t have = stream.Read(chunk, GStreamUtils::kChunk);
    if (have <= 0) {
        GInStream::EmptyForRead(chunk);
        return 0;
    }
    while (have < GStreamUtils::kChunk) {
        int32_t got = stream.Read(piece, GStreamUtils::kChunk - have);
        if (got <= 0) {
            break;
        }
        chunk.Append(piece.GetData(), got);
        have += got;
    }
    return have;
}

}  // namespace

int64_t GStreamUtils::GetLength(GInStream& stream) {
    int64_t total = 0;
    for (;;) {
        int64_t skipped = stream.Skip(kChunk);
        if (skipped <= 0) {
            break;
        }
        total += skipped;
    }
    stream.Reset();
    return total;
}

int64_t GStreamUtils::ReadAll(GInStream& stream, GBuffer& out) {
    stream.Reset();
    GBuffer chunk;
    chunk.Reserve(kChunk);
    int64_t total = 0;
    for (;;) {
        int32_t got = stream.Read(chunk, kChunk);
        if (got <= 0) {
            break;
        }
        out.Append(chunk.GetData(), got);
        total += got;
    }
    stream.Reset();
    return total;
}

int64_t GStreamUtils::Copy(GInStream& in, GOutStream& out) {
    GBuffer chunk;
    chunk.Reserve(kChunk);
    int64_t total = 0;
    for (;;) {
        int32_t got = in.Read(chunk, kChunk);
        if (got < 1) {
            break;
        }
        int32_t written = out.Write(chunk);
        if (written > 0) {
            total += written;
        }
    }
    return total;
}

bool GStreamUtils::Equal(GInStream& first, GInStream& second) {
    GBuffer a;
    GBuffer b;
    GBuffer piece;
    a.Reserve(kChunk);
    b.Reserve(kChunk);
    for (;;) {
        int32_t na = FillChunk(first, a, piece);
        int32_t nb = FillChunk(second, b, piece);
        if (na != nb) {
            return false;
        }
        if (na == 0) {
            return true;
        }
        if (std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(na)) != 0) {
            return false;
        }
    }
}
