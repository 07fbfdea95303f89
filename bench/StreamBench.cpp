// Throughput of the stream road every PDF byte takes: memory stream, buffered
// decorator, hex decoder, bit reader and tokenizer, beside memcpy and
// std::istream over the same bytes; LZW and ASCII85 decoding beside qpdf's
// decoders of the same data, AES-CBC deciphering beside a plain libcrypto EVP
// loop and RC4 beside libcrypto's RC4. 64 MiB per iteration.

// The comparison runs libcrypto's own RC4, which only its deprecated
// interface reaches without the legacy provider; the macro must come before
// the first libcrypto header.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rc4.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/crypto/GAESEnDeCrypt.h"
#include "base/crypto/GRC4EnDeCrypt.h"
#include "base/io/GBitReader.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GHexDecode.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GTokenizer.h"
#include "pdf/filters/GASCII85Decode.h"
#include "pdf/filters/GASCII85Encode.h"
#include "pdf/filters/GLZWDecode.h"
#include "pdf/filters/GLZWEncode.h"

namespace {

constexpr int32_t kSize = 64 << 20;
constexpr int32_t kReadSize = 65536;

const std::string& RandomBytes() {
    static const std::string bytes = [] {
        std::string s(kSize, '\0');
        uint64_t x = 88172645463325252ull;
        for (auto& c : s) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            c = static_cast<char>(x);
        }
        return s;
    }();
    return bytes;
}

// 64 MiB of hex text in lines of 64 digits, as ASCIIHex data looks.
const GBuffer& HexText() {
    static const GBuffer text = [] {
        static const char* digits = "0123456789abcdef";
        std::string s;
        s.reserve(kSize);
        const std::string& bytes = RandomBytes();
        for (size_t i = 0; s.size() < static_cast<size_t>(kSize); ++i) {
            auto b = static_cast<uint8_t>(bytes[i]);
            s += digits[b >> 4];
            s += digits[b & 15];
            if (i % 32 == 31) {
                s += '\n';
            }
        }
        s.resize(kSize);
        return GBuffer(s.data(), kSize);
    }();
    return text;
}

const GBuffer& RandomBuffer() {
    static const GBuffer buffer(RandomBytes().data(), kSize);
    return buffer;
}

// 64 MiB of cross-reference lines.
const GBuffer& XrefText() {
    static const GBuffer text = [] {
        std::string s;
        s.reserve(kSize + 64);
        char line[32];
        for (uint32_t i = 0; s.size() < static_cast<size_t>(kSize); ++i) {
            snprintf(line, sizeof line, "%010u %05u n\r\n", i * 37u, i % 3);
            s += line;
        }
        s.resize(kSize);
        return GBuffer(s.data(), kSize);
    }();
    return text;
}

void Finish(benchmark::State& state, int64_t bytes) {
    state.SetBytesProcessed(bytes);
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state) {
    const std::string& src = RandomBytes();
    std::vector<char> dst(kReadSize);
    int64_t total = 0;
    for (auto _ : state) {
        for (int32_t at = 0; at < kSize; at += kReadSize) {
            std::memcpy(dst.data(), src.data() + at, kReadSize);
            benchmark::DoNotOptimize(dst.data());
        }
        total += kSize;
    }
    Finish(state, total);
}

void BM_StdIstream(benchmark::State& state) {
    std::istringstream in(RandomBytes());
    std::vector<char> dst(kReadSize);
    int64_t total = 0;
    for (auto _ : state) {
        in.clear();
        in.seekg(0);
        while (in.read(dst.data(), kReadSize)) {
            benchmark::DoNotOptimize(dst.data());
        }
        total += kSize;
    }
    Finish(state, total);
}

void BM_MemoryStream(benchmark::State& state) {
    GMemoryInStream stream(RandomBuffer());
    GBuffer out;
    int64_t total = 0;
    for (auto _ : state) {
        stream.Reset();
        while (stream.Read(out, kReadSize) > 0) {
            benchmark::DoNotOptimize(out.GetData());
        }
        total += kSize;
    }
    Finish(state, total);
}

// state.range(0): the size of each read from the decorator.
void BM_DecoratedMemory(benchmark::State& state) {
    GMemoryInStream memory(RandomBuffer());
    GBufferedInStreamDecorator stream(memory, GBufferedInStreamDecorator::kDecryptChunk);
    const auto readSize = static_cast<int32_t>(state.range(0));
    GBuffer out;
    int64_t total = 0;
    for (auto _ : state) {
        stream.Reset();
        while (stream.Read(out, readSize) > 0) {
            benchmark::DoNotOptimize(out.GetData());
        }
        total += kSize;
    }
    Finish(state, total);
}

// Memory stream -> decorator -> hex decoder; MB/s of hex text read.
void BM_HexDecodeChain(benchmark::State& state) {
    GMemoryInStream memory(HexText());  // made before the timing starts
    GBufferedInStreamDecorator buffered(memory, GBufferedInStreamDecorator::kDecryptChunk);
    GHexDecode decoder(buffered);
    GBuffer out;
    int64_t total = 0;
    for (auto _ : state) {
        decoder.Reset();
        while (decoder.Read(out, kReadSize) > 0) {
            benchmark::DoNotOptimize(out.GetData());
        }
        total += kSize;
    }
    Finish(state, total);
}

// The decoder alone: the hex text decoded in place, slice by slice, into an
// output of the size the chain above delivers per read. What the chain is
// measured against.
void BM_HexDecodeAlone(benchmark::State& state) {
    const GBuffer& text = HexText();
    GBuffer slice;
    GBuffer out;
    int64_t total = 0;
    for (auto _ : state) {
        for (int32_t at = 0; at < kSize; at += 2 * kReadSize) {
            slice.Attach(text.GetData() + at, std::min(2 * kReadSize, kSize - at));
            out.SetLength(0);
            GHexDecode::DecodeBuffer(slice, out);
            benchmark::DoNotOptimize(out.GetData());
        }
        total += kSize;
    }
    Finish(state, total);
}

// state.range(0): the field width in bits.
void BM_BitReader(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    RandomBuffer();
    int64_t total = 0;
    for (auto _ : state) {
        GMemoryInStream memory(RandomBuffer());
        GBitReader reader(memory);
        uint32_t v = 0;
        uint32_t sum = 0;
        while (reader.GetBits(width, v)) {
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
        total += kSize;
    }
    Finish(state, total);
}

void BM_Tokenizer(benchmark::State& state) {
    GHashMap<GBuffer, int> keywords;
    keywords.Set(GBuffer("n"), 0);
    keywords.Set(GBuffer("f"), 1);
    XrefText();
    int64_t total = 0;
    for (auto _ : state) {
        GTokenizer tokenizer(XrefText(), keywords, GTokenizer::DefaultDelimiters);
        int64_t sum = 0;
        for (int32_t kind; (kind = tokenizer.NextToken()) != GTokenizer::kEnd;) {
            sum += kind == GTokenizer::kInteger ? tokenizer.GetInt64Value() : kind;
        }
        benchmark::DoNotOptimize(sum);
        total += kSize;
    }
    Finish(state, total);
}

// The same tokens with std::from_chars over the text in place: the delimiter
// bytes, the keywords "n" and "f", integers and other words.
void BM_TokenizerFromChars(benchmark::State& state) {
    const GBuffer& text = XrefText();
    bool isDelimiter[256] = {};
    for (char c : {'\t', '\b', '\v', '\r', '\n', '\0', ' '}) isDelimiter[static_cast<uint8_t>(c)] = true;
    int64_t total = 0;
    for (auto _ : state) {
        const char* p = text.GetData();
        const char* end = p + text.GetLength();
        int64_t sum = 0;
        while (p < end) {
            if (isDelimiter[static_cast<uint8_t>(*p)]) {
                sum += GTokenizer::kDelimiter;
                ++p;
                continue;
            }
            const char* start = p;
            while (p < end && !isDelimiter[static_cast<uint8_t>(*p)]) ++p;
            if (p - start == 1 && (*start == 'n' || *start == 'f')) {
                sum += *start == 'f';
                continue;
            }
            int64_t value = 0;
            const std::from_chars_result r = std::from_chars(start, p, value);
            sum += r.ec == std::errc() && r.ptr == p ? value : GTokenizer::kWord;
        }
        benchmark::DoNotOptimize(sum);
        total += kSize;
    }
    Finish(state, total);
}

// 64 MiB of page-content-like text, whose LZW form the decoders read.
const GBuffer& ContentText() {
    static const GBuffer text = [] {
        static const char* words[] = {"BT ",        "/F1 12 Tf ", "72 712 Td ", "(Hello) Tj ", "ET\n",
                                      "q 1 0 0 1 ", "0 0 cm ",    "Q\n",        "re f ",       "0.5 g "};
        std::string s;
        s.reserve(kSize + 64);
        uint64_t x = 88172645463325252ull;
        while (s.size() < static_cast<size_t>(kSize)) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            s += words[x % 10];
            if (x % 5 == 0) s += std::to_string(x % 1000) + " ";
        }
        s.resize(kSize);
        return GBuffer(s.data(), kSize);
    }();
    return text;
}

GBuffer EncodeAll(GInStream& encoder) {
    GBuffer all;
    GBuffer out;
    while (encoder.Read(out, kReadSize) > 0) all.Append(out.GetData(), out.GetLength());
    return all;
}

const GBuffer& LZWData() {
    static const GBuffer data = [] {
        GMemoryInStream plain(ContentText());
        GLZWEncode encoder(plain);
        return EncodeAll(encoder);
    }();
    return data;
}

const GBuffer& ASCII85Data() {
    static const GBuffer data = [] {
        GMemoryInStream plain(RandomBuffer());
        GASCII85Encode encoder(plain);
        return EncodeAll(encoder);
    }();
    return data;
}

const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The random bytes enciphered in CBC with padding, the vector in front.
const GBuffer& AESData() {
    static const GBuffer data = [] {
        GMemoryInStream plain(RandomBuffer());
        GAESEnDeCrypt encoder(plain, GBuffer(kKey, 16), GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC,
                              GBuffer(), true);
        return EncodeAll(encoder);
    }();
    return data;
}

template <class Decoder>
void DecodeOurs(benchmark::State& state, Decoder& decoder) {
    GBuffer out;
    int64_t total = 0;
    for (auto _ : state) {
        decoder.Reset();
        int64_t n = 0;
        int32_t got;
        while ((got = decoder.Read(out, kReadSize)) > 0) {
            benchmark::DoNotOptimize(out.GetData());
            n += got;
        }
        if (n != kSize) state.SkipWithError("wrong length");
        total += n;
    }
    Finish(state, total);
}

// qpdf's decoding of a stream object holding the data under filter.
void DecodeQpdf(benchmark::State& state, const GBuffer& data, const char* filter) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle stream =
        QPDFObjectHandle::newStream(&pdf, std::string(data.GetData(), static_cast<size_t>(data.GetLength())));
    stream.getDict().replaceKey("/Filter", QPDFObjectHandle::newName(filter));
    int64_t total = 0;
    for (auto _ : state) {
        std::shared_ptr<Buffer> decoded = stream.getStreamData(qpdf_dl_generalized);
        benchmark::DoNotOptimize(decoded->getBuffer());
        if (decoded->getSize() != static_cast<size_t>(kSize)) state.SkipWithError("wrong length");
        total += static_cast<int64_t>(decoded->getSize());
    }
    Finish(state, total);
}

void BM_LZWDecodeOurs(benchmark::State& state) {
    GMemoryInStream source(LZWData());
    GLZWDecode decoder(source, true);
    DecodeOurs(state, decoder);
}

void BM_LZWDecodeQpdf(benchmark::State& state) { DecodeQpdf(state, LZWData(), "/LZWDecode"); }

void BM_ASCII85DecodeOurs(benchmark::State& state) {
    GMemoryInStream source(ASCII85Data());
    GASCII85Decode decoder(source);
    DecodeOurs(state, decoder);
}

void BM_ASCII85DecodeQpdf(benchmark::State& state) { DecodeQpdf(state, ASCII85Data(), "/ASCII85Decode"); }

void BM_AESDecryptOurs(benchmark::State& state) {
    GMemoryInStream source(AESData());
    GAESEnDeCrypt decoder(source, GBuffer(kKey, 16), GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC, GBuffer(),
                          true);
    DecodeOurs(state, decoder);
}

// libcrypto alone: EVP AES-128-CBC with its own padding check, over the same
// data in reads of the same size.
void BM_AESDecryptEVP(benchmark::State& state) {
    const GBuffer& data = AESData();
    const auto* in = reinterpret_cast<const unsigned char*>(data.GetData());
    std::vector<unsigned char> out(kReadSize + 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int64_t total = 0;
    for (auto _ : state) {
        EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, kKey, in);
        int64_t n = 0;
        int written = 0;
        for (int32_t at = 16; at < data.GetLength(); at += kReadSize) {
            const int chunk = std::min(kReadSize, data.GetLength() - at);
            EVP_DecryptUpdate(context, out.data(), &written, in + at, chunk);
            benchmark::DoNotOptimize(out.data());
            n += written;
        }
        if (EVP_DecryptFinal_ex(context, out.data(), &written) != 1) state.SkipWithError("bad padding");
        n += written;
        if (n != kSize) state.SkipWithError("wrong length");
        total += n;
    }
    EVP_CIPHER_CTX_free(context);
    Finish(state, total);
}

void BM_RC4Ours(benchmark::State& state) {
    GMemoryInStream source(RandomBuffer());
    GRC4EnDeCrypt decoder(source, GBuffer(kKey, 16));
    DecodeOurs(state, decoder);
}

// libcrypto's RC4 over the same data in reads of the same size.
void BM_RC4Libcrypto(benchmark::State& state) {
    const GBuffer& data = RandomBuffer();
    std::vector<unsigned char> out(kReadSize);
    int64_t total = 0;
    for (auto _ : state) {
        RC4_KEY key;
        RC4_set_key(&key, 16, kKey);
        const auto* in = reinterpret_cast<const unsigned char*>(data.GetData());
        for (int32_t at = 0; at < data.GetLength(); at += kReadSize) {
            const int32_t chunk = std::min(kReadSize, data.GetLength() - at);
            std::memcpy(out.data(), in + at, static_cast<size_t>(chunk));
            RC4(&key, static_cast<size_t>(chunk), out.data(), out.data());
            benchmark::DoNotOptimize(out.data());
            total += chunk;
        }
    }
    Finish(state, total);
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdIstream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecoratedMemory)->Arg(16)->Arg(1024)->Arg(kReadSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexDecodeChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexDecodeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitReader)->Arg(1)->Arg(8)->Arg(13)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokenizer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizerFromChars)->Name("Tokenizer/from_chars")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZWDecodeOurs)->Name("LZWDecode/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZWDecodeQpdf)->Name("LZWDecode/qpdf")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASCII85DecodeOurs)->Name("ASCII85Decode/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASCII85DecodeQpdf)->Name("ASCII85Decode/qpdf")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AESDecryptOurs)->Name("AESCBCDecrypt/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AESDecryptEVP)->Name("AESCBCDecrypt/libcrypto")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RC4Ours)->Name("RC4/vandrel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RC4Libcrypto)->Name("RC4/libcrypto")->Unit(benchmark::kMillisecond);
