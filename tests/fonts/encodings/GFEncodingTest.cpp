#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "base/io/GUnicodeEncoding.h"
#include "fonts/encodings/GFEncoding.h"
#include "fonts/objects/GFException.h"
#include "support/FontTestSupport.h"

namespace {

using fonttest::CodeOf;
using fonttest::kDejaVuSans;

// A font encoding of fixed-width codes over Latin-1: one or two bytes per
// code (big-endian), the code's value is its Unicode value plus shift, and
// only values 0x20 to 0x7E and 0xA0 to 0xFF are mapped.
class LatinEncoding : public GFEncoding {
public:
    LatinEncoding(const char* name, int width, int shift) : name(name), width(width), shift(shift) {}

    bool SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const override {
        codes.SetSize(0);
        if (text.GetLength() % width != 0) return false;
        for (int i = 0; i < text.GetLength(); i += width) codes.Append(GCharCode(text.GetData() + i, width));
        return true;
    }
    const GBuffer& GetName() const override { return name; }
    GRef<GFEncoding> Clone() const override { return GRef<GFEncoding>(new LatinEncoding(*this)); }
    bool CodeToGID(const GCharCode& code, int32_t& gid) const override {
        uint32_t value = 0;
        if (!HasFont() || !Value(code, value)) return false;
        return GetFont().GetGlyphIndexFromUnicode(value, 0, gid) && gid > 0;
    }
    bool GIDToCode(int32_t gid, GCharCode& code) const override {
        for (uint32_t u = 0x20; u <= 0xFF; ++u) {
            GCharCode candidate;
            int32_t other = -1;
            if (Code(u, candidate) && CodeToGID(candidate, other) && other == gid) {
                code = candidate;
                return true;
            }
        }
        return false;
    }
    void GetCodeSpaceRanges(GArray<GCharCodeRange>& ranges) const override {
        ranges.SetSize(0);
        ranges.Append(width == 1 ? GCharCodeRange(0, 0xFF, 1) : GCharCodeRange(0, 0xFFFF, 2));
    }
    bool CodeToUnicodeOwn(const GCharCode& code, GBuffer& unicode) const override {
        uint32_t value = 0;
        if (!Value(code, value)) return false;
        unicode.Assign(nullptr, 0);
        unicode.AppendUInt16(static_cast<uint16_t>(value));
        return true;
    }
    bool UnicodeToCodeOwn(uint16_t unit, GBuffer& bytes) const override {
        GCharCode code;
        if (!Code(unit, code)) return false;
        bytes.Assign(code.GetData(), code.GetLength());
        return true;
    }
    bool CodeToGlyphNameOwn(const GCharCode&, GBuffer&) const override { return false; }
    void GlyphNameToCodeOwn(const GBuffer&, GCharCode& code) const override { code.Clear(); }
    int32_t ConvertFromSameKind(const GBuffer& text, const GFEncoding&, GBuffer& out) const override {
        out = GBuffer(text.GetData(), text.GetLength());
        return kConverted;
    }
    bool GetDefaultCode(GCharCode& code) const override { return Code('?', code); }

private:
    static bool Mapped(uint32_t u) { return (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF); }
    bool Value(const GCharCode& code, uint32_t& value) const {
        if (code.GetLength() != width) return false;
        value = code.ToUInt32() - static_cast<uint32_t>(shift);
        return Mapped(value);
    }
    bool Code(uint32_t value, GCharCode& code) const {
        if (!Mapped(value)) return false;
        code = GCharCode(value + static_cast<uint32_t>(shift), width);
        return true;
    }

    GBuffer name;
    int width;
    int shift;
};

std::unique_ptr<GBuffer> Bytes(const std::string& text) {
    return std::make_unique<GBuffer>(text.data(), static_cast<int>(text.size()));
}

GFCMapUnicode ToUnicodeMap(const std::string& space, const std::string& body) {
    return GFCMapUnicode(
        Bytes("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapName /Test-UCS "
              "def\n/CMapType 2 "
              "def\n" +
              space + body + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n"));
}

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

class GFEncodingTest : public testing::Test {
protected:
    void SetUp() override {
        FONTTEST_REQUIRE_FONT(kDejaVuSans);
        font = GFFont(GPathName(kDejaVuSans.c_str()));
    }
    GRef<LatinEncoding> Make(const char* name = "Latin", int width = 1, int shift = 0) {
        GRef<LatinEncoding> e(new LatinEncoding(name, width, shift));
        e->SetFont(font);
        return e;
    }
    GFFont font;
};

TEST_F(GFEncodingTest, StatusesOfReadingText) {
    struct Case {
        int width;
        std::string bytes;
        std::u16string text;
        int32_t status;
    };
    const std::vector<Case> cases = {
        {1, "Ab c", u"Ab c", GEncoding::kConverted},
        {1, "A\x80z", u"A?z", GEncoding::kReplaced},
        {2, std::string("\0A\0B", 4), u"AB", GEncoding::kConverted},
        {2, std::string("\0A\0", 3), u"", GEncoding::kFailed},
    };
    for (const Case& c : cases) {
        GRef<LatinEncoding> e = Make("Latin", c.width);
        GBuffer out;
        EXPECT_EQ(e->ConvertTo(B(c.bytes), GEncoding::GetUnicode(), out), c.status) << c.bytes;
        EXPECT_EQ(Text(out), c.text) << c.bytes;
        EXPECT_EQ(e->IsValid(B(c.bytes)), c.status == GEncoding::kConverted);
    }
}

TEST_F(GFEncodingTest, ToUnicodeMapIsUsedOnlyWithTheSameCodeSpace) {
    const std::string body = "1 beginbfchar\n<41> <0042>\nendbfchar\n";
    struct Case {
        std::string space;
        bool used;
    };
    const std::vector<Case> cases = {
        {"1 begincodespacerange\n<00> <FF>\nendcodespacerange\n", true},
        {"1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n", false},
        {"", true},
    };
    for (const Case& c : cases) {
        GRef<LatinEncoding> e = Make();
        e->SetUnicodeMap(ToUnicodeMap(c.space, body));
        EXPECT_EQ(e->UseUnicodeMap(), c.used) << c.space;
        GBuffer out;
        EXPECT_EQ(e->ConvertTo(B("AC"), GEncoding::GetUnicode(), out), GEncoding::kConverted);
        EXPECT_EQ(Text(out), c.used ? u"BC" : u"AC") << c.space;
        // The reverse way prefers the map's code too.
        GBuffer bytes;
        EXPECT_TRUE(e->UnicodeToBytes(u'B', bytes));
        EXPECT_EQ(S(bytes), c.used ? "A" : "B");
    }
    GRef<LatinEncoding> e = Make();
    e->SetUnicodeMap(ToUnicodeMap("", body));
    EXPECT_TRUE(e->UseUnicodeMap());
    e->DropUnicodeMap();
    EXPECT_FALSE(e->HasUnicodeMap());
    EXPECT_FALSE(e->UseUnicodeMap());
}

TEST_F(GFEncodingTest, UnicodeConversionComposesFirst) {
    GRef<LatinEncoding> e = Make();
    GBuffer out;
    EXPECT_EQ(e->ConvertFrom(Units(u"e\u0301t\u00e9"), GEncoding::GetUnicode(), out), GEncoding::kConverted);
    EXPECT_EQ(S(out), "\xE9t\xE9");
    // A character the encoding lacks becomes the default code.
    EXPECT_EQ(e->ConvertFrom(Units(u"a\u4e00"), GEncoding::GetUnicode(), out), GEncoding::kReplaced);
    EXPECT_EQ(S(out), "a?");
}

TEST_F(GFEncodingTest, GlyphByGlyphBetweenEncodingsOfOneFont) {
    // The source shows the glyph of value u at code u + 1, two bytes wide.
    GRef<LatinEncoding> source = Make("Shifted", 2, 1);
    GRef<LatinEncoding> target = Make("Latin", 1, 0);
    GBuffer out;
    EXPECT_EQ(target->ConvertFrom(B(std::string("\0B\0C\0!", 6)), source.Get(), out), GEncoding::kConverted);
    EXPECT_EQ(S(out), "AB ");
    // Codes without glyph and value: the target has no code for glyph 0.
    EXPECT_EQ(target->ConvertFrom(B(std::string("\0\x01\0B", 4)), source.Get(), out), GEncoding::kReplaced);
    EXPECT_EQ(S(out), "?A");
    EXPECT_EQ(target->ConvertFrom(B(std::string("\0B\0", 3)), source.Get(), out), GEncoding::kFailed);
    EXPECT_EQ(S(out), "");
    // Two encodings of one class go through the class's own conversion.
    GRef<LatinEncoding> other = Make("Latin", 1, 5);
    EXPECT_EQ(target->ConvertFrom(B("xyz"), other.Get(), out), GEncoding::kConverted);
    EXPECT_EQ(S(out), "xyz");
}

TEST_F(GFEncodingTest, CodesGlyphsAndNamesAgreeBothWays) {
    GRef<LatinEncoding> e = Make();
    for (uint8_t c : {uint8_t('A'), uint8_t('z'), uint8_t(0xE9)}) {
        int32_t gid = -1;
        ASSERT_TRUE(e->CodeToGID(GCharCode(c), gid));
        GCharCode back;
        ASSERT_TRUE(e->GIDToCode(gid, back));
        EXPECT_EQ(back, GCharCode(c));
        GBuffer unicode;
        ASSERT_TRUE(e->CodeToUnicode(GCharCode(c), unicode));
        GCharCode code;
        ASSERT_TRUE(e->UnicodeToCode(Text(unicode)[0], code));
        EXPECT_EQ(code, GCharCode(c));
        GFGlyph glyph = e->GetGlyph(GCharCode(c));
        EXPECT_TRUE(glyph.IsLoaded());
        EXPECT_EQ(glyph, font.GetGlyph(gid));
        EXPECT_EQ(e->GetAdvance(GCharCode(c)).first, glyph.GetWidth());
    }
    // A code without glyph index shows .notdef.
    EXPECT_EQ(e->GetGlyph(GCharCode(uint8_t(0x01))), font.GetGlyph(0));
    // The ToUnicode route names a code the own mapping does not.
    e->SetUnicodeMap(ToUnicodeMap("", "1 beginbfchar\n<01> <00C1>\nendbfchar\n"));
    GBuffer name;
    EXPECT_TRUE(e->CodeToGlyphName(GCharCode(uint8_t(0x01)), name));
    EXPECT_EQ(S(name), "Aacute");
    GCharCode code;
    // This encoding has no names of its own, so the map answers.
    e->GlyphNameToCode(GBuffer("Aacute"), code);
    EXPECT_EQ(code, GCharCode(uint8_t(0x01)));
    e->GlyphNameToCode(GBuffer("nosuchglyph"), code);
    EXPECT_EQ(code.GetLength(), 0);
}

TEST_F(GFEncodingTest, WhiteSpaceAndDefaults) {
    GRef<LatinEncoding> e = Make();
    EXPECT_TRUE(e->IsWhiteSpace(GCharCode(uint8_t(' '))));
    EXPECT_TRUE(e->IsWhiteSpace(GCharCode(uint8_t(0xA0))));
    EXPECT_FALSE(e->IsWhiteSpace(GCharCode(uint8_t('A'))));
    EXPECT_FALSE(e->IsWhiteSpace(GCharCode(uint8_t(0x09))));
    e->SetUnicodeMap(ToUnicodeMap("", "1 beginbfchar\n<09> <3000>\nendbfchar\n"));
    EXPECT_TRUE(e->IsWhiteSpace(GCharCode(uint8_t(0x09))));
    GBuffer bytes("kept");
    EXPECT_TRUE(e->GetDefaultCodeBytes(bytes));
    EXPECT_EQ(S(bytes), "?");
    EXPECT_FALSE(e->UnicodeToBytes(0x4E00, bytes));
    EXPECT_EQ(S(bytes), "?");
    EXPECT_EQ(e->GetCodeStatus(GCharCode(uint8_t('A'))), GFEncoding::kCodeUndecided);
}

TEST_F(GFEncodingTest, FontBindingAndCopies) {
    GRef<LatinEncoding> e = Make();
    GRef<GFEncoding> copy = e->Clone();
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_TRUE(copy->HasFont());
    EXPECT_TRUE(copy->GetFont() == font);
    EXPECT_TRUE(copy->IsNamed(GBuffer("GFEncoding")));
    EXPECT_TRUE(copy->IsNamed(GBuffer("Latin")));
    EXPECT_FALSE(copy->IsNamed(GBuffer("Other")));
    e->Reset();
    EXPECT_FALSE(e->HasFont());
    EXPECT_TRUE(copy->HasFont());
    EXPECT_EQ(CodeOf([&] { e->GetFont(); }), 700021);
    GFGlyph glyph;
    EXPECT_FALSE(e->GetGlyph(GCharCode(uint8_t('A')), glyph));
    EXPECT_EQ(CodeOf([&] { e->GetGlyph(GCharCode(uint8_t('A'))); }), 700050);
    EXPECT_EQ(e->GetAdvance(GCharCode(uint8_t('A'))).first, 0);
    GFFont out;
    EXPECT_FALSE(e->CopyFont(out));
    EXPECT_TRUE(copy->CopyFont(out));
    EXPECT_TRUE(out == font);
}

}  // namespace
