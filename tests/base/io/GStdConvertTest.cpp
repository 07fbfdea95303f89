#include <gtest/gtest.h>

#include <string>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "base/io/GStdConvert.h"
#include "support/EncodingTestSupport.h"

using streamtest::Bytes;
using streamtest::Str;

class GStdConvertTest : public enctest::EncodingTest {};

TEST_F(GStdConvertTest, DecodesUTF8StepByStep) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    } const cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", L"a\u00E9\u20AC\U0001F600"},
        {"\xE2\x82", L"\uFFFD"},                            // incomplete at the end
        {"\xC3\x28", L"\uFFFD"},                            // the failed step took the 0x28
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // a surrogate; its tail is read again
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // over-long lead, then a stray byte
        {"\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},            // over-long three-byte form
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF5\x41", L"\uFFFDA"},
        {"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GStdConvert::UTF8ToWString(Bytes(c.bytes)), c.expected) << streamtest::Str(Bytes(c.bytes));
    }
}

TEST_F(GStdConvertTest, StringsAndBuffers) {
    std::string raw("a\0b", 3);
    EXPECT_EQ(Str(GStdConvert::ToGBuffer(raw)), raw);
    EXPECT_EQ(GStdConvert::ToStdString(Bytes(raw)), raw);

    GString text = GStdConvert::ToGString("caf\xC3\xA9", GEncoding::GetUTF8());
    EXPECT_EQ(text.GetEncodingRef(), GEncoding::GetUTF8());
    EXPECT_EQ(Str(text.GetBuffer()), "caf\xC3\xA9") << "kept as it is";
    EXPECT_EQ(GStdConvert::ToWString(text), L"caf\u00E9");
    EXPECT_EQ(GStdConvert::ToStdStringEncoded(text, GEncoding::GetUTF8()), "caf\xC3\xA9");

    GString target("old");
    GStdConvert::AssignGString("new", GEncoding::GetUTF8(), target);
    EXPECT_EQ(Str(target.GetBuffer()), "new");
    EXPECT_EQ(target.GetEncodingRef(), GEncoding::GetUTF8());
}

TEST_F(GStdConvertTest, PathInNativeForm) {
    EXPECT_EQ(GStdConvert::PathToStdString(GPathName("/tmp/a b/./c.txt")), "/tmp/a b/c.txt");
}
