#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFSimpleEncodingSetUp.h"
#include "fonts/objects/GFFont.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

GFFont Font(const std::string& path) { return GFFont(filetest::P(path)); }

uint16_t UnitAt(const GBuffer& units, int i) {
    uint16_t u;
    std::memcpy(&u, units.GetData() + 2 * i, 2);
    return u;
}

GString Utf8(const char* text) { return GString::FromUTF8(text); }

// A CFF font of .notdef, space and 254 glyphs with glyph-list names of
// characters that WinAnsi does not encode and NFC keeps; "name value" lines of them in
// names.
std::string MakeFontBeyondWinAnsi(const std::string& folder,
                                  std::vector<std::pair<std::string, uint16_t>>& names) {
    const std::string file = folder + "/beyond.otf";
    std::string out;
    if (!fonttest::RunFontTools(
            folder,
            "import sys, unicodedata\nfrom fontTools import agl\nfrom fontTools.fontBuilder import "
            "FontBuilder\n"
            "from fontTools.pens.t2CharStringPen import T2CharStringPen\n"
            "def winansi(u):\n    try: chr(u).encode('cp1252'); return True\n    except Exception: return "
            "False\n"
            "picked = sorted((u, n) for n, u in agl.AGL2UV.items() if 0x100 <= u < 0xFFFF and not winansi(u) "
            "and agl.UV2AGL.get(u) == n and unicodedata.normalize('NFC', chr(u)) == chr(u))[:254]\n"
            "names = ['.notdef', 'space'] + [n for u, n in picked]\n"
            "fb = FontBuilder(1000, isTTF=False)\nfb.setupGlyphOrder(names)\n"
            "fb.setupCharacterMap({0x20: 'space', **{u: n for u, n in picked}})\n"
            "cs = {}\nfor n in names:\n    p = T2CharStringPen(500, None)\n"
            "    p.moveTo((0, 0)); p.lineTo((400, 0)); p.lineTo((400, 400)); p.closePath()\n"
            "    cs[n] = p.getCharString()\n"
            "fb.setupCFF('Beyond-Test', {'FullName': 'Beyond Test'}, cs, {})\n"
            "fb.setupHorizontalMetrics({n: (500, 0) for n in names})\n"
            "fb.setupHorizontalHeader(ascent=800, descent=-200)\n"
            "fb.setupNameTable({'familyName': 'Beyond Test', 'styleName': 'Regular'})\n"
            "fb.setupOS2()\nfb.setupPost()\nfb.save(sys.argv[1])\n"
            "for u, n in picked: print(n, u)\n",
            "'" + file + "'", out))
        return std::string();
    std::istringstream lines(out);
    std::string name;
    int value = 0;
    while (lines >> name >> value) names.emplace_back(name, static_cast<uint16_t>(value));
    return file;
}

GBuffer NameOf(const GFEncodingSimple& encoding, uint8_t code) {
    GBuffer name;
    encoding.CodeToGlyphName(GCharCode(code), name);
    return name;
}

}  // namespace

TEST(GFSimpleEncodingSetUpTest, SampleFontText) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont font = Font(fonttest::kDejaVuSans);
    const int32_t glyphs = font.GetGlyphCount();
    GBuffer sample;
    // 100 bytes of UTF-16 and more: the text alone.
    const GString fifty = Utf8("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx");
    SampleFontText(fifty, font, sample);
    EXPECT_EQ(sample.GetLength(), 100);
    // 98 bytes: glyph 0 alone is sampled, and .notdef has no value.
    SampleFontText(Utf8("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw"), font, sample);
    EXPECT_EQ(sample.GetLength(), 98);
    // Empty: every (N / 50)-th glyph from 0 gives its value.
    SampleFontText(GString(), font, sample);
    const int32_t step = glyphs / 50;
    int32_t expected = 0;
    std::set<uint32_t> values;
    for (int32_t g = 0; g < glyphs; g += step) {
        uint32_t value = 0;
        if (font.GetGlyphUnicodes(g, 2, value)) {
            ++expected;
            values.insert(value);
        }
    }
    EXPECT_GT(expected, 30);
    int32_t units = 0;
    for (int i = 0; i < sample.GetLength() / 2; ++i, ++units) {
        const uint16_t u = UnitAt(sample, i);
        uint32_t value = u;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < sample.GetLength() / 2)
            value = 0x10000 + ((u - 0xD800u) << 10) + (UnitAt(sample, ++i) - 0xDC00u);
        EXPECT_TRUE(values.count(value)) << value;
    }
    EXPECT_EQ(units, expected);
    // Characters counted one unit at a time.
    GBuffer latin;
    for (uint16_t u : {0x41, 0xE9, 0x0131, 0x02C7}) latin.AppendUInt16(u);
    GRef<GFEncodingSimple> winAnsi(new GFEncodingSimple());
    winAnsi->SetBaseEncodingName(GBuffer("WinAnsiEncoding"));
    GRef<GFEncodingSimple> macRoman(new GFEncodingSimple());
    macRoman->SetBaseEncodingName(GBuffer("MacRomanEncoding"));
    EXPECT_EQ(CountEncodableCharacters(latin, *winAnsi), 2);
    EXPECT_EQ(CountEncodableCharacters(latin, *macRoman), 4);
}

TEST(GFSimpleEncodingSetUpTest, TrueTypeBaseByScore) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont font = Font(fonttest::kDejaVuSans);
    const std::string wingding = "/usr/share/wine/fonts/wingding.ttf";
    struct Case {
        const char* what;
        std::string font;
        bool fontSpecific;
        const char* text;
        const char* base;
    } cases[] = {
        {"Latin-1 text", fonttest::kDejaVuSans, false,
         "Grüße aus Köln, déjà vu, façade, naïve, señor, smørrebrød, Ærø, œuvre, €10", "WinAnsiEncoding"},
        {"mathematics Mac Roman has", fonttest::kDejaVuSans, false,
         "ıˇ˘˙˚˝˛ﬁﬂ⁄ ıˇ˘˙˚˝˛ﬁﬂ⁄ ıˇ˘˙˚˝˛ﬁﬂ⁄ ıˇ˘˙˚˝˛ﬁﬂ⁄ ıˇ˘˙˚˝˛ﬁﬂ⁄ ıˇ˘˙˚˝˛ﬁﬂ⁄", "MacRomanEncoding"},
        {"equal counts", fonttest::kDejaVuSans, false, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ",
         "WinAnsiEncoding"},
        {"a symbolic font shown as it is", wingding, true, "", "BuiltInEncoding"},
    };
    for (const Case& c : cases) {
        FONTTEST_REQUIRE_FONT(c.font);
        GRef<GFEncodingSimple> encoding(new GFEncodingSimple());
        SetUpSimpleEncodingForFont(Font(c.font), c.fontSpecific, Utf8(c.text), *encoding);
        EXPECT_EQ(encoding->GetBaseEncodingName(), GBuffer(c.base)) << c.what;
        EXPECT_TRUE(encoding->HasFont());
    }
}

// Names beyond WinAnsi take the free codes from 255 down.
TEST(GFSimpleEncodingSetUpTest, GlyphNamesPackIntoDifferences) {
    filetest::TempFolder folder("/tmp", "simplesetup");
    std::vector<std::pair<std::string, uint16_t>> names;
    const std::string file = MakeFontBeyondWinAnsi(folder.Native(), names);
    if (file.empty()) GTEST_SKIP() << "fontTools is missing";
    ASSERT_EQ(names.size(), 254u);
    const GFFont font = Font(file);
    ASSERT_EQ(font.GetGlyphCount(), 256);
    GBuffer units;
    for (const auto& [name, value] : names) units.AppendUInt16(value);
    const GString text(units, GEncoding::GetUnicode(), true);
    GRef<GFEncodingSimple> encoding(new GFEncodingSimple());
    SetUpSimpleEncodingForFont(font, false, text, *encoding);
    EXPECT_EQ(encoding->GetBaseEncodingName(), GBuffer("WinAnsiEncoding"));
    // The sorted names from the last one down at 255 to 1, 32 left out.
    std::vector<std::string> sorted;
    for (const auto& entry : names) sorted.push_back(entry.first);
    std::sort(sorted.begin(), sorted.end());
    int code = 255;
    for (size_t i = sorted.size(); i-- > 0; --code) {
        if (code == 32) --code;
        EXPECT_EQ(NameOf(*encoding, static_cast<uint8_t>(code)), GBuffer(sorted[i].c_str())) << code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(NameOf(*encoding, 32), GBuffer("space"));
    GBuffer codes;
    EXPECT_EQ(encoding->ConvertFrom(units, GEncoding::GetUnicode(), codes), GEncoding::kConverted);
    EXPECT_EQ(codes.GetLength(), 254);
    std::set<uint8_t> distinct(codes.GetData(), codes.GetData() + codes.GetLength());
    EXPECT_EQ(distinct.size(), 254u);
    // Every name reads back as its value: no ToUnicode map is needed.
    EXPECT_FALSE(encoding->HasUnicodeMap());
}

TEST(GFSimpleEncodingSetUpTest, ManyNamesKeepWinAnsiAndTheText) {
    const std::string nimbus = fonttest::kUrwType1 + "NimbusSans-Regular.t1";
    FONTTEST_REQUIRE_FONT(nimbus);
    const GFFont font = Font(nimbus);
    ASSERT_GT(font.GetGlyphCount(), 300);
    GRef<GFEncodingSimple> winAnsi(new GFEncodingSimple());
    winAnsi->SetBaseEncodingName(GBuffer("WinAnsiEncoding"));
    GRef<GFEncodingSimple> encoding(new GFEncodingSimple());
    const GString text = Utf8("Ĳsselmeer, Łódź, Šibenik");
    SetUpSimpleEncodingForFont(font, false, text, *encoding);
    int kept = 0, moved = 0;
    for (int code = 1; code < 256; ++code) {
        const GBuffer standard = NameOf(*winAnsi, static_cast<uint8_t>(code));
        const GBuffer name = NameOf(*encoding, static_cast<uint8_t>(code));
        // A name WinAnsi gives several codes keeps only its own.
        GCharCode own;
        winAnsi->GlyphNameToCode(standard, own);
        if (standard.GetLength() > 0 && font.HasGlyphName(standard) &&
            own == GCharCode(static_cast<uint8_t>(code))) {
            EXPECT_EQ(name, standard) << code;
            ++kept;
        } else if (name != standard) {
            ++moved;
        }
    }
    EXPECT_GT(kept, 200);
    EXPECT_EQ(kept + moved, 255);
    GBuffer codes;
    EXPECT_EQ(encoding->ConvertFrom(text.GetBuffer(), text.GetEncodingRef(), codes), GEncoding::kConverted);
}

TEST(GFSimpleEncodingSetUpTest, EncodingEntriesOfSimpleFonts) {
    GHashMap<int32_t, GBuffer> none;
    GHashMap<int32_t, GBuffer> differences;
    differences.Set(65, GBuffer("alpha"));
    differences.Set(300, GBuffer("beta"));
    struct Case {
        const char* what;
        const char* font;
        bool trueType, symbolic, nonsymbolic, embedded;
        const char* base;
        const GHashMap<int32_t, GBuffer>* differences;
        const char* expectedBase;
        const char* glyphBase;
        int32_t mode;
    } cases[] = {
        {"Symbol, embedded, symbolic", "Symbol", true, true, false, true, "WinAnsiEncoding", &none,
         "WinAnsiEncoding", "", 0},
        {"Symbol, embedded", "Symbol", true, false, true, true, "WinAnsiEncoding", &none, "WinAnsiEncoding",
         "", 1},
        {"TrueType, no entries", "Arial", true, false, false, true, "", &none, "BuiltInEncoding", "", 2},
        {"TrueType, not embedded", "Arial", true, false, true, false, "WinAnsiEncoding", &none,
         "WinAnsiEncoding", "", 0},
        {"TrueType, empty base", "Arial", true, false, true, true, "", &none, "StandardEncoding", "", 2},
        {"TrueType, MacExpert", "Arial", true, false, true, true, "MacExpertEncoding", &none, "NoEncoding",
         "", 2},
        {"TrueType, other base", "Arial", true, false, true, true, "StandardEncoding", &none,
         "StandardEncoding", "", 2},
        {"symbolic TrueType, Mac Roman", "Wingdings", true, true, false, true, "MacRomanEncoding", &none,
         "MacRomanEncoding", "WinAnsiEncoding", 2},
        {"symbolic TrueType, Differences", "Wingdings", true, true, false, true, "", &differences,
         "WinAnsiEncoding", "WinAnsiEncoding", 2},
        {"symbolic TrueType, other base", "Wingdings", true, true, false, true, "StandardEncoding", &none,
         "BuiltInEncoding", "", 2},
        {"Type 1, symbolic, no base", "Dingbats", false, true, false, true, "", &none, "BuiltInEncoding", "",
         -1},
        {"Type 1, no base", "Helvetica", false, false, true, true, "", &none, "StandardEncoding", "", -1},
        {"Type 1, MacExpert", "Helvetica", false, false, true, true, "MacExpertEncoding", &none,
         "MacExpertEncoding", "", -1},
        {"Type 1, other base", "Helvetica", false, false, true, true, "SymbolEncoding", &none,
         "BuiltInEncoding", "", -1},
    };
    for (const Case& c : cases) {
        GRef<GFEncodingSimple> encoding(new GFEncodingSimple());
        SetUpSimpleEncodingByName(GBuffer(c.font), c.trueType, c.symbolic, c.nonsymbolic, c.embedded,
                                  GBuffer(c.base), *c.differences, GFCMapUnicode(), *encoding);
        EXPECT_EQ(encoding->GetBaseEncodingName(), GBuffer(c.expectedBase)) << c.what;
        const auto* glyphs = dynamic_cast<const GFEncodingSimple*>(encoding->GetGlyphEncoding());
        EXPECT_EQ(glyphs ? glyphs->GetBaseEncodingName() : GBuffer(""), GBuffer(c.glyphBase)) << c.what;
        if (c.mode >= 0) {
            EXPECT_EQ(encoding->GetGlyphLookupMode(), c.mode) << c.what;
        }
        if (c.differences == &differences) {
            EXPECT_EQ(NameOf(*encoding, 65), GBuffer("alpha")) << c.what;
            EXPECT_EQ(encoding->GetDifferences().GetCount(), 1) << c.what;
        }
    }
}
