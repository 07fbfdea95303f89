#pragma once

// The content syntax writers' fuzz entry: fuzzed values (numbers, strings,
// names, integers) are written as the generator writes them, each followed
// by a blank, and the content lexer must read back each value as written.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "pdf/processing/GOContentSyntax.h"
#include "pdf/processing/GOSimpleContentLexer.h"

namespace vandrelfuzz {

inline bool FuzzContentSyntax(const uint8_t* data, size_t size) {
    struct Value {
        int kind;
        double number;
        int64_t integer;
        std::string bytes;
    };
    std::vector<Value> values;
    GBuffer stream;
    GBuffer scratch;
    size_t at = 0;
    while (at < size && values.size() < 256) {
        const int kind = data[at++] % 4;
        Value v{kind, 0, 0, {}};
        if (kind == 0 || kind == 3) {
            uint8_t raw[8] = {};
            const size_t n = size - at < 8 ? size - at : 8;
            std::memcpy(raw, data + at, n);
            at += n;
            if (kind == 0) {
                std::memcpy(&v.number, raw, sizeof v.number);
                GOContentSyntax::AppendReal(stream, scratch, v.number, true);
                // The value the text stands for.
                scratch.FormatReal(false, v.number);
                v.number = scratch.ToDouble();
            } else {
                int32_t i32 = 0;
                std::memcpy(&i32, raw, sizeof i32);
                v.integer = i32;
                GOContentSyntax::AppendInteger(stream, v.integer, true);
            }
        } else {
            const size_t n = at < size ? data[at++] % 48 : 0;
            const size_t take = size - at < n ? size - at : n;
            v.bytes.assign(reinterpret_cast<const char*>(data + at), take);
            at += take;
            const GBuffer bytes(v.bytes.data(), static_cast<int>(v.bytes.size()));
            if (kind == 1) {
                GOContentSyntax::AppendString(stream, bytes);
            } else {
                // A name escaped by the writer never holds a raw NUL.
                GOContentSyntax::AppendName(stream, bytes);
            }
            stream.Append(" ", 1);
        }
        values.push_back(v);
    }
    std::vector<GBuffer> parts{stream};
    GOSimpleContentLexer lexer(parts);
    for (const Value& v : values) {
        const int32_t code = lexer.NextToken();
        switch (v.kind) {
            case 0: {
                double got = 0;
                if (code == GOContentToken::kInteger)
                    got = lexer.GetInteger();
                else if (code == GOContentToken::kReal)
                    got = lexer.GetReal();
                else
                    return false;
                // Integers beyond 32 bits read as reals of the same digits.
                if (std::fabs(got - v.number) > 1e-9 * std::fmax(1.0, std::fabs(v.number))) return false;
                break;
            }
            case 3:
                if (code != GOContentToken::kInteger || lexer.GetInteger() != v.integer) return false;
                break;
            case 1:
                if (code != GOContentToken::kString || lexer.IsHexString()) return false;
                if (std::string(lexer.GetString().GetData(), size_t(lexer.GetString().GetLength())) !=
                    v.bytes)
                    return false;
                break;
            default:
                if (code != GOContentToken::kName) return false;
                if (std::string(lexer.GetName().GetData(), size_t(lexer.GetName().GetLength())) != v.bytes)
                    return false;
                break;
        }
    }
    return lexer.NextToken() == GOContentToken::kEnd;
}

}  // namespace vandrelfuzz
