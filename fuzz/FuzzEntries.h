#pragma once

// The bodies of the fuzz targets, shared with the test that replays the seed
// corpus, so the fuzzers and CI run the same checks. Each entry answers false
// when an invariant breaks; memory and undefined-behaviour faults are left to
// the sanitizers.

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GHexDecode.h"
#include "base/io/GHexEncode.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GTokenizer.h"

namespace vandrelfuzz {

struct Token {
    int32_t kind;
    std::string text;
    int64_t consumed;
};

// Tokens of a whole input, with every invariant a caller relies on checked.
inline bool Tokenize(GTokenizer& tokenizer, size_t size, std::vector<Token>& tokens) {
    int64_t before = 0;
    for (size_t guard = 0; guard <= size + 1; ++guard) {
        int32_t kind = tokenizer.NextToken();
        const GBuffer& text = tokenizer.GetTokenText();
        std::string bytes(text.GetData(), static_cast<size_t>(text.GetLength()));
        int64_t consumed = tokenizer.GetConsumed();
        // Every byte lands in exactly one token.
        if (consumed != before + text.GetLength() || kind != tokenizer.GetTokenKind()) {
            return false;
        }
        before = consumed;
        if (kind == GTokenizer::kEnd) {
            return bytes.empty() && consumed == static_cast<int64_t>(size);
        }
        if (bytes.empty() || kind < GTokenizer::kReal) {
            return false;
        }
        if (kind == GTokenizer::kDelimiter && bytes.size() != 1) {
            return false;
        }
        if (kind == GTokenizer::kInteger) {
            // An integer is a sign and digits whose value fits in 64 bits.
            size_t digits = (bytes[0] == '+' || bytes[0] == '-') ? 1 : 0;
            std::string magnitude = bytes.substr(digits);
            if (magnitude.find_first_not_of("0123456789") != std::string::npos) {
                return false;
            }
            if (!magnitude.empty()) {
                errno = 0;
                unsigned long long v = std::strtoull(magnitude.c_str(), nullptr, 10);
                int64_t expected = static_cast<int64_t>(v) * (bytes[0] == '-' ? -1 : 1);
                if (errno == ERANGE || v > INT64_MAX || tokenizer.GetInt64Value() != expected) {
                    return false;
                }
                int32_t small = tokenizer.GetIntValue();
                if (expected >= INT32_MIN && expected <= INT32_MAX
                        ? small != expected
                        : (small != INT32_MIN && small != INT32_MAX)) {
                    return false;
                }
            }
        }
        if (kind == GTokenizer::kReal && bytes.find('.') == std::string::npos) {
            return false;
        }
        tokens.push_back({kind, bytes, consumed});
    }
    return false;  // more tokens than bytes
}

// Tokenizes the input straight from a buffer and again through a small-chunk
// decorator (tokens then straddle many chunk borders); both must agree.
inline bool FuzzTokenizer(const uint8_t* data, size_t size) {
    GBuffer input(data, static_cast<int>(size));
    GHashMap<GBuffer, int> keywords;
    keywords.Set(GBuffer("xref"), 0);
    keywords.Set(GBuffer("trailer"), 1);
    keywords.Set(GBuffer("obj"), 2);
    keywords.Set(GBuffer("12"), 3);
    std::vector<Token> direct;
    std::vector<Token> chunked;
    {
        GTokenizer tokenizer(input, keywords, GTokenizer::DefaultDelimiters);
        if (!Tokenize(tokenizer, size, direct)) {
            return false;
        }
    }
    {
        int32_t chunk = size > 0 ? 1 + data[0] % 13 : 1;
        auto* stream = new GBufferedInStreamDecorator(new GMemoryInStream(input), chunk);
        GArray<char> delimiters(GTokenizer::DefaultDelimiters);
        GTokenizer tokenizer(stream, keywords, delimiters);
        if (!Tokenize(tokenizer, size, chunked)) {
            return false;
        }
    }
    if (direct.size() != chunked.size()) {
        return false;
    }
    for (size_t i = 0; i < direct.size(); ++i) {
        if (direct[i].kind != chunked[i].kind || direct[i].text != chunked[i].text) {
            return false;
        }
    }
    return true;
}

// Decodes through the stream with read sizes taken from the input and with
// DecodeBuffer: both must give the same bytes and fail the same way, only
// ever with 2452, and the bytes must survive an encode and decode again.
inline bool FuzzHexDecode(const uint8_t* data, size_t size) {
    GBuffer input(data, static_cast<int>(size));
    std::string streamed;
    int32_t streamCode = 0;
    try {
        GMemoryInStream source(input);
        GHexDecode decoder(source);
        GBuffer out;
        for (size_t i = 0;; ++i) {
            int32_t max = 1 + (size > 0 ? data[i % size] % 67 : 0);
            int32_t got = decoder.Read(out, max);
            if (got < 0) {
                break;
            }
            if (got < 1 || got > max || got != out.GetLength()) {
                return false;
            }
            streamed.append(out.GetData(), static_cast<size_t>(got));
            if (streamed.size() > size) {
                return false;
            }
        }
    } catch (const GException& e) {
        streamCode = e.GetCode();
    }
    GBuffer whole;
    int32_t bufferCode = 0;
    try {
        GHexDecode::DecodeBuffer(input, whole);
    } catch (const GException& e) {
        bufferCode = e.GetCode();
    }
    if (streamCode != bufferCode || (streamCode != 0 && streamCode != 2452)) {
        return false;
    }
    if (streamCode == 0) {
        if (streamed != std::string(whole.GetData(), static_cast<size_t>(whole.GetLength()))) {
            return false;
        }
        GBuffer text;
        GHexEncode::EncodeBuffer(whole, text);
        text += '>';
        GMemoryInStream source(text);
        GHexDecode again(source);
        std::string back;
        GBuffer out;
        while (again.Read(out, 4096) > 0) {
            back.append(out.GetData(), static_cast<size_t>(out.GetLength()));
        }
        if (back != streamed) {
            return false;
        }
    }
    return true;
}

}  // namespace vandrelfuzz
