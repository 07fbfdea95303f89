// The image filters beside the library each stands on, used alone as a user
// would for the same job, on the same data made at start-up:
// - DCT: a 4,000 x 4,000 RGB JPEG (quality 90). Ours: GDCTDecode read in
//   64 KiB pieces; libjpeg-turbo: jpeg_mem_src and jpeg_read_scanlines into
//   one buffer.
// - CCITT: a 300 dpi A4 page (2,480 x 3,508) in Group 4. Ours: GCCITTDecode
//   in 64 KiB pieces; libtiff: the same data in an in-memory TIFF, one
//   TIFFReadEncodedStrip.
// - JBIG2: that page as an MMR generic region. Ours: GJBIG2Decode (decodes
//   at construction) read in 64 KiB pieces; jbig2dec: the page decoded and
//   copied out inverted, as the filter hands it out.
// - JPX: a 2,048 x 2,048 RGB lossless JPEG 2000 codestream in 256-row
//   tiles. Ours: GJPXDecode in 64 KiB pieces; OpenJPEG: opj_decode of the
//   whole image and its samples packed into bytes.
// Ratios: bench/ratios.py --base vandrel --time cpu (with repetitions).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GCCITTFax.h"
#include "pdf/filters/GDCTDecode.h"
#include "pdf/filters/GJBIG2Decode.h"
#include "pdf/filters/GJPXDecode.h"
#include "pdf/filters/ImageFilterTestSupport.h"
#include "pdf/filters/JPXTestEncoder.h"

// The C libraries last: their macros upset the C++ headers.
// clang-format off
#include <cstdio>
#include <jbig2.h>
#include <jpeglib.h>
#include <tiffio.h>
// clang-format on

namespace {

constexpr int32_t kReadSize = 65536;
constexpr int kJpegSide = 4000;
constexpr int kPageWidth = 2480, kPageHeight = 3508;
constexpr int kJpxSide = 2048;

std::string Drain(GInStream& in) {
    std::string all;
    GBuffer out;
    while (in.Read(out, kReadSize) > 0) all.append(out.GetData(), size_t(out.GetLength()));
    return all;
}

int64_t DrainCount(GInStream& in) {
    int64_t total = 0;
    GBuffer out;
    for (int32_t n; (n = in.Read(out, kReadSize)) > 0;) total += n;
    return total;
}

const std::string& Jpeg() {
    static const std::string jpeg = [] {
        std::string raw(size_t(kJpegSide) * kJpegSide * 3, '\0');
        for (int y = 0; y < kJpegSide; ++y)
            for (int x = 0; x < kJpegSide; ++x)
                for (int c = 0; c < 3; ++c)
                    raw[(size_t(y) * kJpegSide + x) * 3 + c] =
                        static_cast<char>((x * (c + 1) + y * 3 + (x ^ y) % 17) & 255);
        GBuffer bytes(raw.data(), static_cast<int>(raw.size()));
        GMemoryInStream source(bytes);
        GDCTEncode encoder(source, kJpegSide, kJpegSide, 3, -1, 90, false);
        return Drain(encoder);
    }();
    return jpeg;
}

// A page of text-like marks: short black runs on white rows.
const std::string& PageRows() {
    static const std::string rows = [] {
        const int rowBytes = (kPageWidth + 7) / 8;
        std::string r(size_t(rowBytes) * kPageHeight, '\0');
        uint32_t seed = 12345;
        for (int y = 200; y < kPageHeight - 200; ++y) {
            if (y % 60 > 40) continue;
            for (int x = 150; x < kPageWidth - 150; ++x) {
                seed = seed * 1103515245u + 12345u;
                if (((x / 9 + y / 7) % 5 == 0) && (seed >> 28) != 0)
                    r[size_t(y) * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x & 7));
            }
        }
        return r;
    }();
    return rows;
}

GCCITTParams G4Params() {
    GCCITTParams p;
    p.k = -1;
    p.columns = kPageWidth;
    p.blackIs1 = true;
    return p;
}

const std::string& G4() {
    static const std::string data = [] {
        GBuffer bytes(PageRows().data(), static_cast<int>(PageRows().size()));
        GMemoryInStream source(bytes);
        GCCITTEncode encoder(source, G4Params());
        return Drain(encoder);
    }();
    return data;
}

std::string U32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string Segment(uint32_t number, int type, const std::string& data) {
    return U32(number) + static_cast<char>(type) + '\0' + '\1' + U32(uint32_t(data.size())) + data;
}

const std::string& Jbig2() {
    static const std::string page =
        Segment(0, 48, U32(kPageWidth) + U32(kPageHeight) + U32(0) + U32(0) + '\0' + std::string(2, '\0')) +
        Segment(1, 38, U32(kPageWidth) + U32(kPageHeight) + U32(0) + U32(0) + '\0' + '\1' + G4());
    return page;
}

const std::string& Jpx() {
    static const std::string data = [] {
        jpxtest::Image spec;
        spec.width = kJpxSide;
        spec.height = kJpxSide;
        spec.components = 3;
        spec.tileHeight = 256;
        spec.sample = [](int c, int x, int y) { return (x * (c + 1) + y * 2 + (x ^ y) % 13) & 255; };
        return jpxtest::Encode(spec);
    }();
    return data;
}

void Done(benchmark::State& state, int64_t total, int64_t expected) {
    if (total != expected) state.SkipWithError("wrong output size");
    state.SetBytesProcessed(state.iterations() * expected);
}

void BM_DCTOurs(benchmark::State& state) {
    GBuffer bytes(Jpeg().data(), static_cast<int>(Jpeg().size()));
    int64_t total = 0;
    for (auto _ : state) {
        GMemoryInStream source(bytes);
        GDCTDecode decoder(source, -1);
        total = DrainCount(decoder);
    }
    Done(state, total, int64_t{kJpegSide} * kJpegSide * 3);
}

void BM_DCTLibrary(benchmark::State& state) {
    std::string out(size_t(kJpegSide) * kJpegSide * 3, '\0');
    int64_t total = 0;
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(Jpeg().data()), Jpeg().size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        const size_t rowBytes = size_t(info.output_width) * info.output_components;
        total = 0;
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(out.data() + rowBytes * info.output_scanline);
            total += int64_t(jpeg_read_scanlines(&info, &row, 1) * rowBytes);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
    Done(state, total, int64_t{kJpegSide} * kJpegSide * 3);
}

void BM_CCITTOurs(benchmark::State& state) {
    GBuffer bytes(G4().data(), static_cast<int>(G4().size()));
    int64_t total = 0;
    for (auto _ : state) {
        GMemoryInStream source(bytes);
        GCCITTDecode decoder(source, G4Params());
        total = DrainCount(decoder);
    }
    Done(state, total, int64_t{(kPageWidth + 7) / 8} * kPageHeight);
}

// An in-memory TIFF file for libtiff to read.
struct MemoryFile {
    std::string bytes;
    toff_t at = 0;
};

tsize_t MemRead(thandle_t h, tdata_t buffer, tsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    const tsize_t left = tsize_t(f->bytes.size() - std::min<size_t>(f->at, f->bytes.size()));
    const tsize_t got = std::min(n, left);
    std::memcpy(buffer, f->bytes.data() + f->at, size_t(got));
    f->at += toff_t(got);
    return got;
}
tsize_t MemWrite(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t MemSeek(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    f->at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->at + offset : f->bytes.size() + offset;
    return f->at;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}

void BM_CCITTLibrary(benchmark::State& state) {
    MemoryFile file{imagetest::FaxTiff(G4(), kPageWidth, kPageHeight, 4, 0, false)};
    const tsize_t size = tsize_t((kPageWidth + 7) / 8) * kPageHeight;
    std::string out(size_t(size), '\0');
    int64_t total = 0;
    for (auto _ : state) {
        file.at = 0;
        TIFF* tiff = TIFFClientOpen("bench", "rm", &file, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                                    MemMap, MemUnmap);
        if (!tiff) {
            state.SkipWithError("libtiff could not open");
            return;
        }
        total = TIFFReadEncodedStrip(tiff, 0, out.data(), size);
        TIFFClose(tiff);
        benchmark::DoNotOptimize(out.data());
    }
    Done(state, total, size);
}

void BM_JBIG2Ours(benchmark::State& state) {
    GBuffer bytes(Jbig2().data(), static_cast<int>(Jbig2().size()));
    int64_t total = 0;
    for (auto _ : state) {
        GMemoryInStream source(bytes);
        GJBIG2Decode decoder(source);
        total = DrainCount(decoder);
    }
    Done(state, total, int64_t{(kPageWidth + 7) / 8} * kPageHeight);
}

void BM_JBIG2Library(benchmark::State& state) {
    const size_t rowBytes = (kPageWidth + 7) / 8;
    std::string out(rowBytes * kPageHeight, '\0');
    int64_t total = 0;
    for (auto _ : state) {
        Jbig2Ctx* ctx = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, nullptr, nullptr);
        jbig2_data_in(ctx, reinterpret_cast<const unsigned char*>(Jbig2().data()), Jbig2().size());
        jbig2_complete_page(ctx);
        Jbig2Image* image = jbig2_page_out(ctx);
        total = 0;
        if (image) {
            for (uint32_t y = 0; y < image->height; ++y) {
                const uint8_t* from = image->data + size_t(image->stride) * y;
                char* to = out.data() + rowBytes * y;
                for (size_t i = 0; i < rowBytes; ++i) to[i] = static_cast<char>(~from[i]);
            }
            total = int64_t(rowBytes) * image->height;
            jbig2_release_page(ctx, image);
        }
        jbig2_ctx_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    Done(state, total, int64_t(rowBytes) * kPageHeight);
}

void BM_JPXOurs(benchmark::State& state) {
    GBuffer bytes(Jpx().data(), static_cast<int>(Jpx().size()));
    int64_t total = 0;
    for (auto _ : state) {
        GMemoryInStream source(bytes);
        GJPXDecode decoder(source);
        total = DrainCount(decoder);
    }
    Done(state, total, int64_t{kJpxSide} * kJpxSide * 3);
}

struct Cursor {
    const std::string* bytes;
    size_t at;
};

OPJ_SIZE_T CursorRead(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* c = static_cast<Cursor*>(user);
    if (c->at >= c->bytes->size()) return static_cast<OPJ_SIZE_T>(-1);
    const size_t got = std::min<size_t>(n, c->bytes->size() - c->at);
    std::memcpy(buffer, c->bytes->data() + c->at, got);
    c->at += got;
    return got;
}
OPJ_OFF_T CursorSkip(OPJ_OFF_T n, void* user) {
    static_cast<Cursor*>(user)->at += size_t(n);
    return n;
}
OPJ_BOOL CursorSeek(OPJ_OFF_T n, void* user) {
    static_cast<Cursor*>(user)->at = size_t(n);
    return OPJ_TRUE;
}

void BM_JPXLibrary(benchmark::State& state) {
    std::string out(size_t(kJpxSide) * kJpxSide * 3, '\0');
    int64_t total = 0;
    for (auto _ : state) {
        Cursor cursor{&Jpx(), 0};
        opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        opj_stream_set_user_data(stream, &cursor, nullptr);
        opj_stream_set_user_data_length(stream, Jpx().size());
        opj_stream_set_read_function(stream, CursorRead);
        opj_stream_set_skip_function(stream, CursorSkip);
        opj_stream_set_seek_function(stream, CursorSeek);
        opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_setup_decoder(codec, &parameters);
        opj_image_t* image = nullptr;
        total = 0;
        if (opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image)) {
            const size_t pixels = size_t(kJpxSide) * kJpxSide;
            for (size_t i = 0; i < pixels; ++i)
                for (int c = 0; c < 3; ++c)
                    out[i * 3 + size_t(c)] = static_cast<char>(image->comps[c].data[i]);
            total = int64_t(pixels) * 3;
        }
        opj_image_destroy(image);
        opj_destroy_codec(codec);
        opj_stream_destroy(stream);
        benchmark::DoNotOptimize(out.data());
    }
    Done(state, total, int64_t{kJpxSide} * kJpxSide * 3);
}

}  // namespace

BENCHMARK(BM_DCTOurs)->Name("DCT/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DCTLibrary)->Name("DCT/library")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CCITTOurs)->Name("CCITT/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CCITTLibrary)->Name("CCITT/library")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JBIG2Ours)->Name("JBIG2/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JBIG2Library)->Name("JBIG2/library")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPXOurs)->Name("JPX/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPXLibrary)->Name("JPX/library")->Unit(benchmark::kMillisecond);
