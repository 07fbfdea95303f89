#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GMD4.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/objects/GFFontCFF.h"
#include "fonts/objects/GFFontTrueType.h"
#include "fonts/objects/GFFontType1.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/SubsetEncodingStub.h"
#include "support/ToolTestSupport.h"

namespace {

std::string ReadAll(GInStream& stream) {
    GBuffer bytes;
    GStreamUtils::ReadAll(stream, bytes);
    return std::string(bytes.GetData(), bytes.GetLength());
}

std::string S(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

std::vector<std::string> Errors(const GFReport& r) {
    std::vector<std::string> texts;
    for (const GLocalizedString& m : r.GetErrors()) texts.push_back(fonttest::Text(m));
    return texts;
}

// DejaVuSans with another fsType, from memory.
GFFontTrueType WithFSType(uint16_t fsType) {
    std::string bytes = fonttest::ReadBytes(fonttest::kDejaVuSans);
    for (uint32_t i = 0; i < 64; ++i) {
        if (bytes.compare(12 + 16 * i, 4, "OS/2") != 0) continue;
        const size_t at = static_cast<uint8_t>(bytes[12 + 16 * i + 8]) << 24 |
                          static_cast<uint8_t>(bytes[12 + 16 * i + 9]) << 16 |
                          static_cast<uint8_t>(bytes[12 + 16 * i + 10]) << 8 |
                          static_cast<uint8_t>(bytes[12 + 16 * i + 11]);
        bytes[at + 8] = static_cast<char>(fsType >> 8);
        bytes[at + 9] = static_cast<char>(fsType);
    }
    return GFFontTrueType(std::make_unique<GBuffer>(bytes.data(), static_cast<int>(bytes.size())));
}

}  // namespace

TEST(GFFontSubset, StripsLeadingSubsetTags) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ABCDEF+Foo", "Foo"},        {"ABCDEF+GHIJKL+Foo", "Foo"},
        {"abcdef+Foo", "abcdef+Foo"}, {"ABCDE1+Foo", "ABCDE1+Foo"},
        {"ABCDEF-Foo", "ABCDEF-Foo"}, {"ABCDEF+", ""},
        {"ABCDE+", "ABCDE+"},         {"", ""},
    };
    for (const auto& [name, stripped] : cases) {
        GBuffer b(name.c_str());
        GFFontSubset::StripSubsetTag(b);
        EXPECT_EQ(S(b), stripped) << name;
    }
}

TEST(GFFontSubset, TagComesFromTheDigestOfTheGlyphs) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    // MD4("GID" 00000000 24000000), also through openssl's legacy MD4.
    GMD4 md4;
    md4.Update(std::string("GID\0\0\0\0\x24\0\0\0", 11).data(), 11);
    uint8_t d[16];
    md4.Final(d);
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
    EXPECT_EQ(std::string(hex), "989a8668a4ccc9ad1affd464a6a24930");
    std::string out;
    if (tooltest::RunTool(
            "printf 'GID\\000\\000\\000\\000\\044\\000\\000\\000' | openssl dgst -md4 -provider legacy "
            "-provider default 2>/dev/null",
            out)) {
        EXPECT_NE(out.find("989a8668a4ccc9ad1affd464a6a24930"), std::string::npos) << out;
    }
    EXPECT_EQ(S(GFFontSubset::TagFromDigest(d)), "NTFLIM");

    const GFFontTrueType font{GPathName(fonttest::kDejaVuSans.c_str())};
    GSet<GString> used;
    GFFontSubset subset(font, &used);
    EXPECT_EQ(S(subset.GetBaseFontName()), "DejaVuSans");
    subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 2);
    ASSERT_TRUE(subset.AddGlyphs(subsettest::TwoByteText({36}), encoding));
    GBuffer name;
    GName kind;
    std::unique_ptr<GInStream> first = subset.GetSubsetStream(name, kind);
    ASSERT_TRUE(first);
    EXPECT_EQ(S(name), "NTFLIM+DejaVuSans");
    EXPECT_EQ(kind, GName("FontTrueType"));
    EXPECT_TRUE(used.Find(GString("NTFLIM")));
    // A second stream is the same program, read on its own.
    GBuffer again;
    std::unique_ptr<GInStream> second = subset.GetSubsetStream(again, kind);
    ASSERT_TRUE(second);
    const std::string bytes = ReadAll(*first);
    EXPECT_EQ(ReadAll(*second), bytes);
    EXPECT_EQ(S(again), "NTFLIM+DejaVuSans");
    EXPECT_GT(bytes.size(), 1000u);

    // Another font with the same glyph indexes gets the same tag, or the
    // next one when the tag is taken.
    const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    if (!fonttest::HaveFont(serif)) return;
    const GFFontTrueType other{GPathName(serif.c_str())};
    for (GSet<GString>* tags : {static_cast<GSet<GString>*>(nullptr), &used}) {
        GFFontSubset subset2(other, tags);
        subsettest::EncodingStub encoding2(&other, GFSubsetEncoding::kSimple, 2);
        ASSERT_TRUE(subset2.AddGlyphs(subsettest::TwoByteText({36}), encoding2));
        subset2.GetSubsetStream(name, kind);
        EXPECT_EQ(S(name), tags ? "OTFLIM+DejaVuSerif" : "NTFLIM+DejaVuSerif");
    }
    EXPECT_TRUE(used.Find(GString("OTFLIM")));
}

TEST(GFFontSubset, TagOdometer) {
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"NTFLIM", "OTFLIM"}, {"ZZBAAA", "AACAAA"}, {"ZAAAAA", "ABAAAA"}, {"ZZZZZZ", "AAAAAA"}}) {
        GBuffer tag(before.c_str());
        GFFontSubset::AdvanceTag(tag);
        EXPECT_EQ(S(tag), after);
    }
}

TEST(GFFontSubset, ReportsWhatItCannotSubset) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    {
        const GFFont none;
        GFFontSubset subset(none, GBuffer("Foo"), 0, nullptr);
        EXPECT_EQ(Errors(subset.GetReport()), std::vector<std::string>{"invalid font"});
        subsettest::EncodingStub encoding(&none, GFSubsetEncoding::kSimple, 1);
        GFReport report;
        EXPECT_FALSE(subset.AddGlyphs(GBuffer("A"), encoding, report));
        EXPECT_EQ(Errors(report), std::vector<std::string>{"invalid font"});
        GBuffer name;
        GName kind;
        EXPECT_EQ(subset.GetSubsetStream(name, kind), nullptr);
        EXPECT_EQ(fonttest::CodeOf([&] { GFFontSubset unnamed(none, nullptr); }), 700010);
    }
    const GFFontTrueType font{GPathName(fonttest::kDejaVuSans.c_str())};
    const GFFontTrueType other{GPathName("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")};
    {
        GFFontSubset subset(font, GBuffer("ABCDEF+Foo"), 0, nullptr);
        EXPECT_EQ(S(subset.GetBaseFontName()), "Foo");
        GFReport report;
        subsettest::EncodingStub unbound(nullptr, GFSubsetEncoding::kSimple, 2);
        EXPECT_FALSE(subset.AddGlyphs(subsettest::TwoByteText({36}), unbound, report));
        EXPECT_EQ(Errors(report), std::vector<std::string>{"font not found"});
        subsettest::EncodingStub foreign(&other, GFSubsetEncoding::kSimple, 2);
        EXPECT_FALSE(subset.AddGlyphs(subsettest::TwoByteText({36}), foreign, report));
        EXPECT_EQ(Errors(report), std::vector<std::string>{"textrun font does not match original font"});
        // Another handle on the same font is the same font.
        const GFFontTrueType copy(font);
        subsettest::EncodingStub same(&copy, GFSubsetEncoding::kSimple, 2);
        EXPECT_TRUE(subset.AddGlyphs(subsettest::TwoByteText({36}), same, report));
        EXPECT_TRUE(subset.ContainsGlyph(36));
        subset.FinishWithReport(report);
        EXPECT_TRUE(subset.IsFinished());
        EXPECT_FALSE(subset.AddGlyphs(subsettest::TwoByteText({37}), same, report));
        EXPECT_EQ(Errors(report),
                  std::vector<std::string>{"subset data added after subsetting was completed"});
    }
    {
        GFFontSubset subset(font, GBuffer("ABCDEF+"), 0, nullptr);
        ASSERT_EQ(subset.GetReport().GetWarnings().GetCount(), 1);
        EXPECT_EQ(fonttest::Text(subset.GetReport().GetWarnings()[0]), "empty fontname");
    }
    // fsType 2 (restricted) and 0x100 (no subsetting) refuse a subset; 8
    // (editable) allows it.
    for (const auto& [fsType, refused] :
         std::vector<std::pair<uint16_t, bool>>{{2, true}, {0x100, true}, {8, false}}) {
        const GFFontTrueType restricted = WithFSType(fsType);
        GFFontSubset subset(restricted, nullptr);
        EXPECT_EQ(Errors(subset.GetReport()),
                  refused ? std::vector<std::string>{"license does not allow subsetting"}
                          : std::vector<std::string>{})
            << fsType;
    }
}

TEST(GFFontSubset, CFFAndType1FontsBecomeCFFSubsets) {
    const std::vector<std::string> paths = {fonttest::kUrwOpenType + "NimbusSans-Regular.otf",
                                            fonttest::kUrwType1 + "NimbusSans-Regular.t1"};
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        if (!fonttest::HaveFont(path)) continue;
        const GFFont font{GPathName(path.c_str())};
        GFFontSubset subset(font, nullptr);
        EXPECT_FALSE(subset.GetReport().HasErrors()) << ::testing::PrintToString(Errors(subset.GetReport()));
        EXPECT_EQ(S(subset.GetBaseFontName()), "NimbusSans-Regular");
        subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 1);
        GFReport report;
        EXPECT_TRUE(subset.AddGlyphs(GBuffer("\x05\x24"), encoding, report))
            << ::testing::PrintToString(Errors(report));
        GBuffer name;
        GName kind;
        std::unique_ptr<GInStream> stream = subset.GetSubsetStream(name, kind, report);
        ASSERT_TRUE(stream) << ::testing::PrintToString(Errors(report));
        EXPECT_EQ(kind, GName("FontCFF"));
        EXPECT_EQ(name.GetLength(), 7 + 18);
        const std::string cff = ReadAll(*stream);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(cff.data()),
                                     static_cast<FT_Long>(cff.size()), 0, &face),
                  0);
        EXPECT_EQ(face->num_glyphs, 3);
        EXPECT_EQ(std::string(FT_Get_Postscript_Name(face)), S(name));
        for (FT_UInt g = 0; g < 3; ++g) EXPECT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE), 0);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

TEST(GFFontSubset, EmbeddedSubsetPassesThePdfTools) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    for (const char* tool : {"qpdf", "pdffonts", "mutool"}) {
        if (!tooltest::RequireTool(tool)) GTEST_SKIP() << tool << " missing";
    }
    const GFFontTrueType font{GPathName(fonttest::kDejaVuSans.c_str())};
    GFFontSubset subset(font, nullptr);
    // "AB" in WinAnsi: glyphs 36 and 37.
    subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 1);
    encoding.table = {{0x41, 36}, {0x42, 37}};
    ASSERT_TRUE(subset.AddGlyphs(GBuffer("AB"), encoding));
    GBuffer name;
    GName kind;
    std::unique_ptr<GInStream> stream = subset.GetSubsetStream(name, kind);
    ASSERT_TRUE(stream);
    const std::string program = ReadAll(*stream);
    const std::string base = S(name);

    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /TrueType /BaseFont /" + base +
            " /FirstChar 65 /LastChar 66 /Widths [684 686] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R "
            ">>",
        "<< /Length 33 >>\nstream\nBT /F1 24 Tf 10 40 Td (AB) Tj ET\nendstream",
        "<< /Type /FontDescriptor /FontName /" + base +
            " /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight "
            "729 "
            "/StemV 80 /FontFile2 7 0 R >>",
        "<< /Length " + std::to_string(program.size()) + " /Length1 " + std::to_string(program.size()) +
            " >>\nstream\n" + program + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    filetest::TempFolder folder("/tmp", "subsetpdf");
    const std::string file = folder.Native() + "/subset.pdf";
    fonttest::WriteBytes(file, pdf);
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + file + "' 2>&1", out)) << out;
    ASSERT_TRUE(tooltest::RunTool("pdffonts '" + file + "' 2>&1", out)) << out;
    EXPECT_NE(out.find(base), std::string::npos) << out;
    EXPECT_NE(out.find("TrueType          WinAnsi          yes yes"), std::string::npos) << out;
    ASSERT_TRUE(tooltest::RunTool("mutool draw -q -F txt -o - '" + file + "' 2>/dev/null", out)) << out;
    EXPECT_EQ(out.substr(0, 2), "AB") << out;
}
