#include <gtest/gtest.h>

#include <string>

#include "../../../fuzz/PdfFuzzEntries.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/PdfObjectParser.h"
#include "pdf/file/PdfParseContext.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"

namespace {

std::string Parse(const std::string& input, int32_t* created = nullptr) {
    return vandrelfuzz::ParseToText(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                    PdfLexer::kMaxRead, nullptr, created);
}

const std::string kError = "error 1000110";

struct ParseCase {
    const char* name;
    std::string input;
    std::string expected;
};

class PdfObjectParserTableTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PdfObjectParserTableTest, Parses) {
    EXPECT_EQ(Parse(GetParam().input), GetParam().expected);
    // One byte at a time gives the same.
    EXPECT_EQ(vandrelfuzz::ParseToText(reinterpret_cast<const uint8_t*>(GetParam().input.data()),
                                       GetParam().input.size(), 1),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfObjectParserTableTest,
    ::testing::Values(
        ParseCase{"Page", "12 0 obj << /Type /Page /Parent 3 0 R >> endobj",
                  "12 0 obj << /Type /Page /Parent 3 0 R>>"},
        ParseCase{"AllKinds", "[1 2.5 (x) <41> /N true false null [ ] << >>]",
                  "[1 r2.5 (x) <41> /N true false null [] <<>>]"},
        ParseCase{"LaterKeyWins", "<< /A 1 /A 2 >>", "<< /A 1 /A 2>>"},
        ParseCase{"Stream", "<< /Length 5 >> stream\r\nhello endstream", "<< /Length 5>> stream@24"},
        ParseCase{"StreamLoneCR", "<< >>stream\rhello", "<<>> stream@12"},
        ParseCase{"NoEndObj", "7 0 obj 42", "7 0 obj 42"}, ParseCase{"HeaderAlone", "7 0 obj", kError},
        ParseCase{"OpenDict", "<< /A 1", kError}, ParseCase{"OpenArray", "[1 2", kError},
        ParseCase{"KeyWithoutValue", "<< /A >>", kError}, ParseCase{"KeyNotName", "<< 1 2 >>", "<<>>"},
        ParseCase{"StrayParen", ")", kError}, ParseCase{"Empty", "", kError},
        ParseCase{"EndObjFirst", "endobj", kError}, ParseCase{"LookAheadDropped", "1 2 3", "1"},
        ParseCase{"NestedHeaders", "5 0 obj 6 0 obj 7", "5 0 obj 6 0 obj 7"},
        // References out of range are null, never another object's.
        ParseCase{"NegativeReference", "-1 0 R", "null"},
        ParseCase{"WideNumbers", "[4294967297 0 R 1 65537 R]", "[null null]"},
        ParseCase{"AliasesOfFive", "[536870917 0 R 4294967301 0 R 18446744073709551621 0 R 5 0 R]",
                  "[null null null 5 0 R]"},
        ParseCase{"NumberCap", "[8388607 65535 R 8388608 0 R 1 65536 R]", "[8388607 65535 R null null]"},
        ParseCase{"ObjectZero", "[0 0 R 0 5 R]", "[null null]"},
        ParseCase{"HeaderOutOfRange", "4294967301 0 obj 1", kError},
        ParseCase{"HeaderGenerationOutOfRange", "5 65541 obj 1", kError},
        ParseCase{"IntegerOverflowIsReal", "[9223372036854775807 9223372036854775808]",
                  "[9223372036854775807 r9.2233720368547758e+18]"},
        ParseCase{"NullNotNumbered", "4 0 obj null", "null"},
        ParseCase{"ReferenceInArray", "[1 2 0 R 3]", "[1 2 0 R 3]"},
        ParseCase{"StreamInArray", "[<< >> stream\nx]", kError},
        ParseCase{"HeaderInsideArray", "[1 0 obj 2]", "[1 0 obj 2]"},
        ParseCase{"BadInside", "<< /A { >>", kError},
        // A value where a key is due is skipped, the entries around it kept;
        // a token that is no value, or the next object's header, is not.
        ParseCase{"StrayReferenceTail", "<< /Type /Catalog /X 1 0 R 0 R /Pages 2 0 R >>",
                  "<< /Type /Catalog /X 1 0 R /Pages 2 0 R>>"},
        ParseCase{"StrayValues", "<< /A 1 2 (s) <41> true null [3 << /B 4 >>] << /C [5] >> 6.5 /D 7 >>",
                  "<< /A 1 /D 7>>"},
        ParseCase{"StrayReference", "<< /A 1 2 0 R /B 3 >>", "<< /A 1 /B 3>>"},
        ParseCase{"StrayInNested", "[<< /A 1 2 >> << 3 /B 4 >>]", "[<< /A 1>> << /B 4>>]"},
        ParseCase{"StrayBrace", "<< /A 1 } /B 2 >>", kError},
        ParseCase{"StrayBeforeHeader", "<< /A 1 5 0 obj 6 >>", kError},
        ParseCase{"StrayUnclosed", "<< /A 1 2", kError},
        // An empty object is the null object; endobj elsewhere is an error.
        ParseCase{"EmptyObject", "7 0 obj endobj", "null"},
        ParseCase{"EmptyObjectTight", "7 0 obj\nendobj\n", "null"},
        ParseCase{"EndObjInArray", "7 0 obj [ endobj", kError},
        ParseCase{"EndObjForValue", "<< /A endobj", kError}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(PdfObjectParserTest, HexStringLimit) {
    std::string atLimit = "<" + std::string(2 * 65535, 'a') + ">";
    std::string over = "<" + std::string(2 * 65536, 'a') + ">";
    EXPECT_EQ(Parse(atLimit).size(), 2u + 2 * 65535);
    EXPECT_EQ(Parse(over), kError);
    // Literal strings have no such limit.
    EXPECT_EQ(Parse("(" + std::string(100000, 'x') + ")").size(), 100002u);
}

TEST(PdfObjectParserTest, NestingIsBoundedByTheStack) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(Parse(nested(5000)), nested(5000));
    EXPECT_EQ(Parse(nested(9990)), nested(9990));
    EXPECT_EQ(Parse(nested(10001)), kError);
    EXPECT_EQ(Parse(nested(100000)), kError);
    // Arrays with members hold two symbols each.
    std::string members;
    for (int i = 0; i < 5001; ++i) members += "[1 ";
    EXPECT_EQ(Parse(members), kError);
    std::string dicts;
    for (int i = 0; i < 4000; ++i) dicts += "<< /K ";
    dicts += "1";
    for (int i = 0; i < 4000; ++i) dicts += " >>";
    EXPECT_NE(Parse(dicts), kError);
}

TEST(PdfObjectParserTest, CountsCreatedObjects) {
    int32_t created = 0;
    Parse("[1 (x) null << /A 2 >> 3 0 R]", &created);
    // The array, 1, the string, the dictionary, 2 and the reference; the
    // shared null is nobody's creation.
    EXPECT_EQ(created, 6);
}

TEST(PdfObjectParserTest, ErrorsAreTheParsersException) {
    PdfObjectParser parser;
    vandrelfuzz::DumpBuilder builder;
    GBuffer bytes("<< /A");
    GMemoryInStream stream(bytes);
    try {
        parser.Parse<vandrelfuzz::DumpValue>(&stream, builder);
        FAIL() << "no exception";
    } catch (const GASimpleException& e) {
        EXPECT_EQ(e.GetCode(), GAExceptionCode::kParserError);
    }
    // The lexer is left restarted: the next parse starts afresh.
    GBuffer next("/B");
    GMemoryInStream again(next);
    EXPECT_EQ(vandrelfuzz::DumpBuilder::Close(parser.Parse<vandrelfuzz::DumpValue>(&again, builder)), "/B");
}

}  // namespace

TEST(PdfObjectParserTest, AParseContextHoldsTheResultAndItsCount) {
    GBuffer text("<< /A [ 1 2 ] /B (x) >>");
    GMemoryInStream input(text);
    PdfParseContext context;
    const GAObject result = PdfObjectParser::Parse(context, &input);
    ASSERT_TRUE(result.IsValid());
    EXPECT_EQ(result.GetType(), kGADictType);
    EXPECT_EQ(GADict(result).GetCount(), 2);
    EXPECT_TRUE(context.result.IsSame(result));
    EXPECT_EQ(PdfObjectParser::GetCreatedCount(context), 5);
    // The input is the parse's only while it runs.
    EXPECT_EQ(context.input, nullptr);
    EXPECT_THROW((void)PdfObjectParser::NewStreamData(context, 0), GAException);
    GBuffer bad("<< /A");
    GMemoryInStream broken(bad);
    EXPECT_THROW(PdfObjectParser::Parse(context, &broken), GAException);
    EXPECT_FALSE(context.result.IsValid());
    EXPECT_EQ(context.input, nullptr);
    PdfObjectParser::SetContext(new PdfParseContext);
    ASSERT_NE(PdfObjectParser::GetContext(), nullptr);
    PdfObjectParser::SetContext(nullptr);
    EXPECT_EQ(PdfObjectParser::GetContext(), nullptr);
}
