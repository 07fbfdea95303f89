#pragma once

// The content lexer's fuzz entry: fuzzed bytes, split into one to three
// streams at fuzzed points, must give the tokens of the joined text with
// one space between the parts, every token moving on, every value within
// what its bytes can hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "pdf/processing/GOSimpleContentLexer.h"

namespace vandrelfuzz {

struct ContentToken {
    int32_t code;
    int64_t start;
    int64_t end;
    std::string value;
    bool operator==(const ContentToken& other) const {
        return code == other.code && start == other.start && end == other.end && value == other.value;
    }
};

// The tokens of the parts, up to the end; false when an invariant breaks.
inline bool LexContent(const std::vector<GBuffer>& parts, int32_t chunk, std::vector<ContentToken>& tokens) {
    int64_t total = 0;
    for (const GBuffer& part : parts) total += part.GetLength();
    total += parts.empty() ? 0 : int64_t(parts.size()) - 1;
    GOSimpleContentLexer lexer(parts, chunk);
    int64_t before = 0;
    // Every token but the end takes at least one byte.
    for (int64_t guard = 0; guard <= total + 1; ++guard) {
        const int32_t code = lexer.NextToken();
        const int64_t start = lexer.GetTokenStart();
        const int64_t end = lexer.GetOffset();
        if (code < 0 || code > GOContentToken::kEnd || code == 85) return false;
        if (start < before || end > total) return false;
        if (code == GOContentToken::kEnd) {
            if (end != total) return false;
            tokens.push_back({code, start, end, ""});
            return true;
        }
        if (end <= start) return false;
        std::string value;
        switch (code) {
            case GOContentToken::kName:
                value.assign(lexer.GetName().GetData(), size_t(lexer.GetName().GetLength()));
                // An escape never makes more bytes than it reads.
                if (int64_t(value.size()) > end - start) return false;
                break;
            case GOContentToken::kString:
                value.assign(lexer.GetString().GetData(), size_t(lexer.GetString().GetLength()));
                if (int64_t(value.size()) > end - start) return false;
                value += lexer.IsHexString() ? "h" : "l";
                break;
            case GOContentToken::kInteger:
                value = std::to_string(lexer.GetInteger());
                break;
            case GOContentToken::kReal: {
                char number[40];
                std::snprintf(number, sizeof number, "%.17g", lexer.GetReal());
                value = number;
                break;
            }
            default:
                break;
        }
        tokens.push_back({code, start, end, value});
        before = end;
    }
    return false;
}

// The split reads as the joined text; how the bytes arrive in chunks does
// not matter either.
inline bool FuzzContentLexer(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    // The first two bytes choose the split points, the third the chunk size.
    size_t cuts[2] = {0, 0};
    int32_t chunk = 64;
    size_t skip = 0;
    if (size >= 3) {
        cuts[0] = data[0];
        cuts[1] = data[1];
        chunk = 1 + data[2] % 17;
        skip = 3;
    }
    const std::string text(bytes + skip, size - skip);
    std::vector<GBuffer> parts;
    size_t from = 0;
    for (size_t cut : cuts) {
        const size_t at = from + (text.size() > from ? cut % (text.size() - from + 1) : 0);
        if (cut == 0 || at <= from) continue;
        parts.emplace_back(text.data() + from, int(at - from));
        from = at;
    }
    parts.emplace_back(text.data() + from, int(text.size() - from));
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += ' ';
        joined.append(parts[i].GetData(), size_t(parts[i].GetLength()));
    }
    std::vector<ContentToken> split, whole, chunked;
    if (!LexContent(parts, GOContentLexer::kChunkSize, split)) return false;
    if (!LexContent({GBuffer(joined.data(), int(joined.size()))}, GOContentLexer::kChunkSize, whole))
        return false;
    if (!LexContent(parts, chunk, chunked)) return false;
    return split == whole && chunked == whole;
}

}  // namespace vandrelfuzz
