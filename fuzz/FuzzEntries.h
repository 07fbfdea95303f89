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
#include <cstring>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/core/GSASLPrep.h"
#include "base/core/GStringPrepTables.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GFlateDecode.h"
#include "base/io/GFlateEncode.h"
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
        auto stream =
            std::make_unique<GBufferedInStreamDecorator>(std::make_unique<GMemoryInStream>(input), chunk);
        GArray<char> delimiters(GTokenizer::DefaultDelimiters);
        GTokenizer tokenizer(std::move(stream), keywords, delimiters);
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

// Decoded bytes of a Flate stream read with sizes from pick, and the error
// code it ended with (0 for none). Checks the read contract on the way: counts
// within max, one error at most, and -1 for every read after the end.
inline bool FlateDrain(GInStream& decoder, const uint8_t* pick, size_t picks, std::string& bytes,
                       int32_t& code) {
    GBuffer out;
    code = 0;
    for (size_t i = 0;; ++i) {
        int32_t max = 1 + (picks > 0 ? pick[i % picks] * 97 % 5000 : 4095);
        int32_t got;
        try {
            got = decoder.Read(out, max);
        } catch (const GException& e) {
            if (code != 0) return false;
            code = e.GetCode();
            if (code != 2455) return false;
            continue;
        }
        if (got < 0) {
            if (out.GetLength() != 0) return false;
            break;
        }
        if (got < 1 || got > max || got != out.GetLength()) return false;
        bytes.append(out.GetData(), static_cast<size_t>(got));
    }
    GBuffer after;
    return decoder.Read(after, 10) == -1 && decoder.Read(after, 10) == -1;
}

// Decodes the input with read sizes taken from it and again in large reads:
// both give the same bytes and the same outcome. A clean result survives a
// compression and decompression round trip and a clone taken half way.
inline bool FuzzFlateDecode(const uint8_t* data, size_t size) {
    constexpr int64_t kLimit = 8 << 20;
    GBuffer input(data, static_cast<int>(size));
    std::string small;
    std::string large;
    int32_t smallCode = 0;
    int32_t largeCode = 0;
    {
        GMemoryInStream source(input);
        GFlateDecode decoder(source);
        decoder.SetOutputLimit(kLimit);
        if (!FlateDrain(decoder, data, size, small, smallCode)) return false;
    }
    {
        GMemoryInStream source(input);
        GFlateDecode decoder(source);
        decoder.SetOutputLimit(kLimit);
        if (!FlateDrain(decoder, nullptr, 0, large, largeCode)) return false;
    }
    if (small != large || smallCode != largeCode) return false;
    if (smallCode != 0 || small.empty() || small.size() > (1u << 20)) return true;
    GBuffer plain(small.data(), static_cast<int>(small.size()));
    GMemoryInStream plainSource(plain);
    GFlateEncode encoder(plainSource, size > 0 ? data[0] % 10 : 6);
    GFlateDecode again(encoder);
    std::string back;
    int32_t backCode = 0;
    if (!FlateDrain(again, data, size, back, backCode) || backCode != 0 || back != small) return false;
    GMemoryInStream source(input);
    GFlateDecode decoder(source);
    GBuffer head;
    int32_t half = static_cast<int32_t>(small.size() / 2);
    if (half > 0 && decoder.Read(head, half) != half) return false;
    std::unique_ptr<GInStream> clone = decoder.Clone();
    if (!clone) return false;
    std::string rest;
    int32_t restCode = 0;
    bool ok = FlateDrain(*clone, nullptr, 0, rest, restCode) && restCode == 0 &&
              rest == small.substr(static_cast<size_t>(half));
    return ok;
}

// Prepares the input as UTF-16 text both ways of the unassigned rule: an
// accepted text is whole units, holds no lone surrogate and nothing
// prohibited, and what passes with unassigned code points prohibited also
// passes with them allowed, to the same text.
inline bool FuzzSASLPrep(const uint8_t* data, size_t size) {
    GBuffer input(data, static_cast<int>(size));
    GBuffer strict("untouched");
    GBuffer lenient("untouched");
    bool strictOk = GSASLPrep(input, strict, true);
    bool lenientOk = GSASLPrep(input, lenient, false);
    if (!strictOk && strict != GBuffer("untouched")) return false;
    if (strictOk && (!lenientOk || (size >= 2 && strict != lenient))) return false;
    if (!lenientOk || size < 2) return true;
    if (lenient.GetLength() % 2 != 0) return false;
    int32_t units = lenient.GetLength() / 2;
    for (int32_t i = 0; i < units; ++i) {
        uint16_t u;
        std::memcpy(&u, lenient.GetData() + 2 * i, 2);
        uint32_t c = u;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units) return false;
            uint16_t low;
            std::memcpy(&low, lenient.GetData() + 2 * (i + 1), 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((u - 0xD800u) << 10) + (low - 0xDC00u);
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
        if (GStringPrepTables::Contains(GStringPrepTables::kProhibited, c)) return false;
    }
    return true;
}

}  // namespace vandrelfuzz
