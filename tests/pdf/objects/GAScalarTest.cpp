#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>

#include "PdfTestSupport.h"
#include "base/core/GString.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"

namespace {

TEST(GAScalarTest, NumberTruncationAndIntegrality) {
    gatest::ScopedDoc doc;
    struct Case {
        double value;
        int32_t asInt;
        int64_t asInt64;
        bool integer;
    };
    const Case cases[] = {
        {2.9, 2, 2, false},
        {-2.9, -2, -2, false},
        {3.0, 3, 3, true},
        {-0.0, 0, 0, true},
        // An integer only where GetInt answers it exactly.
        {3000000000.0, 2147483647, 3000000000LL, false},
        {2147483648.0, 2147483647, 2147483648LL, false},
        {2147483647.0, 2147483647, 2147483647LL, true},
        {-2147483648.0, -2147483647 - 1, -2147483648LL, true},
        {-2147483649.0, -2147483647 - 1, -2147483649LL, false},
        {1e10, 2147483647, 10000000000LL, false},
        {3.00000000001, 3, 3, false},
        {9223372036854775808.0, 2147483647, INT64_MAX, false},
    };
    for (const Case& c : cases) {
        GANumber n(*doc, kGAInline, c.value);
        EXPECT_EQ(n.GetInt(), c.asInt) << c.value;
        EXPECT_EQ(n.GetInt64(), c.asInt64) << c.value;
        EXPECT_EQ(n.IsInteger(), c.integer) << c.value;
    }
    GANumber nan(*doc, kGAInline, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan.IsInteger());
    EXPECT_EQ(nan.GetInt(), 0);
}

TEST(GAScalarTest, NumberTextIgnoresTheLocale) {
    gatest::ScopedDoc doc;
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, where the machine has one.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    GBuffer text;
    GANumberText(*GANumber(*doc, kGAInline, 2.5).GetImp()->AsNumber(), text);
    EXPECT_EQ(pdftest::Bytes(text), "2.5");
    GANumberText(*GANumber(*doc, kGAInline, -7).GetImp()->AsNumber(), text);
    EXPECT_EQ(pdftest::Bytes(text), "-7");
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma) GTEST_LOG_(INFO) << "no decimal-comma locale installed";
}

TEST(GAScalarTest, NamesCompareByteForByte) {
    gatest::ScopedDoc doc;
    GAName type(*doc, "Type", kGAInline);
    EXPECT_TRUE(type == "Type");
    EXPECT_FALSE(type == "type");
    EXPECT_TRUE(type != "Type ");
    EXPECT_TRUE(type.IsEqual(GBuffer("Type")));
    EXPECT_TRUE(type.IsNotEqual(GBuffer("Typ")));
    EXPECT_EQ(pdftest::Bytes(type.GetBytes()), "Type");
}

TEST(GAScalarTest, StringsKeepBytesAndForm) {
    gatest::ScopedDoc doc;
    GAString s(*doc, GBuffer("a\0b", 3), kGAInline);
    EXPECT_EQ(s.GetBytes().GetLength(), 3);
    EXPECT_FALSE(s.IsHex());
    s.SetHex(true);
    EXPECT_TRUE(s.IsHex());
}

TEST(GAScalarTest, TextReading) {
    gatest::ScopedDoc doc;
    GString text;
    GAString(*doc, GBuffer("\xFE\xFF\x00\x41", 4), kGAInline).GetText(text);
    EXPECT_EQ(pdftest::UTF8Of(text), "A");
    GAString(*doc, GBuffer("\xEF\xBB\xBF\xC3\xA9", 5), kGAInline).GetText(text);
    EXPECT_EQ(pdftest::UTF8Of(text), "\xC3\xA9");
    GAString(*doc, GBuffer("Caf\xE9"), kGAInline).GetText(text);
    EXPECT_EQ(pdftest::UTF8Of(text), "Caf\xC3\xA9");
    // A text string round-trips through each mode.
    for (int32_t mode : {0, 1}) {
        GBuffer bytes;
        GAEncodeTextString(GString::FromUTF8("x\xE4\xB8\xAD y"), mode, bytes);
        GADecodeTextString(bytes, text);
        EXPECT_EQ(pdftest::UTF8Of(text), "x\xE4\xB8\xAD y") << mode;
    }
}

TEST(GAScalarTest, SharedNull) {
    GANull a;
    GANull b;
    EXPECT_TRUE(a.IsSame(b));
    EXPECT_EQ(a.GetImp()->AsNull(), GAGetSharedNull());
    GAObject asObject = a;
    EXPECT_NO_THROW(GANull{asObject});
    gatest::ScopedDoc doc;
    EXPECT_THROW(GANull(GABool(*doc, true, kGAInline)), GAExWrongObjectType);
    EXPECT_EQ(testsupport::CodeOf([&] { a.GetDoc(); }), 1000102);
}

TEST(GAScalarTest, BoolValues) {
    gatest::ScopedDoc doc;
    EXPECT_TRUE(GABool(*doc, true, kGAInline).GetValue());
    EXPECT_FALSE(GABool(*doc, false, kGADirect).GetValue());
}

}  // namespace
