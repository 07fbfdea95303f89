#include <gtest/gtest.h>

#include <map>

#include "FilterTestSupport.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GLZWDecode.h"
#include "pdf/filters/GLZWEncode.h"

using namespace filtertest;

namespace {

std::string Decode(const std::string& data, bool early = true, int32_t max = 4096) {
    GBuffer input = Bytes(data);
    GMemoryInStream source(input);
    GLZWDecode decoder(source, early);
    return Drain(decoder, max);
}

std::string Encode(const std::string& data, int32_t max = 4096) {
    GBuffer input = Bytes(data);
    GMemoryInStream source(input);
    GLZWEncode encoder(source);
    return Drain(encoder, max);
}

// A plain LZW writer of the test's own, for either early change, that can
// clear the table every clearEvery codes and writes a clear code first when
// asked: data our encoder never makes.
std::string Reference(const std::string& plain, int early, int clearEvery, bool leadingClear) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    int decoderNext = 258;  // the table size the decoder has when it reads the next code
    bool first = true;
    auto width = [&] {
        int w =
            9 + (decoderNext >= 512 - early) + (decoderNext >= 1024 - early) + (decoderNext >= 2048 - early);
        return w > 12 ? 12 : w;
    };
    auto put = [&](int code) {
        const int w = width();
        acc = (acc << w) | static_cast<uint32_t>(code);
        bits += w;
        while (bits >= 8) {
            out += static_cast<char>(acc >> (bits - 8));
            bits -= 8;
        }
    };
    std::map<std::string, int> table;
    int next = 258;
    auto clear = [&] {
        table.clear();
        next = 258;
        decoderNext = 258;
        first = true;
    };
    auto emit = [&](int code) {
        put(code);
        if (!first && decoderNext < 4096) ++decoderNext;
        first = false;
    };
    if (leadingClear) put(256);
    int codes = 0;
    std::string w;
    for (char c : plain) {
        std::string wc = w + c;
        if (w.empty() || wc.size() == 1 || table.count(wc)) {
            w = wc;
            continue;
        }
        emit(w.size() == 1 ? static_cast<uint8_t>(w[0]) : table[w]);
        if (next < 4096) table[wc] = next++;
        w = std::string(1, c);
        if (++codes % clearEvery == 0 || next == 4096) {
            put(256);
            clear();
        }
    }
    if (!w.empty()) emit(w.size() == 1 ? static_cast<uint8_t>(w[0]) : table[w]);
    put(257);
    if (bits > 0) out += static_cast<char>(acc << (8 - bits));
    return out;
}

// Text with repeats, so that strings grow long and the table fills.
std::string Compressible(size_t n) {
    std::string s;
    const std::string words[] = {"stream ", "endstream ", "obj ", "0 R ", "/Type /Page ", "\n"};
    uint32_t x = 7;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += words[(x >> 16) % 6];
        if ((x >> 8) % 7 == 0) s += static_cast<char>(x >> 24);
    }
    return s;
}

int32_t DecodeError(const std::string& data) {
    try {
        Decode(data);
    } catch (const GException& e) {
        return e.GetCode();
    }
    return 0;
}

}  // namespace

TEST(GLZW, EncodesTheSpecVectors) {
    EXPECT_EQ(Encode(""), Hex("8080"));
    EXPECT_EQ(Encode("A"), Hex("20C040"));
    EXPECT_EQ(Encode("AAAA"), Hex("20C0883010"));
    EXPECT_EQ(Decode(Hex("20C0883010")), "AAAA");
    EXPECT_EQ(Decode(Hex("8080")), "");
    EXPECT_EQ(Decode(""), "");
}

TEST(GLZW, RejectsBrokenCodes) {
    EXPECT_EQ(DecodeError(Hex("20")), 2452);  // a single byte
    // The first code after the start is 258, beyond the single bytes.
    EXPECT_EQ(DecodeError(Hex("8100000000")), 2452);
    // A code far past the table with more data behind it.
    EXPECT_EQ(DecodeError(Hex("20FFFFFF0000")), 2452);
}

// A code past the table is dropped only in the last bits of the data;
// elsewhere it fails, whatever the sizes of the source's and the caller's
// reads.
TEST(GLZW, CodesPastTheTableDependOnlyOnTheData) {
    for (std::vector<int32_t> sizes :
         {std::vector<int32_t>{1}, std::vector<int32_t>{4096}, std::vector<int32_t>{2, 1}}) {
        for (int32_t max : {1, 3, 4096}) {
            ChoppyInStream damaged(Hex("20FFFFFF0000"), sizes);
            GLZWDecode decoder(damaged, true);
            EXPECT_THROW(Drain(decoder, max), GException) << max;
            ChoppyInStream tail(Hex("20FF80"), sizes);
            GLZWDecode atEnd(tail, true);
            EXPECT_EQ(Drain(atEnd, max), "A") << max;
        }
    }
}

TEST(GLZW, EarlyChangeMustMatch) {
    const std::string plain = Compressible(30000);
    for (int early : {0, 1}) {
        const std::string coded = Reference(plain, early, 1 << 30, false);
        EXPECT_EQ(Decode(coded, early == 1), plain) << early;
        std::string other;
        try {
            other = Decode(coded, early == 0);
        } catch (const GException&) {
        }
        EXPECT_NE(other, plain) << early;
    }
}

TEST(GLZW, TableResetsAndLeadingClears) {
    const std::string plain = Compressible(200000) + Pattern(50000, 3);
    for (int early : {0, 1}) {
        for (int every : {100, 1000, 1 << 30}) {
            const std::string coded = Reference(plain, early, every, every == 100);
            EXPECT_EQ(Decode(coded, early == 1, 777), plain) << early << " " << every;
        }
    }
}

TEST(GLZW, MissingEndCodeAndFillBits) {
    std::string coded = Encode("ABABABABABAB");
    // Drop the end code's byte(s): the data still decodes to the last whole code.
    EXPECT_EQ(Decode(coded.substr(0, coded.size() - 2)).substr(0, 6), "ABABAB");
    // KwKwK: "aaa..." makes codes equal to the next code.
    EXPECT_EQ(Decode(Encode(std::string(5000, 'a'))), std::string(5000, 'a'));
}

TEST(GLZW, EncoderResetsItsTableOnIncompressibleAndFullData) {
    for (const std::string& plain : {Pattern(300000, 5), Compressible(400000)}) {
        const std::string coded = Encode(plain);
        EXPECT_EQ(Decode(coded), plain);
        EXPECT_EQ(Decode(coded, true, 1), plain);
        ChoppyInStream source(plain, {1, 4095, 13});
        GLZWEncode encoder(source);
        EXPECT_EQ(Drain(encoder, 333), coded);
    }
    // Random bytes grow by little more than a ninth bit a byte: the table
    // restarts before longer codes are reached.
    EXPECT_LT(Encode(Pattern(300000, 5)).size(), 300000u * 8 / 7);
}

TEST(GLZW, CloneAndResetMidway) {
    const std::string plain = Compressible(60000);
    ChoppyInStream source(Encode(plain), {7, 2048});
    GLZWDecode decoder(source, true);
    const std::string head = streamtest::ReadN(decoder, 33333);
    std::unique_ptr<GInStream> clone(decoder.Clone());
    EXPECT_EQ(head + Drain(*clone, 5), plain);
    EXPECT_EQ(head + Drain(decoder), plain);
    decoder.Reset();
    EXPECT_EQ(Drain(decoder, 1000), plain);

    GBuffer plainBuffer = Bytes(plain);
    GMemoryInStream plainSource(plainBuffer);
    GLZWEncode encoder(plainSource);
    const std::string codedHead = streamtest::ReadN(encoder, 1000);
    std::unique_ptr<GInStream> encoderClone(encoder.Clone());
    EXPECT_EQ(codedHead + Drain(*encoderClone), Encode(plain));
}

TEST(GLZW, AgreesWithQpdf) {
    if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "qpdf missing";
    const std::string plain = Compressible(150000) + Pattern(40000, 11);
    std::string decoded;
    ASSERT_TRUE(QpdfDecode("/Filter /LZWDecode", Encode(plain), decoded));
    EXPECT_EQ(decoded, plain);
    for (int early : {0, 1}) {
        const std::string coded = Reference(plain, early, 1500, true);
        ASSERT_TRUE(
            QpdfDecode("/Filter /LZWDecode /DecodeParms << /EarlyChange " + std::to_string(early) + " >>",
                       coded, decoded));
        EXPECT_EQ(decoded, plain) << early;
        EXPECT_EQ(Decode(coded, early == 1), decoded) << early;
    }
}
