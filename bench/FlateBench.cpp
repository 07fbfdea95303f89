// Flate decoding and encoding through the stream classes beside what a user
// of plain zlib would write for the same job, on the same data (page-content-
// like text with some noise, 16 MiB, compressed at level 6 when decoding):
// - Stream: 64 KiB pieces. Ours: Read(out, 64 KiB) until the end; zlib: one
//   inflate/deflate call per 64 KiB of output into the same reused buffer,
//   the compressed or plain bytes given whole from memory. Both sides pay
//   zlib's copy of each piece into its sliding window.
// - Whole: all the output at once into one buffer reserved beforehand (kept
//   across iterations on both sides). Ours: one Read for everything, which
//   lets zlib write straight into that buffer; zlib: uncompress/compress2.
// Ratios: bench/ratios.py --base zlib --time cpu (with repetitions).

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

// Decodes all of Packed() through ours in reads of at most max.
int64_t DecodeOurs(const GBuffer& packed, GBuffer& out, int32_t max) {
    GMemoryInStream source(packed);
    GFlateDecode decoder(source);
    int64_t total = 0;
    int32_t got;
    while ((got = decoder.Read(out, max)) > 0) total += got;
    return total;
}

int64_t EncodeOurs(const GBuffer& plain, GBuffer& out, int32_t max) {
    GMemoryInStream source(plain);
    GFlateEncode encoder(source, 6);
    int64_t total = 0;
    int32_t got;
    while ((got = encoder.Read(out, max)) > 0) total += got;
    return total;
}

// expected 0: any output (compressed sizes may differ with how input is fed).
void Done(benchmark::State& state, int64_t total, int64_t expected) {
    if (expected ? total != expected : total <= 0) state.SkipWithError("wrong output size");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_DecodeStreamOurs(benchmark::State& state) {
    GBuffer packed(Packed().data(), static_cast<int>(Packed().size()));
    GBuffer out;
    int64_t total = 0;
    for (auto _ : state) benchmark::DoNotOptimize(total = DecodeOurs(packed, out, kReadSize));
    Done(state, total, kSize);
}

void BM_DecodeStreamZlib(benchmark::State& state) {
    const std::string& packed = Packed();
    std::string out(kReadSize, '\0');
    int64_t total = 0;
    for (auto _ : state) {
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        zs.avail_in = static_cast<uInt>(packed.size());
        total = 0;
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
    Done(state, total, kSize);
}

void BM_DecodeWholeOurs(benchmark::State& state) {
    GBuffer packed(Packed().data(), static_cast<int>(Packed().size()));
    GBuffer out;
    out.Reserve(kSize);
    int64_t total = 0;
    for (auto _ : state) benchmark::DoNotOptimize(total = DecodeOurs(packed, out, kSize));
    Done(state, total, kSize);
}

void BM_DecodeWholeZlib(benchmark::State& state) {
    const std::string& packed = Packed();
    std::string out(kSize, '\0');
    int64_t total = 0;
    for (auto _ : state) {
        uLongf size = out.size();
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size());
        benchmark::DoNotOptimize(total = static_cast<int64_t>(size));
    }
    Done(state, total, kSize);
}

void BM_EncodeStreamOurs(benchmark::State& state) {
    GBuffer plain(Plain().data(), static_cast<int>(Plain().size()));
    GBuffer out;
    int64_t total = 0;
    for (auto _ : state) benchmark::DoNotOptimize(total = EncodeOurs(plain, out, kReadSize));
    Done(state, total, 0);
}

void BM_EncodeStreamZlib(benchmark::State& state) {
    const std::string& plain = Plain();
    std::string out(kReadSize, '\0');
    int64_t total = 0;
    for (auto _ : state) {
        z_stream zs{};
        deflateInit2(&zs, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
        zs.avail_in = static_cast<uInt>(plain.size());
        total = 0;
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
    Done(state, total, 0);
}

void BM_EncodeWholeOurs(benchmark::State& state) {
    GBuffer plain(Plain().data(), static_cast<int>(Plain().size()));
    auto bound = static_cast<int32_t>(compressBound(kSize));
    GBuffer out;
    out.Reserve(bound);
    int64_t total = 0;
    for (auto _ : state) benchmark::DoNotOptimize(total = EncodeOurs(plain, out, bound));
    Done(state, total, 0);
}

void BM_EncodeWholeZlib(benchmark::State& state) {
    const std::string& plain = Plain();
    std::string out(compressBound(kSize), '\0');
    int64_t total = 0;
    for (auto _ : state) {
        uLongf size = out.size();
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                  plain.size(), 6);
        benchmark::DoNotOptimize(total = static_cast<int64_t>(size));
    }
    Done(state, total, 0);
}

}  // namespace

BENCHMARK(BM_DecodeStreamOurs)->Name("Decode/Stream/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeStreamZlib)->Name("Decode/Stream/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWholeOurs)->Name("Decode/Whole/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWholeZlib)->Name("Decode/Whole/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeStreamOurs)->Name("Encode/Stream/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeStreamZlib)->Name("Encode/Stream/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeWholeOurs)->Name("Encode/Whole/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeWholeZlib)->Name("Encode/Whole/zlib")->Unit(benchmark::kMillisecond);
