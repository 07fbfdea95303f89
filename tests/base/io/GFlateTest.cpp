#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GFlateDecode.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GMemoryInStream.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace streamtest;

namespace {

std::string ZCompress(const std::string& plain, int level = 6) {
    uLongf size = compressBound(plain.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(plain.data()), plain.size(), level),
              Z_OK);
    out.resize(size);
    return out;
}

std::string ZUncompress(const std::string& packed, size_t expected) {
    std::string out(expected + 1, '\0');
    uLongf size = out.size();
    int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(packed.data()), packed.size());
    EXPECT_EQ(rc, Z_OK);
    out.resize(size);
    return out;
}

// Pieces of varying size, shorter than asked, as a careless source hands
// them out.
const std::vector<int32_t> kPieces = {1, 7, 4093, 3, 65536, 12345, 2};

// Reads to the end with read sizes cycling through uneven values.
std::string DrainUneven(GInStream& stream) {
    static const int32_t kSizes[] = {1, 4099, 17, 100000, 3, 262144, 511};
    std::string all;
    GBuffer out;
    for (size_t i = 0;; ++i) {
        int32_t max = kSizes[i % 7];
        int32_t got = stream.Read(out, max);
        if (got < 0) break;
        EXPECT_GE(got, 1);
        EXPECT_LE(got, max);
        all += Str(out);
    }
    return all;
}

std::string Encode(const std::string& plain, int32_t level) {
    GBuffer data = Bytes(plain);
    GMemoryInStream source(data);
    GFlateEncode encoder(source, level);
    return DrainUneven(encoder);
}

std::string Decode(const std::string& packed) {
    GBuffer data = Bytes(packed);
    GMemoryInStream source(data);
    GFlateDecode decoder(source);
    return DrainUneven(decoder);
}

// The bytes delivered before an error, and its code (0 for none).
struct Outcome {
    std::string bytes;
    int32_t code = 0;
    int32_t readsAfterError = 0;
};

Outcome DecodeCatching(const std::string& packed, int32_t max = 4096) {
    GBuffer data = Bytes(packed);
    GMemoryInStream source(data);
    GFlateDecode decoder(source);
    Outcome outcome;
    GBuffer out;
    for (int i = 0; i < (1 << 22); ++i) {
        try {
            if (decoder.Read(out, max) < 0) break;
            outcome.bytes += Str(out);
        } catch (const GException& e) {
            EXPECT_EQ(outcome.code, 0) << "a second error";
            outcome.code = e.GetCode();
        }
    }
    if (outcome.code != 0) {
        // Once raised, the error is not raised again.
        for (int i = 0; i < 3; ++i) outcome.readsAfterError += decoder.Read(out, max);
    }
    return outcome;
}

std::string Repetitive(size_t n) {
    std::string unit = "BT /F1 12 Tf 72 712 Td (Repeated line of page content) Tj ET\n";
    std::string all;
    all.reserve(n);
    while (all.size() < n) all += unit;
    all.resize(n);
    return all;
}

}  // namespace

TEST(GFlate, RoundTripsAndAgreesWithZlib) {
    const std::vector<std::string> inputs = {"", "x", Pattern(1 << 20, 5), Repetitive(10 << 20)};
    for (const auto& plain : inputs) {
        for (int32_t level : {0, 6, 9}) {
            std::string packed = Encode(plain, level);
            if (plain.empty()) {
                EXPECT_TRUE(packed.empty()) << "no zlib stream for empty input";
                continue;
            }
            EXPECT_EQ(ZUncompress(packed, plain.size()), plain) << plain.size() << " level " << level;
            EXPECT_EQ(Decode(packed), plain);
        }
        EXPECT_EQ(Decode(ZCompress(plain)), plain) << plain.size();
    }
}

TEST(GFlate, ShortReadsOfTheSourceLoseNothing) {
    std::string plain = Pattern(300000, 2) + Repetitive(300000);
    ChoppyInStream plainSource(plain, kPieces);
    GFlateEncode encoder(plainSource, 6);
    std::string packed = DrainUneven(encoder);
    EXPECT_EQ(ZUncompress(packed, plain.size()), plain);
    ChoppyInStream packedSource(packed, kPieces);
    GFlateDecode decoder(packedSource);
    EXPECT_EQ(DrainUneven(decoder), plain);
}

TEST(GFlate, PythonZlibReadsOursAndWeReadItsOutput) {
    if (!tooltest::HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    filetest::TempFolder folder("/tmp", "flate");
    ASSERT_TRUE(folder.IsValid());
    struct Case {
        const char* name;
        std::string plain;
    } const cases[] = {
        {"empty", ""},
        {"one", "\x7f"},
        {"random", Pattern(1 << 20, 9)},
        {"repetitive", Repetitive(10 << 20)},
    };
    for (const auto& c : cases) {
        std::string plainPath = folder.Native(std::string(c.name) + ".bin");
        std::string oursPath = folder.Native(std::string(c.name) + ".ours");
        std::string theirsPath = folder.Native(std::string(c.name) + ".theirs");
        filetest::WriteFile(plainPath, c.plain);
        filetest::WriteFile(oursPath, Encode(c.plain, 9));
        std::string script =
            "import zlib,sys\n"
            "plain=open(sys.argv[1],'rb').read()\n"
            "ours=open(sys.argv[2],'rb').read()\n"
            "ok=(ours==b'') if plain==b'' else (zlib.decompress(ours)==plain)\n"
            "open(sys.argv[3],'wb').write(zlib.compress(plain,6))\n"
            "print('ok' if ok else 'mismatch')\n";
        std::string scriptPath = folder.Native("check.py");
        filetest::WriteFile(scriptPath, script);
        std::string result = tooltest::RunCommand("python3 " + scriptPath + " " + plainPath + " " + oursPath +
                                                  " " + theirsPath + " 2>&1");
        EXPECT_EQ(result, "ok") << c.name;
        EXPECT_EQ(Decode(filetest::ReadFile(theirsPath)), c.plain) << c.name;
    }
}

TEST(GFlate, EmptySourceDeliversNothing) {
    GBuffer empty;
    GMemoryInStream a(empty);
    GFlateDecode decoder(a);
    GBuffer out;
    EXPECT_EQ(decoder.Read(out, 100), -1);
    GMemoryInStream b(empty);
    GFlateEncode encoder(b, 6);
    EXPECT_EQ(encoder.Read(out, 100), -1);
}

TEST(GFlate, MaxBelowOneDeliversNothing) {
    GBuffer packed = Bytes(ZCompress("abc"));
    GMemoryInStream a(packed);
    GFlateDecode decoder(a);
    GBuffer out;
    EXPECT_EQ(decoder.Read(out, 0), -1);
    EXPECT_EQ(decoder.Read(out, -5), -1);
    EXPECT_EQ(Drain(decoder), "abc");
    GBuffer plain = Bytes("abc");
    GMemoryInStream b(plain);
    GFlateEncode encoder(b, 6);
    EXPECT_EQ(encoder.Read(out, 0), 0);
    EXPECT_EQ(ZUncompress(Drain(encoder), 3), "abc");
}

TEST(GFlate, EndingsOfTheData) {
    std::string plain = Pattern(50000, 3);
    std::string packed = ZCompress(plain);
    // Trailing bytes after the end mark are ignored; one trailing white-space
    // byte is the tolerated ending of many PDF writers.
    for (const std::string& tail : {std::string(), std::string("\n"), std::string("\r"), std::string(" "),
                                    std::string("endstream garbage")}) {
        Outcome outcome = DecodeCatching(packed + tail);
        EXPECT_EQ(outcome.code, 0) << tail;
        EXPECT_EQ(outcome.bytes, plain) << tail;
    }
}

TEST(GFlate, FaultsRaiseOnceAfterTheBytesBeforeThem) {
    std::string plain = Repetitive(200000);
    std::string packed = ZCompress(plain);
    struct Case {
        const char* name;
        std::string data;
        bool someOutput;
    } const cases[] = {
        {"truncated in the middle", packed.substr(0, packed.size() / 2), true},
        {"truncated trailer", packed.substr(0, packed.size() - 2), true},
        {"bad checksum", packed.substr(0, packed.size() - 1) + char(packed.back() ^ 1), true},
        {"bad header", "\x78\x9d" + packed.substr(2), false},
        {"no zlib data", "plain text, not compressed", false},
    };
    for (const auto& c : cases) {
        for (int32_t max : {1, 999, 1 << 20}) {
            Outcome outcome = DecodeCatching(c.data, max);
            EXPECT_EQ(outcome.code, 2455) << c.name << " max " << max << " got " << outcome.bytes.size();
            EXPECT_EQ(outcome.readsAfterError, -3) << c.name;
            EXPECT_EQ(plain.compare(0, outcome.bytes.size(), outcome.bytes), 0) << c.name;
            EXPECT_EQ(!outcome.bytes.empty(), c.someOutput) << c.name;
        }
    }
}

TEST(GFlate, DamageAfterOutputInOneReadHandsOutThatOutputFirst) {
    std::string plain = Repetitive(100000);
    std::string packed = ZCompress(plain, 1);
    packed[packed.size() / 2] ^= 0x5A;
    GBuffer data = Bytes(packed);
    GMemoryInStream source(data);
    GFlateDecode decoder(source);
    GBuffer out;
    int32_t got = decoder.Read(out, 1 << 20);
    // Bytes decoded from the damage on may be wrong before zlib notices it;
    // what comes before the damage is right.
    ASSERT_GT(got, 1000);
    EXPECT_EQ(plain.compare(0, 1000, Str(out), 0, 1000), 0);
    try {
        decoder.Read(out, 1 << 20);
        ADD_FAILURE() << "no error";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), 2455);
    }
    EXPECT_EQ(decoder.Read(out, 10), -1);
}

TEST(GFlate, ClonesContinueWhereTheOriginalStands) {
    std::string plain = Pattern(400000, 4);
    GBuffer plainData = Bytes(plain);
    GMemoryInStream plainSource(plainData);
    GFlateEncode encoder(plainSource, 6);
    GBuffer head;
    ASSERT_EQ(encoder.Read(head, 1000), 1000);
    std::unique_ptr<GInStream> encoderClone(encoder.Clone());
    ASSERT_TRUE(encoderClone);
    std::string rest = Drain(*encoderClone);
    EXPECT_EQ(Str(head) + rest, Str(head) + Drain(encoder));
    EXPECT_EQ(ZUncompress(Str(head) + rest, plain.size()), plain);

    GBuffer packed = Bytes(ZCompress(plain));
    GMemoryInStream packedSource(packed);
    GFlateDecode decoder(packedSource);
    EXPECT_EQ(ReadN(decoder, 250000), plain.substr(0, 250000));
    std::unique_ptr<GInStream> decoderClone(decoder.Clone());
    ASSERT_TRUE(decoderClone);
    EXPECT_EQ(Drain(*decoderClone), plain.substr(250000));
    EXPECT_EQ(Drain(decoder), plain.substr(250000));
}

TEST(GFlate, ResetStartsOver) {
    std::string plain = Repetitive(300000);
    GBuffer plainData = Bytes(plain);
    GMemoryInStream plainSource(plainData);
    GFlateEncode encoder(plainSource, 9);
    GBuffer out;
    encoder.Read(out, 100);
    encoder.Reset();
    std::string packed = Drain(encoder);
    EXPECT_EQ(ZUncompress(packed, plain.size()), plain);

    GBuffer packedData = Bytes(packed);
    GMemoryInStream packedSource(packedData);
    GFlateDecode decoder(packedSource);
    EXPECT_EQ(ReadN(decoder, 1234), plain.substr(0, 1234));
    decoder.Reset();
    EXPECT_EQ(decoder.GetDelivered(), 0);
    EXPECT_EQ(Drain(decoder), plain);
    decoder.Reset();
    decoder.Finish();
    EXPECT_EQ(decoder.Read(out, 10), -1);
}

TEST(GFlate, LevelsAreClamped) {
    std::string plain = Repetitive(100000);
    GBuffer data = Bytes(plain);
    struct Case {
        int32_t asked;
        int32_t used;
    } const cases[] = {{12, 9}, {-1, 0}, {0, 0}, {9, 9}, {5, 5}};
    for (const auto& c : cases) {
        GMemoryInStream source(data);
        GFlateEncode encoder(source, c.asked);
        EXPECT_EQ(encoder.GetLevel(), c.used);
        std::string packed = Drain(encoder);
        EXPECT_EQ(ZUncompress(packed, plain.size()), plain);
        // Level 0 stores: larger than its input; any other level compresses.
        EXPECT_EQ(packed.size() > plain.size(), c.used == 0) << c.asked;
    }
}

TEST(GFlate, AdoptedSourcesAreDeleted) {
    // The sanitizer's leak check sees a source that is not deleted.
    std::string packed = ZCompress("adopted");
    auto* decoder = new GFlateDecode(std::make_unique<GMemoryInStream>(new GBuffer(Bytes(packed))));
    EXPECT_EQ(Drain(*decoder), "adopted");
    delete decoder;
    auto* encoder = new GFlateEncode(std::make_unique<GMemoryInStream>(new GBuffer(Bytes("adopted"))), 6);
    EXPECT_EQ(ZUncompress(Drain(*encoder), 7), "adopted");
    delete encoder;
}

TEST(GFlate, OutputLimitStopsExpansion) {
    std::string plain(5 << 20, 'z');
    GBuffer packed = Bytes(ZCompress(plain, 9));
    GMemoryInStream source(packed);
    GFlateDecode decoder(source);
    decoder.SetOutputLimit(1 << 20);
    std::string got;
    GBuffer out;
    int32_t code = 0;
    try {
        while (decoder.Read(out, 300000) > 0) got += Str(out);
    } catch (const GException& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, 2455);
    EXPECT_EQ(got.size(), size_t{1} << 20);
}

// A buffer that already owns room for all the output gets it from one read,
// written in place: the storage stays where it was.
TEST(GFlate, OneReadFillsReservedRoomInPlace) {
    std::string plain = Pattern(3 << 20, 4) + Repetitive(5 << 20);
    GBuffer packed = Bytes(ZCompress(plain));
    GMemoryInStream packedSource(packed);
    GFlateDecode decoder(packedSource);
    GBuffer out;
    out.Reserve(static_cast<int>(plain.size()));
    const char* storage = out.GetData();
    ASSERT_EQ(decoder.Read(out, static_cast<int32_t>(plain.size())), static_cast<int32_t>(plain.size()));
    EXPECT_EQ(out.GetData(), storage);
    EXPECT_EQ(Str(out), plain);
    EXPECT_EQ(decoder.Read(out, 100), -1);

    GBuffer data = Bytes(plain);
    GMemoryInStream plainSource(data);
    GFlateEncode encoder(plainSource, 6);
    auto bound = static_cast<int32_t>(compressBound(plain.size()));
    GBuffer whole;
    whole.Reserve(bound);
    storage = whole.GetData();
    int32_t got = encoder.Read(whole, bound);
    ASSERT_GT(got, 0);
    EXPECT_EQ(whole.GetData(), storage);
    EXPECT_EQ(ZUncompress(Str(whole), plain.size()), plain);
    EXPECT_EQ(encoder.Read(whole, bound), -1);
}

// Sources that lend their bytes a chunk at a time (and one that lends
// nothing) give the same results as a memory source lending everything.
TEST(GFlate, LendingSourcesOfAnyChunkAgree) {
    std::string plain = Pattern(400000, 3) + Repetitive(600000);
    GBuffer packed = Bytes(ZCompress(plain));
    GBuffer data = Bytes(plain);
    for (int32_t chunk : {7, 4093, 65536, 1 << 22}) {
        GMemoryInStream packedMemory(packed);
        GBufferedInStreamDecorator packedSource(packedMemory, chunk);
        GFlateDecode decoder(packedSource);
        EXPECT_EQ(DrainUneven(decoder), plain) << chunk;

        GMemoryInStream plainMemory(data);
        GBufferedInStreamDecorator plainSource(plainMemory, chunk);
        GFlateEncode encoder(plainSource, 6);
        EXPECT_EQ(ZUncompress(DrainUneven(encoder), plain.size()), plain) << chunk;
    }
    ChoppyInStream choppy(Str(packed), kPieces);
    GBufferedInStreamDecorator decorated(choppy, 50000);
    GFlateDecode decoder(decorated);
    EXPECT_EQ(DrainUneven(decoder), plain);
}
