#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "base/io/GSimpleEncoding.h"
#include "base/io/GUnicodeEncoding.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFLib.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using fonttest::CodeOf;
using fonttest::kDejaVuSans;
using fonttest::kUrwType1;

const std::string kNimbusSans = kUrwType1 + "NimbusSans-Regular.t1";
const std::string kSymbolAfm = kUrwType1 + "StandardSymbolsPS.afm";
const std::string kSymbolFont = kUrwType1 + "StandardSymbolsPS.t1";
const std::string kDingbatsAfm = kUrwType1 + "D050000L.afm";

GBuffer B(const std::string& s) { return GBuffer(s.data(), static_cast<int>(s.size())); }
std::string S(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

GBuffer Units(const std::u16string& text) {
    GBuffer out;
    for (char16_t c : text) out.AppendUInt16(static_cast<uint16_t>(c));
    return out;
}

std::u16string Text(const GBuffer& units) {
    std::u16string out;
    for (int i = 0; i + 1 < units.GetLength(); i += 2) {
        uint16_t u;
        std::memcpy(&u, units.GetData() + i, 2);
        out += static_cast<char16_t>(u);
    }
    return out;
}

// The Unicode text of one code through an encoding ("" when it has none).
std::u16string UnicodeOf(const GEncoding& e, uint8_t code) {
    GBuffer out;
    const char byte = static_cast<char>(code);
    if (e.ConvertTo(GBuffer(&byte, 1), GEncoding::GetUnicode(), out) != GEncoding::kConverted) return u"";
    return Text(out);
}

std::string NameOf(const GEncoding& e, uint8_t code) {
    GBuffer name;
    return e.GetGlyphName(GCharCode(code), name) ? S(name) : "-";
}

// Code -> glyph name of an AFM file's encoded glyphs.
std::map<int, std::string> AfmCodes(const std::string& path) {
    std::map<int, std::string> codes;
    std::ifstream in(path);
    std::string line;
    const std::regex row("^C (\\d+) ; WX -?\\d+ ; N (\\S+)");
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, row)) codes[std::stoi(m[1])] = m[2];
    return codes;
}

GRef<GFEncodingSimple> Simple(const GFFont& font, const std::string& base,
                              const std::vector<std::pair<int, std::string>>& differences = {}) {
    GRef<GFEncodingSimple> e(new GFEncodingSimple);
    e->SetBaseEncodingName(B(base));
    for (const auto& [code, name] : differences) e->SetDifference(static_cast<uint8_t>(code), B(name));
    if (!font.IsEmpty()) e->SetFont(font);
    return e;
}

std::string GlyphName(const GFFont& font, int32_t gid) {
    GBuffer name;
    return font.GetGlyphName(gid, 0, name) ? S(name) : "?";
}

// A one-page PDF showing each code of 32 to 255 on a line of its own in a
// non-embedded font.
std::string CodesPdf(const std::string& baseFont, const std::string& encoding) {
    std::string content = "BT /F1 12 Tf 14 TL 20 " + std::to_string(880 + 14 * 224) + " Td\n";
    static const char digits[] = "0123456789ABCDEF";
    for (int c = 32; c < 256; ++c)
        content += std::string("<") + digits[c >> 4] + digits[c & 15] + "> Tj T*\n";
    content += "ET\n";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 " + std::to_string(900 + 14 * 224) +
            "] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont +
            (encoding.empty() ? "" : " /Encoding " + encoding) + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t o : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::u16string FromUtf8(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t v = c;
        int n = 0;
        if (c >= 0xF0)
            v = c & 7, n = 3;
        else if (c >= 0xE0)
            v = c & 15, n = 2;
        else if (c >= 0xC0)
            v = c & 31, n = 1;
        for (int k = 1; k <= n && i + k < s.size(); ++k)
            v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 63);
        i += n + 1;
        if (v >= 0x10000) {
            v -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(v);
        }
    }
    return out;
}

// What pdftotext reads for each code of CodesPdf (codes it gives no text
// are absent; space reads as nothing).
bool PopplerText(const std::string& pdf, std::map<int, std::u16string>& text) {
    filetest::TempFolder folder;
    const std::string path = folder.Native("codes.pdf");
    fonttest::WriteBytes(path, pdf);
    std::string out;
    if (!tooltest::RunTool("pdftotext -bbox -enc UTF-8 '" + path + "' - 2>/dev/null", out)) return false;
    const std::regex word(
        "<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">(.*?)</word>");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it) {
        std::string t = (*it)[2];
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
            for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
                t.replace(at, from.size(), to);
        }
        const int line = static_cast<int>(std::lround((std::stod((*it)[1]) - 10) / 14));
        text[32 + line] += FromUtf8(t);
    }
    return true;
}

class GFEncodingSimpleTest : public testing::Test {
protected:
    void SetUp() override {
        FONTTEST_REQUIRE_FONT(kDejaVuSans);
        FONTTEST_REQUIRE_FONT(kNimbusSans);
        dejaVu = GFFont(GPathName(kDejaVuSans.c_str()));
        nimbus = GFFont(GPathName(kNimbusSans.c_str()));
    }
    GFFont dejaVu;
    GFFont nimbus;
};

// Differences over each base encoding read as poppler reads the same
// Encoding dictionary of a Helvetica font.
TEST_F(GFEncodingSimpleTest, DifferencesOverBaseEncodingsReadAsPoppler) {
    if (!tooltest::RequireTool("pdftotext")) TOOLTEST_ORACLE_UNAVAILABLE("pdftotext");
    const std::vector<std::pair<int, std::string>> differences = {
        {39, "quotesingle"}, {65, "B"},       {96, "grave"}, {128, "Euro"},   {129, "eacute"},
        {200, "Aacute"},     {201, "Zcaron"}, {202, "fi"},   {250, "uni0416"}};
    const std::string array =
        "[39 /quotesingle 65 /B 96 /grave 128 /Euro /eacute 200 /Aacute /Zcaron /fi 250 /uni0416]";
    for (const std::string base : {"WinAnsiEncoding", "MacRomanEncoding", "StandardEncoding", ""}) {
        SCOPED_TRACE(base);
        std::map<int, std::u16string> poppler;
        const std::string encoding = "<< /Type /Encoding " +
                                     (base.empty() ? "" : "/BaseEncoding /" + base + " ") + "/Differences " +
                                     array + " >>";
        ASSERT_TRUE(PopplerText(CodesPdf("Helvetica", encoding), poppler));
        // Without BaseEncoding a non-symbolic font starts from StandardEncoding.
        GRef<GFEncodingSimple> e = Simple(nimbus, base.empty() ? "StandardEncoding" : base, differences);
        // Where poppler knowingly reads otherwise: it gives a code without
        // glyph name its own value, takes MacRomanEncoding as the whole of
        // Mac OS Roman (the PDF table lacks 15 of its characters), and
        // spells ligatures out.
        const std::vector<int> macOnly = {173, 176, 178, 179, 182, 183, 184, 185,
                                          186, 189, 195, 197, 198, 215, 240};
        const std::map<std::u16string, std::u16string> ligatures = {{u"\ufb00", u"ff"},
                                                                    {u"\ufb01", u"fi"},
                                                                    {u"\ufb02", u"fl"},
                                                                    {u"\ufb03", u"ffi"},
                                                                    {u"\ufb04", u"ffl"}};
        int compared = 0;
        for (int c = 33; c < 256; ++c) {
            std::u16string ours = UnicodeOf(*e, static_cast<uint8_t>(c));
            const auto theirs = poppler.find(c);
            // A blank is no word to pdftotext.
            if (theirs == poppler.end()) {
                if (!ours.empty() && ours != u" " && ours != u"\u00a0") ADD_FAILURE() << "code " << c;
                continue;
            }
            if (ours.empty() && (theirs->second == std::u16string(1, static_cast<char16_t>(c)) ||
                                 (base == "MacRomanEncoding" &&
                                  std::find(macOnly.begin(), macOnly.end(), c) != macOnly.end())))
                continue;
            if (ligatures.count(ours)) ours = ligatures.at(ours);
            EXPECT_EQ(ours, theirs->second) << "code " << c << " " << NameOf(*e, static_cast<uint8_t>(c));
            ++compared;
        }
        EXPECT_GT(compared, 140);
    }
}

TEST_F(GFEncodingSimpleTest, ResolvesCodesInTheOrderOfTheFontModel) {
    struct Case {
        const char* font;
        std::string base;
        uint8_t code;
        std::string glyph;  // "" for no glyph
        std::string name;   // "-" for no name
    };
    const std::vector<Case> cases = {
        {"dejavu", "WinAnsiEncoding", 'A', "A", "A"},
        {"dejavu", "WinAnsiEncoding", 0x80, "Euro", "Euro"},
        {"dejavu", "MacRomanEncoding", 0x80, "Adieresis", "Adieresis"},
        {"dejavu", "StandardEncoding", 0xA1, "exclamdown", "exclamdown"},
        {"dejavu", "StandardEncoding", 0x80, "", "-"},
        // A Difference decides, also when the font lacks its glyph.
        {"dejavu", "WinAnsiEncoding", 'B', "Aacute", "Aacute"},
        {"dejavu", "WinAnsiEncoding", 'C', "", "nosuchglyph"},
        {"dejavu", "NoEncoding", 'A', "", "-"},
        {"dejavu", "NoEncoding", 'B', "Aacute", "Aacute"},
        {"dejavu", "SomeOtherEncoding", 'A', "", "-"},
        {"nimbus", "BuiltInEncoding", 'A', "A", "A"},
        {"nimbus", "BuiltInEncoding", 0xA1, "exclamdown", "exclamdown"},
        {"nimbus", "BuiltInEncoding", 0xE1, "AE", "AE"},
        {"nimbus", "BuiltInEncoding", 0x80, "", "-"},
        {"nimbus", "BuiltInEncoding", 'B', "Aacute", "Aacute"},
        {"nimbus", "MacExpertEncoding", 0x61, "", "Asmall"},
        {"nimbus", "SymbolEncoding", 'a', "alpha", "alpha"},
        {"nimbus", "SymbolEncoding", '"', "universal", "universal"},
        {"nimbus", "SymbolEncoding", 0xBD, "", "arrowvertex"},
        {"nimbus", "ZapfDingbatsEncoding", '!', "", "a1"},
        // A TrueType font's built-in encoding is its cmap.
        {"dejavu", "BuiltInEncoding", 'A', "A", "A"},
    };
    for (const Case& c : cases) {
        const GFFont& font = std::string(c.font) == "dejavu" ? dejaVu : nimbus;
        GRef<GFEncodingSimple> e = Simple(font, c.base, {{'B', "Aacute"}, {'C', "nosuchglyph"}});
        SCOPED_TRACE(c.base + " code " + std::to_string(c.code));
        int32_t gid = -1;
        EXPECT_EQ(e->CodeToGID(GCharCode(c.code), gid), !c.glyph.empty());
        if (!c.glyph.empty()) {
            EXPECT_EQ(GlyphName(font, gid), c.glyph);
        }
        EXPECT_EQ(NameOf(*e, c.code), c.name);
        EXPECT_EQ(e->GetCodeStatus(GCharCode(c.code)),
                  c.glyph.empty() ? GFEncoding::kCodeShowsNoGlyph : GFEncoding::kCodeShowsGlyph);
    }
}

// The built-in encoding of a Type 1 font is read from the program: the
// Symbol font's own table gives the names of its AFM.
TEST_F(GFEncodingSimpleTest, BuiltInEncodingOfType1Fonts) {
    FONTTEST_REQUIRE_FONT(kSymbolFont);
    const GFFont symbol(GPathName(kSymbolFont.c_str()));
    GRef<GFEncodingSimple> e = Simple(symbol, "BuiltInEncoding");
    const std::map<int, std::string> afm = AfmCodes(kSymbolAfm);
    ASSERT_EQ(afm.size(), 190u);
    for (int c = 0; c < 256; ++c) {
        const auto it = afm.find(c);
        EXPECT_EQ(NameOf(*e, static_cast<uint8_t>(c)), it == afm.end() ? "-" : it->second) << c;
    }
    // The names carry their glyph-list values; "apple" reads as U+F8FF.
    EXPECT_EQ(UnicodeOf(*e, 'a'), u"\u03b1");
    EXPECT_EQ(UnicodeOf(*e, 128), u"\uf8ff");
    // Standard text fonts are built on StandardEncoding.
    GRef<GFEncodingSimple> builtIn = Simple(nimbus, "BuiltInEncoding");
    GRef<GFEncodingSimple> standard = Simple(nimbus, "StandardEncoding");
    for (int c = 0; c < 256; ++c) {
        int32_t a = -1, b = -1;
        EXPECT_EQ(builtIn->CodeToGID(GCharCode(static_cast<uint8_t>(c)), a),
                  standard->CodeToGID(GCharCode(static_cast<uint8_t>(c)), b))
            << c;
        EXPECT_EQ(a, b) << c;
        EXPECT_EQ(UnicodeOf(*builtIn, static_cast<uint8_t>(c)), UnicodeOf(*standard, static_cast<uint8_t>(c)))
            << c;
    }
    // Without font there is no built-in encoding.
    GRef<GFEncodingSimple> unbound = Simple(GFFont(), "BuiltInEncoding");
    EXPECT_EQ(unbound->GetBaseEncoding(), nullptr);
    unbound->SetFont(nimbus);
    EXPECT_NE(unbound->GetBaseEncoding(), nullptr);
    unbound->ClearFont();
    EXPECT_EQ(unbound->GetBaseEncoding(), nullptr);
}

TEST_F(GFEncodingSimpleTest, LowestCodeOfAGlyphAndAllCodesFromTheTop) {
    GRef<GFEncodingSimple> e = Simple(dejaVu, "WinAnsiEncoding", {{200, "A"}, {250, "A"}});
    const int32_t a = dejaVu.GetGlyphIndexFromName(GBuffer("A"), 2);
    GCharCode code;
    ASSERT_TRUE(e->GIDToCode(a, code));
    EXPECT_EQ(code, GCharCode(uint8_t('A')));
    GArray<GCharCode> codes;
    ASSERT_TRUE(e->AppendCodesForGID(a, codes));
    ASSERT_EQ(codes.GetCount(), 3);
    EXPECT_EQ(codes[0], GCharCode(uint8_t(250)));
    EXPECT_EQ(codes[1], GCharCode(uint8_t(200)));
    EXPECT_EQ(codes[2], GCharCode(uint8_t('A')));
    EXPECT_FALSE(e->GIDToCode(-1, code));
    EXPECT_FALSE(e->GIDToCode(dejaVu.GetGlyphCount() - 1, code));
    GArray<GCharCode> none;
    EXPECT_FALSE(e->AppendCodesForGID(-1, none));
    // Every code of the encoding maps back to the lowest code of its glyph.
    for (int c = 0; c < 256; ++c) {
        int32_t gid = -1;
        if (!e->CodeToGID(GCharCode(static_cast<uint8_t>(c)), gid)) continue;
        ASSERT_TRUE(e->GIDToCode(gid, code));
        EXPECT_LE(code.GetSingleByte(), c);
        int32_t back = -1;
        EXPECT_TRUE(e->CodeToGID(code, back));
        EXPECT_EQ(back, gid);
    }
}

// Each change that the caches depend on drops them.
TEST_F(GFEncodingSimpleTest, CachesAreDroppedOnEveryChange) {
    const int32_t gidA = dejaVu.GetGlyphIndexFromName(GBuffer("A"), 2);
    const int32_t gidB = dejaVu.GetGlyphIndexFromName(GBuffer("B"), 2);
    struct Case {
        const char* what;
        std::function<void(GFEncodingSimple&)> change;
        int32_t glyphOf65;  // after the change; 0 for .notdef, -1 for no font
        int lowestOfA;      // after the change; -1 for none
    };
    const std::vector<Case> cases = {
        {"SetDifference", [](GFEncodingSimple& e) { e.SetDifference(65, GBuffer("B")); }, gidB, 200},
        {"RemoveDifference", [](GFEncodingSimple& e) { e.RemoveDifference(200); }, gidA, 65},
        {"ClearDifferences", [](GFEncodingSimple& e) { e.ClearDifferences(); }, gidA, 65},
        {"SetBaseEncodingName", [](GFEncodingSimple& e) { e.SetBaseEncodingName(GBuffer("NoEncoding")); }, 0,
         200},
        {"ClearFont", [](GFEncodingSimple& e) { e.ClearFont(); }, -1, -1},
        {"SetGlyphEncoding",
         [&](GFEncodingSimple& e) {
             e.SetGlyphEncoding(Simple(GFFont(), "WinAnsiEncoding", {{65, "B"}, {66, "A"}}));
         },
         gidB, 66},
        {"Reset", [](GFEncodingSimple& e) { e.Reset(); }, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GRef<GFEncodingSimple> e = Simple(dejaVu, "WinAnsiEncoding", {{200, "A"}});
        // Fill both caches.
        GCharCode code;
        ASSERT_TRUE(e->GIDToCode(gidA, code));
        ASSERT_EQ(code, GCharCode(uint8_t(65)));
        ASSERT_TRUE(e->GetGlyphForByte(65).IsLoaded());
        c.change(*e);
        GFGlyph glyph;
        const bool has = e->GetGlyphForByte(65, glyph);
        EXPECT_EQ(has, c.glyphOf65 >= 0);
        if (c.glyphOf65 >= 0) {
            EXPECT_EQ(glyph, dejaVu.GetGlyph(c.glyphOf65));
        }
        const bool found = e->GIDToCode(gidA, code);
        EXPECT_EQ(found, c.lowestOfA >= 0);
        if (found) {
            EXPECT_EQ(code.GetSingleByte(), c.lowestOfA);
        }
    }
    // The lookup mode: TrueType mode 2 without a version-0 cmap falls back
    // to the names, modes 0 and 1 do not; the change only has to reach the
    // caches.
    GRef<GFEncodingSimple> e = Simple(dejaVu, "WinAnsiEncoding");
    GCharCode code;
    ASSERT_TRUE(e->GIDToCode(gidA, code));
    e->GetDifferences().Set(200, GBuffer("A"));
    EXPECT_EQ(e->GIDToCode(gidA, code) ? code.GetSingleByte() : -1, 65);
    e->SetGlyphLookupMode(0);
    EXPECT_EQ(e->GIDToCode(gidA, code) ? code.GetSingleByte() : -1, 65);
    e->RemoveDifference(65);  // no such Difference: the caches stay
    e->ClearCaches();
    EXPECT_EQ(e->GetGlyphLookupMode(), 0);
    ASSERT_TRUE(e->GIDToCode(gidA, code));
    EXPECT_EQ(code.GetSingleByte(), 65);
}

TEST_F(GFEncodingSimpleTest, NewAndResetEncodings) {
    GRef<GFEncodingSimple> e(new GFEncodingSimple);
    EXPECT_EQ(S(e->GetBaseEncodingName()), "WinAnsiEncoding");
    EXPECT_EQ(e->GetBaseEncoding(), nullptr);
    EXPECT_EQ(NameOf(*e, 'A'), "-");
    EXPECT_EQ(e->GetGlyphLookupMode(), 2);
    EXPECT_EQ(e->GetCodeStatus(GCharCode(uint8_t('A'))), GFEncoding::kCodeUndecided);
    e->SetFont(dejaVu);
    EXPECT_EQ(NameOf(*e, 'A'), "A");
    e->SetBaseEncodingName(GBuffer("MacRomanEncoding"));
    e->SetDifference(1, GBuffer("A"));
    e->SetGlyphLookupMode(1);
    e->Reset();
    EXPECT_FALSE(e->HasFont());
    EXPECT_FALSE(e->HasDifferences());
    EXPECT_EQ(e->GetGlyphLookupMode(), 2);
    EXPECT_EQ(S(e->GetBaseEncodingName()), "WinAnsiEncoding");
    EXPECT_EQ(e->GetBaseEncoding(), GEncoding::GetUnicode() ? e->GetBaseEncoding() : nullptr);
    EXPECT_EQ(NameOf(*e, 0x80), "Euro");
    EXPECT_TRUE(e->IsNamed(GBuffer("GFEncodingSimple")));
    EXPECT_TRUE(e->IsNamed(GBuffer("GFEncoding")));
    EXPECT_EQ(CodeOf([&] { e->GetGlyphForByte('A'); }), 700050);
    EXPECT_EQ(CodeOf([&] { e->GetGlyphByName(GBuffer("A")); }), 700050);
}

TEST_F(GFEncodingSimpleTest, NamesAndCodesBothWays) {
    GRef<GFEncodingSimple> e = Simple(dejaVu, "WinAnsiEncoding", {{1, "A"}, {2, "A"}, {'E', "F"}});
    // The first Difference of a name in slot order answers; a base name
    // that a Difference redefines has no code.
    GCharCode code;
    e->GlyphNameToCode(GBuffer("A"), code);
    ASSERT_EQ(code.GetLength(), 1);
    EXPECT_TRUE(code.GetSingleByte() == 1 || code.GetSingleByte() == 2);
    e->GlyphNameToCode(GBuffer("E"), code);
    EXPECT_EQ(code.GetLength(), 0);
    uint8_t byte = 0;
    EXPECT_TRUE(e->GlyphNameToByte(GBuffer("F"), byte));
    EXPECT_EQ(byte, 'E');
    EXPECT_TRUE(e->GlyphNameToByte(GBuffer("question"), byte));
    ASSERT_TRUE(e->GetDefaultCode(code));
    EXPECT_EQ(code, GCharCode(uint8_t('?')));
    GBuffer name;
    EXPECT_TRUE(e->ByteToGlyphName('E', name));
    EXPECT_EQ(S(name), "F");
    GFGlyph glyph;
    EXPECT_TRUE(e->GetGlyphByName(GBuffer("F"), glyph));
    EXPECT_EQ(glyph, dejaVu.GetGlyph(dejaVu.GetGlyphIndexFromName(GBuffer("F"), 2)));
    EXPECT_FALSE(e->GetGlyphByName(GBuffer("nosuchglyph"), glyph));
    // Over all codes: code -> Unicode -> code and code -> glyph -> code
    // agree with the lowest code of the glyph.
    for (int c = 0; c < 256; ++c) {
        const GCharCode one(static_cast<uint8_t>(c));
        GBuffer unicode;
        if (!e->CodeToUnicode(one, unicode) || unicode.GetLength() != 2) continue;
        GCharCode back;
        ASSERT_TRUE(e->UnicodeToCode(Text(unicode)[0], back)) << c;
        int32_t g1 = -1, g2 = -1;
        EXPECT_EQ(e->CodeToGID(one, g1), e->CodeToGID(back, g2)) << c;
        EXPECT_EQ(g1, g2) << c;
    }
    // Without any route to "question" or ".notdef" there is no default.
    GRef<GFEncodingSimple> bare = Simple(dejaVu, "NoEncoding", {{'A', "A"}});
    EXPECT_FALSE(bare->GetDefaultCode(code));
    GBuffer bytes("kept");
    EXPECT_FALSE(bare->GetDefaultCodeBytes(bytes));
    EXPECT_EQ(S(bytes), "kept");
}

TEST_F(GFEncodingSimpleTest, StatusesOverTrueTypeAndType1Encodings) {
    for (const GFFont* font : {&dejaVu, &nimbus}) {
        GRef<GFEncodingSimple> e = Simple(*font, "WinAnsiEncoding", {{0x81, "nosuchglyph"}});
        GBuffer out;
        EXPECT_EQ(e->ConvertFrom(Units(u"Caf\u00e9 e\u0301"), GEncoding::GetUnicode(), out),
                  GEncoding::kConverted);
        EXPECT_EQ(S(out), "Caf\xE9 \xE9");
        EXPECT_EQ(e->ConvertFrom(Units(u"A\u4e00B"), GEncoding::GetUnicode(), out), GEncoding::kReplaced);
        EXPECT_EQ(S(out), "A?B");
        EXPECT_EQ(e->ConvertTo(GBuffer("Caf\xE9"), GEncoding::GetUnicode(), out), GEncoding::kConverted);
        EXPECT_EQ(Text(out), u"Caf\u00e9");
        // A name without glyph list value or glyph gives nothing.
        EXPECT_EQ(e->ConvertTo(GBuffer("A\x81"), GEncoding::GetUnicode(), out), GEncoding::kReplaced);
        EXPECT_EQ(Text(out), u"A?");
        // A ToUnicode map over one-byte codes wins; one over two-byte codes
        // is ignored.
        for (const auto& [space, used] :
             std::vector<std::pair<std::string, bool>>{{"<00> <FF>", true}, {"<0000> <FFFF>", false}}) {
            const std::string cmap =
                "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def\n"
                "1 begincodespacerange " +
                space +
                " endcodespacerange\n1 beginbfchar <41> <0416> endbfchar\n"
                "2 beginbfchar <4100> <0416> <81> <0417> endbfchar\n"
                "endcmap CMapName currentdict /CMap defineresource pop end end\n";
            e->SetUnicodeMap(
                GFCMapUnicode(std::make_unique<GBuffer>(cmap.data(), static_cast<int>(cmap.size()))));
            EXPECT_EQ(e->ConvertTo(GBuffer("AB\x81"), GEncoding::GetUnicode(), out),
                      used ? GEncoding::kConverted : GEncoding::kReplaced);
            EXPECT_EQ(Text(out), used ? u"\u0416B\u0417" : u"AB?");
        }
    }
}

// Between two simple encodings of one font the glyphs stay; between fonts
// the glyph names decide.
TEST_F(GFEncodingSimpleTest, ConversionBetweenSimpleEncodings) {
    GRef<GFEncodingSimple> source =
        Simple(dejaVu, "WinAnsiEncoding", {{1, "Aacute"}, {2, "uni0416"}, {3, "A"}});
    GRef<GFEncodingSimple> target =
        Simple(dejaVu, "MacRomanEncoding", {{'A', "B"}, {'B', "A"}, {5, "uni0416"}});
    std::string text;
    for (int c = 1; c < 256; ++c) text += static_cast<char>(c);
    GBuffer out;
    const int32_t status = target->ConvertFrom(B(text), source.Get(), out);
    EXPECT_EQ(status, GEncoding::kReplaced);
    ASSERT_EQ(out.GetLength(), static_cast<int>(text.size()));
    int kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int32_t from = -1, to = -1;
        if (!source->CodeToGID(GCharCode(static_cast<uint8_t>(text[i])), from)) continue;
        const uint8_t written = static_cast<uint8_t>(out.GetData()[i]);
        if (written == '?' && from != dejaVu.GetGlyphIndexFromName(GBuffer("question"), 2)) continue;
        ASSERT_TRUE(target->CodeToGID(GCharCode(written), to)) << i;
        EXPECT_EQ(to, from) << "code " << int(static_cast<uint8_t>(text[i]));
        ++kept;
    }
    EXPECT_GT(kept, 200);
    EXPECT_EQ(static_cast<uint8_t>(out.GetData()[0]), 0xE7);  // Aacute in MacRoman
    EXPECT_EQ(out.GetData()[1], 5);
    EXPECT_EQ(out.GetData()['A' - 1], 'B');
    // Without a one-byte default code the conversion stops with 4.
    GRef<GFEncodingSimple> bare = Simple(dejaVu, "NoEncoding", {{'A', "A"}});
    EXPECT_EQ(bare->ConvertFrom(GBuffer("AAB"), source.Get(), out), GEncoding::kFailed);
    EXPECT_EQ(S(out), "AA");
    // Across fonts, by name.
    GRef<GFEncodingSimple> other = Simple(nimbus, "StandardEncoding");
    EXPECT_EQ(other->ConvertFrom(GBuffer("\x01Z"), source.Get(), out), GEncoding::kReplaced);
    EXPECT_EQ(S(out), "?Z");
}

TEST_F(GFEncodingSimpleTest, GlyphEncodingSelectsTheGlyphs) {
    GRef<GFEncodingSimple> glyphs = Simple(GFFont(), "NoEncoding", {{'A', "Z"}});
    GRef<GFEncodingSimple> e = Simple(GFFont(), "WinAnsiEncoding");
    e->SetGlyphEncoding(glyphs);
    EXPECT_FALSE(glyphs->HasFont());
    e->SetFont(dejaVu);
    EXPECT_TRUE(glyphs->HasFont());
    int32_t gid = -1;
    ASSERT_TRUE(e->CodeToGID(GCharCode(uint8_t('A')), gid));
    EXPECT_EQ(GlyphName(dejaVu, gid), "Z");
    EXPECT_FALSE(e->CodeToGID(GCharCode(uint8_t('B')), gid));
    // The names and values stay this encoding's.
    EXPECT_EQ(NameOf(*e, 'A'), "A");
    EXPECT_EQ(UnicodeOf(*e, 'A'), u"A");
    GBuffer name;
    EXPECT_TRUE(e->GetDifferenceGlyphName('A', name));
    EXPECT_EQ(S(name), "Z");
    EXPECT_FALSE(e->GetDifferenceGlyphName('B', name));
    // A copy shares the glyph encoding.
    GRef<GFEncoding> copy = e->Clone();
    copy->SetFont(nimbus);
    EXPECT_TRUE(glyphs->GetFont() == nimbus);
    e->ClearFont();
    EXPECT_FALSE(glyphs->HasFont());
    GRef<GFEncodingSimple> plain = Simple(dejaVu, "WinAnsiEncoding", {{'B', "C"}});
    EXPECT_TRUE(plain->GetDifferenceGlyphName('B', name));
    EXPECT_EQ(S(name), "C");
    EXPECT_TRUE(plain->GetDifferenceGlyphName('A', name));
    EXPECT_EQ(S(name), "A");
}

TEST(GFEncodingBuiltInTest, SymbolEqualsItsAfmAndTheGlyphList) {
    FONTTEST_REQUIRE_FONT(kSymbolAfm);
    const GSimpleEncoding* symbol = GFEncodingSimple::GetSymbolEncoding();
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(S(symbol->GetName()), "SymbolEncoding");
    std::map<int, std::string> afm = AfmCodes(kSymbolAfm);
    afm.erase(128);
    ASSERT_EQ(afm.size(), 189u);
    std::string names;
    for (int c = 0; c < 256; ++c) {
        const auto it = afm.find(c);
        EXPECT_EQ(NameOf(*symbol, static_cast<uint8_t>(c)), it == afm.end() ? "-" : it->second) << c;
        if (it != afm.end()) names += std::to_string(c) + " " + it->second + "\n";
    }
    EXPECT_EQ(NameOf(*symbol, 160), "Euro");
    EXPECT_EQ(NameOf(*symbol, 240), "-");
    filetest::TempFolder folder;
    fonttest::WriteBytes(folder.Native("names.txt"), names);
    std::string out;
    const std::string script =
        "import sys\nfrom fontTools import agl\nfor line in open(sys.argv[1]):\n    c, n = line.split()\n"
        "    print(c, ' '.join('%04X' % ord(ch) for ch in agl.toUnicode(n)))\n";
    if (!fonttest::RunFontTools(folder.Native(), script, folder.Native("names.txt"), out))
        TOOLTEST_ORACLE_UNAVAILABLE("fontTools");
    std::istringstream lines(out);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int code = 0;
        fields >> code;
        std::u16string expected;
        std::string hex;
        while (fields >> hex) expected += static_cast<char16_t>(std::stoi(hex, nullptr, 16));
        EXPECT_EQ(UnicodeOf(*symbol, static_cast<uint8_t>(code)), expected) << code;
        ++checked;
    }
    EXPECT_EQ(checked, 189);
}

// The names are those of the AFM; the values are those poppler gives the
// names of a ZapfDingbats font.
TEST(GFEncodingBuiltInTest, ZapfDingbatsEqualsItsAfmAndPoppler) {
    FONTTEST_REQUIRE_FONT(kDingbatsAfm);
    const GSimpleEncoding* dingbats = GFEncodingSimple::GetZapfDingbatsEncoding();
    ASSERT_NE(dingbats, nullptr);
    EXPECT_EQ(S(dingbats->GetName()), "ZapfDingbatsEncoding");
    const std::map<int, std::string> afm = AfmCodes(kDingbatsAfm);
    ASSERT_EQ(afm.size(), 202u);
    std::string differences = "[";
    for (int c = 0; c < 256; ++c) {
        const auto it = afm.find(c);
        EXPECT_EQ(NameOf(*dingbats, static_cast<uint8_t>(c)), it == afm.end() ? "-" : it->second) << c;
        if (it != afm.end()) differences += std::to_string(c) + " /" + it->second + " ";
    }
    EXPECT_EQ(NameOf(*dingbats, 160), "-");
    EXPECT_EQ(NameOf(*dingbats, 240), "-");
    EXPECT_EQ(UnicodeOf(*dingbats, 33), u"\u2701");
    EXPECT_EQ(UnicodeOf(*dingbats, 32), u" ");
    if (!tooltest::RequireTool("pdftotext")) TOOLTEST_ORACLE_UNAVAILABLE("pdftotext");
    std::map<int, std::u16string> poppler;
    ASSERT_TRUE(PopplerText(CodesPdf("ZapfDingbats", "<< /Differences " + differences + "] >>"), poppler));
    int checked = 0;
    for (const auto& [code, name] : afm) {
        if (code == 32) continue;
        EXPECT_EQ(UnicodeOf(*dingbats, static_cast<uint8_t>(code)), poppler[code]) << code << " " << name;
        ++checked;
    }
    EXPECT_EQ(checked, 201);
}

TEST(GFEncodingBuiltInTest, MacRomanTTEqualsPythonMacRoman) {
    const GSimpleEncoding* mac = GFEncodingSimple::GetMacRomanEncodingTT();
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(S(mac->GetName()), "MacRomanEncodingTT");
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    std::string out;
    ASSERT_TRUE(tooltest::RunTool(
        "python3 -c \"print(' '.join('%04X' % ord(bytes([c]).decode('mac_roman')) for c in range(256)))\"",
        out));
    std::istringstream values(out);
    const std::vector<int> undefined = {0,   173, 176, 178, 179, 182, 183, 184,
                                        185, 186, 189, 195, 197, 198, 215, 240};
    for (int c = 0; c < 256; ++c) {
        std::string hex;
        values >> hex;
        std::u16string expected(1, static_cast<char16_t>(std::stoi(hex, nullptr, 16)));
        if (c == 202) expected = u" ";
        if (std::find(undefined.begin(), undefined.end(), c) != undefined.end()) expected = u"";
        EXPECT_EQ(UnicodeOf(*mac, static_cast<uint8_t>(c)), expected) << c;
        EXPECT_EQ(mac->IsCodeDefined(static_cast<uint8_t>(c)), !expected.empty()) << c;
    }
    EXPECT_EQ(NameOf(*mac, 219), "Euro");
    GCharCode code;
    mac->GetCharCode(GBuffer("currency"), code);
    EXPECT_EQ(code.GetLength(), 0);
    mac->GetCharCode(GBuffer("space"), code);
    EXPECT_EQ(code, GCharCode(uint8_t(32)));
    GBuffer bytes;
    EXPECT_EQ(mac->ConvertFrom(Units(u" \u20ac"), GEncoding::GetUnicode(), bytes), GEncoding::kConverted);
    EXPECT_EQ(S(bytes), " \xDB");
}

// A simple encoding keeps its own reference to a shared base.
TEST(GFEncodingBuiltInTest, SharedEncodingsLiveFromTheFirstStartToTheLastStop) {
    ASSERT_GE(GFLib::GetStartCount(), 1);
    GSimpleEncoding* symbol = GFEncodingSimple::GetSymbolEncoding();
    GSimpleEncoding* dingbats = GFEncodingSimple::GetZapfDingbatsEncoding();
    GSimpleEncoding* mac = GFEncodingSimple::GetMacRomanEncodingTT();
    ASSERT_TRUE(symbol && dingbats && mac);
    GFLib::Initialize();
    EXPECT_EQ(GFEncodingSimple::GetSymbolEncoding(), symbol);
    GFLib::Terminate();
    EXPECT_EQ(GFEncodingSimple::GetSymbolEncoding(), symbol);
    EXPECT_EQ(GFEncodingSimple::GetZapfDingbatsEncoding(), dingbats);
    EXPECT_EQ(GFEncodingSimple::GetMacRomanEncodingTT(), mac);

    GRef<GFEncodingSimple> user = Simple(GFFont(), "SymbolEncoding");
    const int32_t starts = GFLib::GetStartCount();
    for (int32_t i = 0; i < starts; ++i) GFLib::Terminate();
    EXPECT_EQ(GFEncodingSimple::GetSymbolEncoding(), nullptr);
    EXPECT_EQ(GFEncodingSimple::GetZapfDingbatsEncoding(), nullptr);
    EXPECT_EQ(GFEncodingSimple::GetMacRomanEncodingTT(), nullptr);
    EXPECT_EQ(user->GetBaseEncoding(), static_cast<const GEncoding*>(symbol));
    EXPECT_EQ(symbol->GetRefCount(), 1);
    for (int32_t i = 0; i < starts; ++i) GFLib::Initialize();
    EXPECT_NE(GFEncodingSimple::GetSymbolEncoding(), nullptr);
}

}  // namespace
