#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFToUnicodeCMap.h"
#include "fonts/objects/GFFont.h"
#include "support/ClassicPdf.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

std::string Text(const GBuffer& bytes) {
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

GCharCode Code(std::initializer_list<uint8_t> bytes) {
    return GCharCode(std::data(bytes), static_cast<int>(bytes.size()));
}

// Big-endian UTF-16 of a code point.
GCharCode Utf16(uint32_t codePoint) {
    GCharCode code;
    code.SetUnicode(codePoint);
    return code;
}

GFCMapUnicode Parse(const GBuffer& text) {
    GMemoryInStream stream(text);
    return GFCMapUnicode(stream);
}

// A one-page PDF that shows the content with a Type 0 font under Identity-H
// whose ToUnicode is the CMap text; the font program is embedded when given.
std::string Type0Pdf(const std::string& content, const std::string& cmapText, const std::string& program) {
    const std::string file = program.empty() ? "" : " /FontFile2 9 0 R";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestFont /Encoding /Identity-H /DescendantFonts [6 0 R] "
        "/ToUnicode 8 0 R >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestFont /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 600 /CIDToGIDMap /Identity >>",
        "<< /Type /FontDescriptor /FontName /TestFont /Flags 4 /FontBBox [-1021 -463 1793 1232] /ItalicAngle "
        "0 "
        "/Ascent 928 /Descent -236 /CapHeight 729 /StemV 80" +
            file + " >>",
        "<< /Length " + std::to_string(cmapText.size()) + " >>\nstream\n" + cmapText + "endstream",
    };
    if (!program.empty())
        objects.push_back("<< /Length " + std::to_string(program.size()) + " /Length1 " +
                          std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream");
    return ClassicPdf(objects);
}

// The text poppler and MuPDF read from the first line of the file, pdffonts'
// uni column, and qpdf's check.
void ExpectText(const std::string& file, const std::string& expected) {
    std::string out;
    if (tooltest::RequireTool("pdftotext")) {
        ASSERT_TRUE(tooltest::RunTool("pdftotext -q '" + file + "' - 2>&1", out));
        EXPECT_EQ(out.substr(0, out.find_first_of("\n\f")), expected);
    }
    if (tooltest::RequireTool("pdffonts")) {
        // name type encoding emb sub uni object ID
        ASSERT_TRUE(tooltest::RunTool("pdffonts '" + file + "' 2>&1", out));
        ASSERT_NE(out.find("TestFont"), std::string::npos) << out;
        // The uni column stands before the object number and generation.
        std::istringstream row(out.substr(out.find("TestFont"), out.find('\n', out.find("TestFont"))));
        std::vector<std::string> fields{std::istream_iterator<std::string>(row), {}};
        ASSERT_GE(fields.size(), 3u) << out;
        EXPECT_EQ(fields[fields.size() - 3], "yes") << out;
    }
    if (tooltest::RequireTool("mutool")) {
        // MuPDF puts spaces where the advances (all DW here) leave gaps.
        ASSERT_TRUE(tooltest::RunTool("mutool draw -q -F txt -o - '" + file + "' 2>/dev/null", out));
        std::string line = out.substr(0, out.find('\n')), bare = expected;
        std::erase(line, ' ');
        std::erase(bare, ' ');
        EXPECT_EQ(line, bare);
    }
    if (tooltest::RequireTool("qpdf")) {
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + file + "' 2>&1", out)) << out;
    }
}

const char kHeader[] =
    "/CIDInit /ProcSet findresource begin\n"
    "12 dict begin\n"
    "begincmap\n"
    "CIDSystemInfo\n"
    "<< /Registry (Adobe)\n"
    "/Ordering (UCS) /Supplement 0 >> def\n"
    "/CMapName /Adobe-Identity-UCS def\n"
    "/CMapType 2 def\n";
const char kEnd[] = "endcmap CMapName currentdict /CMap defineresource pop end end\n";

}  // namespace

TEST(GFToUnicodeCMapTest, WritesTheSampleByteForByte) {
    GArray<GCharCodeRange> space;
    space.Append(GCharCodeRange(0x00, 0xFF, 1));
    GArray<GFToUnicodePair> pairs;
    pairs.Append({Code({0x41}), Utf16('A')});
    pairs.Append({Code({0x42}), Utf16('B')});
    GBuffer out;
    WriteToUnicodeCMap(space, pairs, out);
    EXPECT_EQ(Text(out), std::string(kHeader) +
                             "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
                             "2 beginbfchar\n<41> <0041>\n<42> <0042>\nendbfchar\n" +
                             kEnd);
}

TEST(GFToUnicodeCMapTest, BlocksOfAHundredParseBack) {
    struct Case {
        int pairs;
        std::string blocks;
    } cases[] = {{0, ""}, {1, "1"}, {100, "100"}, {101, "100 1"}, {250, "100 100 50"}};
    for (const Case& c : cases) {
        GArray<GCharCodeRange> space;
        space.Append(GCharCodeRange(0x0000, 0xFFFF, 2));
        GArray<GFToUnicodePair> pairs;
        for (int i = 0; i < c.pairs; ++i)
            pairs.Append({GCharCode(static_cast<uint32_t>(0x100 + i), 2), Utf16(0x4E00 + i)});
        GBuffer out;
        WriteToUnicodeCMap(space, pairs, out);
        std::string blocks;
        const std::string text = Text(out);
        for (size_t at = 0; (at = text.find(" beginbfchar\n", at)) != std::string::npos; ++at) {
            const size_t line = text.rfind('\n', at) + 1;
            blocks += (blocks.empty() ? "" : " ") + text.substr(line, at - line);
        }
        EXPECT_EQ(blocks, c.blocks) << c.pairs;
        // Without a mapping section the text is no Unicode CMap.
        if (c.pairs == 0) continue;
        const GFCMapUnicode parsed = Parse(out);
        GArray<GCharCodeRange> ranges;
        parsed.GetCodeSpaceRanges(ranges);
        ASSERT_EQ(ranges.GetCount(), 1);
        EXPECT_TRUE(ranges[0] == space[0]);
        for (int i = 0; i < c.pairs; ++i) {
            GBuffer units;
            ASSERT_TRUE(parsed.Lookup(GCharCode(static_cast<uint32_t>(0x100 + i), 2), units)) << i;
            ASSERT_EQ(units.GetLength(), 2);
            EXPECT_EQ(*reinterpret_cast<const uint16_t*>(units.GetData()), 0x4E00 + i);
        }
    }
}

TEST(GFToUnicodeCMapTest, CompositeCodesAndSurrogatePairs) {
    GArray<GCharCodeRange> space;
    space.Append(GCharCodeRange(0x00, 0x80, 1));
    space.Append(GCharCodeRange(0x8140, 0x9FFC, 2));
    GArray<GFToUnicodePair> pairs;
    pairs.Append({Code({0x41}), Utf16('A')});
    pairs.Append({Code({0x81, 0x40}), Utf16(0x3000)});
    pairs.Append({Code({0x81, 0x41}), Utf16(0x1D400)});
    GCharCode two;
    const uint8_t fi[] = {0x00, 0x66, 0x00, 0x69};
    two.Assign(fi, 4);
    pairs.Append({Code({0x81, 0x42}), two});
    GBuffer out;
    WriteToUnicodeCMap(space, pairs, out);
    EXPECT_EQ(Text(out),
              std::string(kHeader) +
                  "2 begincodespacerange\n<00> <80>\n<8140> <9FFC>\nendcodespacerange\n"
                  "4 beginbfchar\n<41> <0041>\n<8140> <3000>\n<8141> <D835DC00>\n<8142> <00660069>\n"
                  "endbfchar\n" +
                  kEnd);
    const GFCMapUnicode parsed = Parse(out);
    GBuffer units;
    ASSERT_TRUE(parsed.Lookup(Code({0x81, 0x41}), units));
    GCharCode back;
    back.FromSwappedBuffer(units);
    EXPECT_EQ(back, Utf16(0x1D400));
}

// A Type 0 font whose ToUnicode is the written text, read back by poppler and
// MuPDF.
TEST(GFToUnicodeCMapTest, PopplerAndMuPDFReadTheWrittenMap) {
    GArray<GCharCodeRange> space;
    space.Append(GCharCodeRange(0x0000, 0xFFFF, 2));
    GArray<GFToUnicodePair> pairs;
    pairs.Append({Code({0x00, 0x01}), Utf16('B')});
    pairs.Append({Code({0x00, 0x02}), Utf16(0x1D400)});
    pairs.Append({Code({0x00, 0x03}), Utf16(0x3042)});
    GBuffer cmap;
    WriteToUnicodeCMap(space, pairs, cmap);
    const std::string content = "BT /F1 24 Tf 72 700 Td <000100020003> Tj ET";
    const std::string file = ::testing::TempDir() + "/tounicode.pdf";
    fonttest::WriteBytes(file, Type0Pdf(content, Text(cmap), ""));
    ExpectText(file, "B\xF0\x9D\x90\x80\xE3\x81\x82");
}

namespace {

std::string Hex(const GBuffer& text) {
    std::string out;
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < text.GetLength(); ++i) {
        const auto byte = static_cast<uint8_t>(text.GetData()[i]);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

}  // namespace

// A composite encoding over DejaVu Sans with Identity-H gets the map of the
// glyphs that have Unicode values, and pdftotext reads a PDF through it.
TEST(GFToUnicodeCMapTest, CreatedForACompositeEncoding) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont font(filetest::P(fonttest::kDejaVuSans));
    GRef<GFEncodingComposite> encoding(new GFEncodingComposite());
    GFCMapCID identity(GString("Identity-H"));
    identity.GetCIDImp().AddCodespaceRange(GCharCodeRange(0x0000, 0xFFFF, 2));
    identity.GetCIDImp().AddCIDRange(GCharCodeRange(0x0000, 0xFFFF, 2), 0);
    identity.GetCMapImp().registry = "Adobe";
    identity.GetCMapImp().ordering = "Identity";
    encoding->SetCMap(identity);
    encoding->SetFont(font);
    encoding->SetCIDSystemInfo(GBuffer("Adobe"), GBuffer("Identity"), 0);

    // A CMap without codespace gets no map.
    GFEncodingComposite empty;
    empty.SetFont(font);
    EXPECT_FALSE(CreateToUnicodeCMap(empty));
    EXPECT_FALSE(empty.HasUnicodeMap());

    ASSERT_TRUE(CreateToUnicodeCMap(*encoding));
    GFCMapUnicode map;
    ASSERT_TRUE(encoding->GetUnicodeMap(map));
    EXPECT_TRUE(encoding->UseUnicodeMap());
    // Every glyph with a value of its own reads back as that value.
    int checked = 0;
    for (int32_t gid = 1; gid < font.GetGlyphCount(); gid += 7) {
        uint32_t value = 0;
        GBuffer units;
        const GCharCode code(static_cast<uint32_t>(gid), 2);
        const bool has = font.GetGlyphUnicodes(gid, 0, value);
        EXPECT_EQ(map.Lookup(code, units), has) << gid;
        if (!has) continue;
        GCharCode expected;
        expected.SetUnicode(value);
        GCharCode got;
        got.FromSwappedBuffer(units);
        EXPECT_EQ(got, expected) << gid;
        ++checked;
    }
    EXPECT_GT(checked, 500);
    // An encoding with a map keeps it.
    EXPECT_TRUE(CreateToUnicodeCMap(*encoding));
    GFCMapUnicode same;
    encoding->GetUnicodeMap(same);
    EXPECT_TRUE(same == map);

    // The codes of the glyphs, here their indexes.
    GBuffer codes;
    for (uint32_t value : {0x47u, 0x72u, 0xFCu, 0xDFu, 0x65u, 0x2Cu, 0x20u, 0x1D5A0u, 0x21u}) {
        int32_t gid = -1;
        ASSERT_TRUE(font.GetGlyphIndexFromUnicode(value, 0, gid)) << value;
        codes += GCharCode(static_cast<uint32_t>(gid), 2);
    }
    std::unique_ptr<GInStream> source;
    map.GetSource(source);
    std::string cmapText;
    GBuffer piece;
    while (source->Read(piece, 65536) > 0)
        cmapText.append(piece.GetData(), static_cast<size_t>(piece.GetLength()));
    const std::string content = "BT /F1 24 Tf 72 700 Td <" + Hex(codes) + "> Tj ET";
    const std::string file = ::testing::TempDir() + "/tounicode-dejavu.pdf";
    fonttest::WriteBytes(file, Type0Pdf(content, cmapText, fonttest::ReadBytes(fonttest::kDejaVuSans)));
    ExpectText(file, "Grüße, \xF0\x9D\x96\xA0!");
}
