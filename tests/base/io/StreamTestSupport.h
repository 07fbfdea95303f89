#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Bytes from hexadecimal text, and back (lower case).
inline std::string Hex(const std::string& h) {
    std::string s;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

inline std::string ToHex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

// A source that answers every read with at most the next size of a cycle of
// sizes: short reads in the middle of the data, as file windows and
// decorators may give them.
class ChoppyInStream : public GInStream {
public:
    ChoppyInStream(std::string data, std::vector<int32_t> sizes)
        : data(std::move(data)), sizes(std::move(sizes)) {}

    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<ChoppyInStream>(*this); }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        if (max <= 0 || position >= data.size()) return -1;
        int32_t n = std::min<int32_t>(max, sizes[turn++ % sizes.size()]);
        n = std::min<int32_t>(n, static_cast<int32_t>(data.size() - position));
        out.Assign(data.data() + position, n);
        position += static_cast<size_t>(n);
        return n;
    }
    void Reset() override {
        position = 0;
        turn = 0;
    }

private:
    std::string data;
    std::vector<int32_t> sizes;
    size_t position = 0;
    size_t turn = 0;
};

}  // namespace streamtest
