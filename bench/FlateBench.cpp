// Flate decoding and encoding through the stream classes beside plain zlib
// (inflate/deflate with the same settings into the same 64 KiB reads) on the
// same data: page-content-like text with some noise, 16 MiB.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GFlateDecode.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GMemoryInStream.h"

namespace {

constexpr size_t kSize = 16 << 20;
constexpr int32_t kReadSize = 65536;

const std::string& Plain() {
    static const std::string bytes = [] {
        std::string s;
        s.reserve(kSize);
        uint64_t x = 88172645463325252ull;
        while (s.size() < kSize) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            s += "BT /F1 12 Tf ";
            s += std::to_string(x % 600);
            s += ' ';
            s += std::to_string((x >> 20) % 800);
            s += " Td (Line of text) Tj ET\n";
        }
        s.resize(kSize);
        return s;
    }();
    return bytes;
}

const std::string& Packed() {
    static const std::string packed = [] {
        const std::string& plain = Plain();
        uLongf size = compressBound(plain.size());
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                  plain.size(), 6);
        out.resize(size);
        return out;
    }();
    return packed;
}

void BM_GFlateDecode(benchmark::State& state) {
    GBuffer packed(Packed().data(), static_cast<int>(Packed().size()));
    GBuffer out;
    for (auto _ : state) {
        GMemoryInStream source(packed);
        GFlateDecode decoder(source);
        int64_t total = 0;
        int32_t got;
        while ((got = decoder.Read(out, kReadSize)) > 0) total += got;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_ZlibInflate(benchmark::State& state) {
    const std::string& packed = Packed();
    std::string out(kReadSize, '\0');
    for (auto _ : state) {
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        zs.avail_in = static_cast<uInt>(packed.size());
        int64_t total = 0;
        int rc = Z_OK;
        while (rc == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = kReadSize;
            rc = inflate(&zs, Z_SYNC_FLUSH);
            total += kReadSize - zs.avail_out;
        }
        inflateEnd(&zs);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_GFlateEncode(benchmark::State& state) {
    GBuffer plain(Plain().data(), static_cast<int>(Plain().size()));
    GBuffer out;
    for (auto _ : state) {
        GMemoryInStream source(plain);
        GFlateEncode encoder(source, 6);
        int64_t total = 0;
        int32_t got;
        while ((got = encoder.Read(out, kReadSize)) > 0) total += got;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_ZlibDeflate(benchmark::State& state) {
    const std::string& plain = Plain();
    std::string out(kReadSize, '\0');
    for (auto _ : state) {
        z_stream zs{};
        deflateInit2(&zs, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
        zs.avail_in = static_cast<uInt>(plain.size());
        int64_t total = 0;
        int rc = Z_OK;
        while (rc == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = kReadSize;
            rc = deflate(&zs, Z_FINISH);
            total += kReadSize - zs.avail_out;
        }
        deflateEnd(&zs);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

}  // namespace

BENCHMARK(BM_GFlateDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GFlateEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);
