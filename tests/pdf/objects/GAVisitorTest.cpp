#include <gtest/gtest.h>

#include <string>

#include "PdfTestSupport.h"
#include "base/core/GBuffer.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAProcessingStrategy.h"
#include "pdf/objects/GAVisitor.h"
#include "support/GATestDoc.h"

namespace {

class GAInlineGeneratorTest : public testing::Test {
protected:
    std::string Print(const GAObject& object) {
        GBuffer out;
        GAInlineGenerator generator(out);
        GADeepProcessingStrategy strategy;
        object.Accept(generator, strategy);
        return pdftest::Bytes(out);
    }
    GANumber Number(double v) { return GANumber(*doc, kGAInline, v); }
    GAName Name(const std::string& s) {
        return GAName(*doc, GBuffer(s.data(), static_cast<int>(s.size())), kGAInline);
    }
    GAString String(const std::string& s, bool hex) {
        GAString str(*doc, GBuffer(s.data(), static_cast<int>(s.size())), kGAInline);
        str.SetHex(hex);
        return str;
    }
    gatest::ScopedDoc doc;
};

TEST_F(GAInlineGeneratorTest, PrintsTheWorkedExampleByteForByte) {
    GADict dict(*doc, kGAInline);
    dict.Put(GName("W"), Number(16));
    dict.Put(GName("CS"), Name("RGB"));
    // Entries print in table order; both orders are listed.
    const std::string printed = Print(dict);
    EXPECT_TRUE(printed == "<< /W 16\n/CS /RGB\n>>\n" || printed == "<< /CS /RGB\n/W 16\n>>\n") << printed;

    GAArray array(*doc, kGAInline);
    array.Append(Number(1));
    array.Append(Number(0.5));
    EXPECT_EQ(Print(array), "[ 1\n0.5\n]\n");
}

TEST_F(GAInlineGeneratorTest, PrintsEveryKind) {
    struct Case {
        GAObject object;
        std::string text;
    } cases[] = {
        {GANull(), "null\n"},
        {GABool(*doc, true, kGAInline), "true\n"},
        {GABool(*doc, false, kGAInline), "false\n"},
        {Number(16.0), "16\n"},
        {Number(-2.25), "-2.25\n"},
        {Number(0), "0\n"},
        // Every number prints as the file writer writes it: read back, the
        // same double.
        {Number(1.0 / 3), "0.3333333333333333\n"},
        {Number(1e60), "999999999999999949387135297074018866963645011013410073083904.0\n"},
        {Number(123456.5), "123456.5\n"},
        {Name(std::string("A B\xFF", 4)), "/A#20B#ff\n"},
        {Name("a/b"), "/a#2Fb\n"},
        {String(std::string("a(b)c\\\b\t\n\f\r\x00\xE9", 13), false),
         // Only CR, the parentheses and the backslash are escaped, as in saved files.
         std::string("(a\\(b\\)c\\\\\b\t\n\f\\r\x00\xE9)\n", 20)},
        {String("\x01\xAB", true), "<01ab>"},
        {GADict(*doc, kGAInline), "<< >>\n"},
        {GAArray(*doc, kGAInline), "[ ]\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Print(c.object), c.text);

    // A hex string in an array runs straight into the next element.
    GAArray mixed(*doc, kGAInline);
    mixed.Append(String("\x10", true));
    mixed.Append(Number(2));
    EXPECT_EQ(Print(mixed), "[ <10>2\n]\n");

    GADict nested(*doc, kGAInline);
    nested.Put(GName("K y"), mixed);
    EXPECT_EQ(Print(nested), "<< /K#20y [ <10>2\n]\n>>\n");
}

TEST_F(GAInlineGeneratorTest, AppendsWithoutClearingAndABlockFeedsEveryVisitor) {
    GBuffer first("x"), second;
    GAInlineGenerator a(first), b(second);
    GArray<GAVisitor*> list;
    list.Append(&a);
    list.Append(&b);
    GAVisitorBlock block(list);
    GAArray array(*doc, kGAInline);
    array.Append(Name("N"));
    GADeepProcessingStrategy strategy;
    array.Accept(block, strategy);
    EXPECT_EQ(pdftest::Bytes(first), "x[ /N\n]\n");
    EXPECT_EQ(pdftest::Bytes(second), "[ /N\n]\n");
}

// A visitor that overrides only VisitObject sees every object once.
class CountingVisitor : public GAVisitor {
public:
    void VisitObject(const GAObject&) override { ++count; }
    int count = 0;
};

TEST_F(GAInlineGeneratorTest, DefaultsPassEveryObjectToVisit) {
    GADict dict(*doc, kGAInline);
    GAArray array(*doc, kGAInline);
    array.Append(Number(1));
    array.Append(GANull());
    array.Append(String("s", false));
    dict.Put(GName("A"), array);
    dict.Put(GName("B"), GABool(*doc, true, kGAInline));
    CountingVisitor counter;
    GADeepProcessingStrategy strategy;
    dict.Accept(counter, strategy);
    EXPECT_EQ(counter.count, 6);
}

}  // namespace
