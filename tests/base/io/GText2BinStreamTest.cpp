#include <gtest/gtest.h>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GText2BinStream.h"
#include "base/io/GWinAnsiEncoding.h"
#include "support/EncodingTestSupport.h"
#include "support/ToolTestSupport.h"

using streamtest::Bytes;
using streamtest::Str;

namespace {

GEncoding* WinAnsi() {
    static GWinAnsiEncoding* encoding = new GWinAnsiEncoding();
    return encoding;
}

// python3's bytes for a text in a codec, as hex; empty when python is missing.
std::string PythonHex(const std::string& utf8, const std::string& codec) {
    std::string hex;
    for (unsigned char c : utf8) {
        char two[3];
        snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    std::string out;
    std::string cmd = "python3 -c \"import sys; sys.stdout.write(bytes.fromhex('" + hex +
                      "').decode('utf-8').encode('" + codec + "').hex())\" 2>/dev/null";
    if (!enctest::RunTool(cmd, out)) {
        return "";
    }
    return out;
}

std::string Hex(const GBuffer& b) {
    std::string hex;
    for (int i = 0; i < b.GetLength(); ++i) {
        char two[3];
        snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(b.GetData()[i]));
        hex += two;
    }
    return hex;
}

}  // namespace

class GText2BinStreamTest : public enctest::EncodingTest {};

TEST_F(GText2BinStreamTest, UTF16StartsWithTheMarkAndEndsLinesWithCR) {
    GBuffer bytes;
    GMemoryOutStream sink(bytes);
    {
        GText2BinStream text(sink, GEncoding::GetUnicode());
        text.WriteText(GString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC"));
        text.WriteNewLine();
    }
    std::string expected = PythonHex("caf\xC3\xA9 \xE2\x82\xAC\r", "utf-16");
    if (expected.empty()) {
        TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    }
    EXPECT_EQ(Hex(bytes), expected);
    EXPECT_EQ(Hex(bytes).substr(0, 4), "fffe");
}

TEST_F(GText2BinStreamTest, SingleByteEncodingsHaveNoMark) {
    GBuffer bytes;
    GMemoryOutStream sink(bytes);
    GText2BinStream text(sink, WinAnsi());
    text.WriteText(GString::FromUTF8("caf\xC3\xA9"));
    text.WriteNewLine();
    text.WriteCString("ok");
    EXPECT_EQ(Str(bytes), "caf\xE9\rok");
    std::string expected = PythonHex("caf\xC3\xA9\r", "cp1252");
    if (!expected.empty()) {
        EXPECT_EQ(Hex(bytes).substr(0, expected.size()), expected);
    }
}

TEST_F(GText2BinStreamTest, QuotedForm) {
    GBuffer bytes;
    GMemoryOutStream sink(bytes);
    GText2BinStream text(sink, WinAnsi());
    text.WriteQuoted(GString("a\t\"b\r\n"));
    EXPECT_EQ(Str(bytes), "\"a\\t\\\"b\\n\"");
    bytes.SetLength(0);
    text.WriteQuoted(GString("\n\r\r\\"));
    EXPECT_EQ(Str(bytes), "\"\\n\\n\\\\\"");
}

TEST_F(GText2BinStreamTest, SetEncodingMarksOnlyWhenAsked) {
    GBuffer bytes;
    GMemoryOutStream sink(bytes);
    GText2BinStream text(sink, WinAnsi());
    text.SetEncoding(GEncoding::GetUnicode(), false);
    text.WriteNewLine();
    EXPECT_EQ(Str(bytes), std::string("\r\0", 2));
    EXPECT_EQ(text.Write(Bytes("raw")), 3);
    EXPECT_EQ(Str(bytes), std::string("\r\0raw", 5));
}
