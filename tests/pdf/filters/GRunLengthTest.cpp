#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GRunLengthDecode.h"
#include "pdf/filters/GRunLengthEncode.h"

using namespace filtertest;

namespace {

std::string Decode(const std::string& data, int32_t max = 4096) {
    GBuffer input = Bytes(data);
    GMemoryInStream source(input);
    GRunLengthDecode decoder(source);
    return Drain(decoder, max);
}

std::string Encode(const std::string& data, int32_t max = 4096) {
    GBuffer input = Bytes(data);
    GMemoryInStream source(input);
    GRunLengthEncode encoder(source);
    return Drain(encoder, max);
}

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

std::string Distinct(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(i);
    return s;
}

}  // namespace

TEST(GRunLength, EncodesTheRunRules) {
    struct Case {
        std::string plain, coded;
    } cases[] = {
        {"", B({128})},
        {"x", B({0, 'x', 128})},
        {"xx", B({255, 'x', 128})},
        {"abb", B({2, 'a', 'b', 'b', 128})},
        {"abbb", B({0, 'a', 254, 'b', 128})},
        {std::string(300, 'b'), B({129, 'b', 129, 'b', 213, 'b', 128})},
        {Distinct(130), B({127}) + Distinct(128) + B({1, 128, 129, 128})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.plain), c.coded);
        EXPECT_EQ(Encode(c.plain, 1), c.coded);
        EXPECT_EQ(Decode(c.coded), c.plain);
    }
}

TEST(GRunLength, DecodingStopsAtTheEndByteOrTheSource) {
    EXPECT_EQ(Decode(B({1, 'a', 'b', 128, 0, 'z'})), "ab");
    EXPECT_EQ(Decode(B({1, 'a', 'b', 254, 'c'})), "abccc");
    EXPECT_EQ(Decode(B({4, 'a', 'b'})), "ab");  // cut literal
    EXPECT_EQ(Decode(B({200})), "");            // repeat without its byte
    EXPECT_EQ(Decode(B({129, 'q'}), 1), std::string(128, 'q'));
}

TEST(GRunLength, RoundTripsThroughChoppySources) {
    std::string plain = Pattern(7000, 2);
    plain += std::string(1000, 'r') + "ab" + std::string(2, 'c') + Pattern(300, 4);
    ChoppyInStream source(plain, {1, 5, 4096, 2});
    GRunLengthEncode encoder(source);
    const std::string coded = Drain(encoder, 77);
    EXPECT_EQ(coded, Encode(plain));
    ChoppyInStream codedSource(coded, {3, 1});
    GRunLengthDecode decoder(codedSource);
    EXPECT_EQ(Drain(decoder, 5), plain);
}

TEST(GRunLength, CloneAndReset) {
    const std::string plain = Pattern(5000, 6) + std::string(500, 'x');
    GBuffer input = Bytes(Encode(plain));
    GMemoryInStream source(input);
    GRunLengthDecode decoder(source);
    const std::string head = streamtest::ReadN(decoder, 4321);
    std::unique_ptr<GInStream> clone(decoder.Clone());
    EXPECT_EQ(head + Drain(*clone), plain);
    decoder.Reset();
    EXPECT_EQ(Drain(decoder), plain);
}

TEST(GRunLength, AgreesWithQpdf) {
    if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "qpdf missing";
    std::string decoded;
    ASSERT_TRUE(QpdfDecode("/Filter /RunLengthDecode", B({129, 'b', 129, 'b', 213, 'b', 128}), decoded));
    EXPECT_EQ(decoded, std::string(300, 'b'));
    ASSERT_TRUE(QpdfDecode("/Filter /RunLengthDecode", B({0, 'a', 254, 'b', 128}), decoded));
    EXPECT_EQ(decoded, "abbb");
    const std::string plain = Pattern(9000, 8) + std::string(777, '\0') + "xyzzy";
    ASSERT_TRUE(QpdfDecode("/Filter /RunLengthDecode", Encode(plain), decoded));
    EXPECT_EQ(decoded, plain);
}
