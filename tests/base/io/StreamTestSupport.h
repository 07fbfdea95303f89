#pragma once

#include <cstdint>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"

namespace streamtest {

inline GBuffer Bytes(const std::string& s) { return GBuffer(s.data(), static_cast<int>(s.size())); }

inline std::string Str(const GBuffer& b) {
    return std::string(b.GetData(), static_cast<size_t>(b.GetLength()));
}

// Deterministic bytes of every value, so chunk borders fall on varied data.
inline std::string Pattern(size_t n, uint32_t seed = 1) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 23);
    }
    return s;
}

// Reads the stream to its end with reads of at most max bytes.
inline std::string Drain(GInStream& stream, int32_t max = 4096) {
    std::string all;
    GBuffer out;
    while (stream.Read(out, max) > 0) {
        all += Str(out);
    }
    return all;
}

// Reads exactly n bytes or up to the end.
inline std::string ReadN(GInStream& stream, int32_t n) {
    std::string all;
    GBuffer out;
    while (static_cast<int32_t>(all.size()) < n &&
           stream.Read(out, n - static_cast<int32_t>(all.size())) > 0) {
        all += Str(out);
    }
    return all;
}

}  // namespace streamtest
