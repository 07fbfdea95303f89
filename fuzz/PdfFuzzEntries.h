#pragma once

// The bodies of the PDF reader's fuzz targets, shared with the test that
// replays their seeds. Each answers false when an invariant breaks; memory
// and undefined-behaviour faults are left to the sanitizers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GInStream.h"
#include "pdf/file/PdfLexer.h"

namespace vandrelfuzz {

// Hands out a byte string in reads of at most chunk bytes.
class ChunkedStream : public GInStream {
public:
    ChunkedStream(const uint8_t* data, size_t size, int32_t chunk) : data(data), size(size), chunk(chunk) {}
    GInStream* Clone() const override { return new ChunkedStream(*this); }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        size_t n =
            std::min({static_cast<size_t>(std::max(max, 0)), static_cast<size_t>(chunk), size - position});
        if (n == 0) return -1;
        out.Append(data + position, static_cast<int>(n));
        position += n;
        return static_cast<int32_t>(n);
    }
    void Reset() override { position = 0; }

private:
    const uint8_t* data;
    size_t size;
    int32_t chunk;
    size_t position = 0;
};

struct PdfToken {
    int32_t kind;
    std::string value;
    int64_t position;
    bool operator==(const PdfToken& other) const {
        return kind == other.kind && value == other.value && position == other.position;
    }
};

// Tokens of the whole input up to END or BAD, with the lexer's invariants
// checked; false when one breaks.
inline bool LexPdf(const uint8_t* data, size_t size, int32_t chunk, std::vector<PdfToken>& tokens) {
    ChunkedStream stream(data, size, chunk);
    PdfLexer lexer;
    lexer.SetInput(&stream);
    int64_t before = 0;
    // Every token but END and BAD consumes at least one byte.
    for (size_t guard = 0; guard <= size + 1; ++guard) {
        int32_t kind = lexer.NextToken();
        int64_t position = lexer.GetPosition();
        if (kind < PdfLexer::kObjHeader || kind > PdfLexer::kInteger) return false;
        if (position < before || position > static_cast<int64_t>(size)) return false;
        std::string value;
        switch (kind) {
            case PdfLexer::kString:
            case PdfLexer::kName:
            case PdfLexer::kHexString:
                value.assign(lexer.GetBytes().GetData(), static_cast<size_t>(lexer.GetBytes().GetLength()));
                // No decoding makes bytes out of nothing.
                if (value.size() > static_cast<size_t>(position - before)) return false;
                break;
            case PdfLexer::kStream:
                if (lexer.GetStreamStart() != position) return false;
                value = std::to_string(position);
                break;
            case PdfLexer::kInteger:
            case PdfLexer::kObjHeader:
            case PdfLexer::kRefTail:
                value = std::to_string(lexer.GetInteger());
                break;
            case PdfLexer::kReal:
                value = std::to_string(lexer.GetReal());
                break;
            default:
                break;
        }
        tokens.push_back({kind, value, position});
        if (kind == PdfLexer::kEnd || kind == PdfLexer::kBad) {
            if (kind == PdfLexer::kEnd && lexer.NextToken() != PdfLexer::kEnd) return false;
            return kind == PdfLexer::kBad || position == static_cast<int64_t>(size);
        }
        if (position == before) return false;
        before = position;
    }
    return false;
}

// The token sequence does not depend on how the input arrives.
inline bool FuzzPdfLexer(const uint8_t* data, size_t size) {
    std::vector<PdfToken> whole;
    std::vector<PdfToken> pieces;
    try {
        if (!LexPdf(data, size, PdfLexer::kMaxRead, whole)) return false;
        int32_t chunk = size > 0 ? 1 + data[0] % 17 : 1;
        if (!LexPdf(data, size, chunk, pieces)) return false;
    } catch (const GException&) {
        return false;
    }
    return whole == pieces;
}

}  // namespace vandrelfuzz
