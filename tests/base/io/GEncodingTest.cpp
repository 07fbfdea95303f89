/*
 * Checks the conversions, code splitting, glyph names and shared slots that the encodings have in
 * common. Conversions report a status: 1 when everything was converted, 2 when a character was
 * replaced, 4 when the conversion could not be done; steps may be combined by or. The standard
 * encodings sit in global, reference-counted slots and the replacement character is global as
 * well, so tests that change them put them back before they end.
 */
#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "base/io/GASCIIEncoding.h"
#include "base/io/GEncoding.h"
#include "base/io/GMacExpertEncoding.h"
#include "base/io/GMacRomanEncoding.h"
#include "base/io/GPDFDocEncoding.h"
#include "base/io/GSimpleEncoding.h"
#include "base/io/GStandardEncoding.h"
#include "base/io/GWinAnsiEncoding.h"
#include "support/EncodingTestSupport.h"

using namespace enctest;

namespace {

class GEncodingBaseTest : public EncodingTest {};

TEST_F(GEncodingBaseTest, ASCIIToUnicodeReplacesBytesOutsideSevenToHundredTwentySeven) {
    struct Case {
        // Literals such as "a\xFF" "b" are split because a hex escape takes in all hex digits
        // after it, and b is one.
        std::string bytes;
        std::u16string units;
        int32_t status;
    } cases[] = {
        {"AB", u"AB", 1},
        {"\x80", u"@", 2},
        {"\x05", u"@", 2},
        {"\x07\x7F", u"\x07\x7F", 1},
        {"a\xFF"
         "b",
         u"a@b", 2},
        {"", u"", 1},
    };
    GEncoding* ascii = GEncoding::GetASCII();
    for (const Case& c : cases) {
        GBuffer out;
        // Bytes 7 to 127 pass; 0x05 and 0x80 lie outside and become '@', code 64, with status 2.
        EXPECT_EQ(ascii->ConvertTo(Bytes(c.bytes), GEncoding::GetUnicode(), out), c.status) << c.bytes;
        EXPECT_EQ(ToU16(out), c.units);
    }
    EXPECT_TRUE(ascii->IsValid(Bytes("a\tb")));
    // The explicit length keeps the zero byte in; without it the string would end after "a".
    EXPECT_FALSE(ascii->IsValid(Bytes(std::string("a\0b", 3))));
    EXPECT_FALSE(ascii->IsValid(Bytes("\x06")));
    EXPECT_TRUE(ascii->IsValid(Bytes("")));
}

TEST_F(GEncodingBaseTest, TwoStepConversionsCombineStatuses) {
    GEncoding* ascii = GEncoding::GetASCII();
    GBuffer out;
    EXPECT_EQ(ascii->ToUTF8(Bytes("Hello"), GEncoding::GetUTF8(), out), 1);
    EXPECT_EQ(ToBytes(out), "Hello");

    // The UTF-8 step alone decides ToUTF8; the others or both steps.
    EXPECT_EQ(ascii->ToUTF8(Bytes("a\x80"), GEncoding::GetUTF8(), out), 1);
    EXPECT_EQ(ToBytes(out), "a@");
    EXPECT_EQ(ascii->ToWinAnsi(Bytes("a\x80"), GWinAnsiEncoding::Get(), out), 3);
    EXPECT_EQ(ToBytes(out), "a@");
    // The target may be null here, and 1 | 1 stays 1.
    EXPECT_EQ(ascii->ToPDFDoc(Bytes("ab"), nullptr, out), 1);
    EXPECT_EQ(ToBytes(out), "ab");
}

TEST_F(GEncodingBaseTest, NamesCompareByteForByte) {
    GEncoding* ascii = GEncoding::GetASCII();
    EXPECT_EQ(ToBytes(ascii->GetName()), "ASCIIEncoding");
    EXPECT_TRUE(ascii->IsNamed(GBuffer("ASCIIEncoding")));
    // Neither a different case nor a trailing space is forgiven.
    EXPECT_FALSE(ascii->IsNamed(GBuffer("asciiencoding")));
    EXPECT_FALSE(ascii->IsNamed(GBuffer("ASCIIEncoding ")));
}

TEST_F(GEncodingBaseTest, ASCIICodesAndGlyphNames) {
    GEncoding* ascii = GEncoding::GetASCII();
    GArray<GCharCode> codes;
    // This old entry must be dropped: the count below is 3, not 4.
    codes.Append(GCharCode(uint8_t(9)));
    ASSERT_TRUE(ascii->SplitCharCodes(Bytes("Az\x90"), codes));
    ASSERT_EQ(codes.GetCount(), 3);
    EXPECT_EQ(CodeBytes(codes[0]), "A");
    // Splitting doesn't check validity; 0x90 is no ASCII byte but still gets its own code.
    EXPECT_EQ(CodeBytes(codes[2]), "\x90");

    GBuffer name;
    EXPECT_TRUE(ascii->GetGlyphName(GCharCode(uint8_t('A')), name));
    EXPECT_EQ(ToBytes(name), "A");
    // Same number as 'A', but two bytes long, so it is not an ASCII code. The failure also empties
    // the name left from the call before.
    EXPECT_FALSE(ascii->GetGlyphName(GCharCode(uint16_t(0x0041)), name));
    EXPECT_EQ(name.GetLength(), 0);

    GCharCode code;
    ascii->GetCharCode(GBuffer("eacute"), code);
    EXPECT_EQ(code.GetLength(), 0);
    ascii->GetCharCode(GBuffer("A"), code);
    EXPECT_EQ(CodeBytes(code), "A");
    // The name stands for two characters, which no single code can express; the code found for "A"
    // is cleared.
    ascii->GetCharCode(GBuffer("uni0041_uni0042"), code);
    EXPECT_EQ(code.GetLength(), 0);
}

TEST_F(GEncodingBaseTest, ReplacementCharacterCanBeChanged) {
    GEncoding* ascii = GEncoding::GetASCII();
    EXPECT_EQ(GEncoding::GetReplacementChar(), 64);
    GEncoding::SetReplacementChar('?');
    GBuffer out;
    EXPECT_EQ(ascii->ConvertTo(Bytes("\x80"), GEncoding::GetUnicode(), out), 2);
    EXPECT_EQ(ToU16(out), u"?");
    EXPECT_EQ(GWinAnsiEncoding::Get()->FromUnicode(U16(u"\x4E00"), out), 2);
    EXPECT_EQ(ToBytes(out), "?");
    // The character is shared by the encodings, and other tests expect '@'. The checks above are
    // EXPECTs, which don't leave the test, so a failed one can't skip this line.
    GEncoding::SetReplacementChar(64);
}

TEST_F(GEncodingBaseTest, SlotsAddTheNewReferenceBeforeReleasingTheOld) {
    // Keeps the original alive while its slot holds another encoding.
    GRef<GEncoding> heldOriginal(GEncoding::GetASCII());
    GEncoding* original = heldOriginal.Get();
    // Counts are compared with this value because the number of other holders is not known here.
    int32_t originalCount = original->GetRefCount();

    GRef<GASCIIEncoding> heldOther = GMakeRef<GASCIIEncoding>();
    GASCIIEncoding* other = heldOther.Get();
    GEncoding::SetASCII(other);
    EXPECT_EQ(GEncoding::GetASCII(), other);
    // One reference is held by heldOther and one by the slot.
    EXPECT_EQ(other->GetRefCount(), 2);
    EXPECT_EQ(original->GetRefCount(), originalCount - 1);

    // Storing the held encoding again must not free it.
    GEncoding::SetASCII(other);
    EXPECT_EQ(other->GetRefCount(), 2);

    // Putting the original back drops the slot's reference to other and restores the first count.
    GEncoding::SetASCII(original);
    EXPECT_EQ(other->GetRefCount(), 1);
    EXPECT_EQ(original->GetRefCount(), originalCount);
}

// An escape is the stretch from one U+001B to the next, both included; what lies between is
// removed with them. A single U+001B without a partner stays, a second escape stays, and an empty
// pair disappears.
TEST_F(GEncodingBaseTest, StripLanguageEscapeRemovesOnlyTheFirstEscape) {
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"\x1B"
         u"en\x1B"
         u"Hi",
         u"Hi"},
        {u"a\x1B"
         u"b",
         u"a\x1B"
         u"b"},
        {u"\x1B"
         u"en\x1B"
         u"A\x1B"
         u"de\x1B"
         u"B",
         u"A\x1B"
         u"de\x1B"
         u"B"},
        {u"x\x1B\x1By", u"xy"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        GBuffer text = U16(c.in);
        GStripLanguageEscape(text);
        EXPECT_EQ(ToU16(text), c.out);
    }
}

// A font-like encoding whose codes have glyph names but no Unicode values.
class NamedOnlyEncoding : public GSimpleEncoding {
public:
    NamedOnlyEncoding() : GSimpleEncoding("NamedOnly") {
        // Three codes have just a name; the fourth also has a Unicode value, so direct conversion
        // works for it alone.
        DefineCode(0x01, GBuffer("A"));
        DefineCode(0x02, GBuffer("eacute"));
        DefineCode(0x03, GBuffer("Asmall"));
        DefineCode(0x04, GBuffer("x"), uint16_t('x'));
    }
};

TEST_F(GEncodingBaseTest, CustomConversionFallsBackToGlyphNames) {
    GRef<NamedOnlyEncoding> held = GMakeRef<NamedOnlyEncoding>();
    NamedOnlyEncoding* source = held.Get();
    GWinAnsiEncoding* winAnsi = GWinAnsiEncoding::Get();
    GBuffer out;

    // No Unicode values: the direct way replaces, the glyph names find codes.
    EXPECT_EQ(winAnsi->ConvertFrom(Bytes("\x01\x02\x04"), source, out), 1);
    EXPECT_EQ(ToBytes(out), "A\xE9x");

    // A name WinAnsi lacks ends the attempt: the direct result and status stay.
    EXPECT_EQ(winAnsi->ConvertFrom(Bytes("\x01\x03"), source, out), 2);
    EXPECT_EQ(ToBytes(out), "@@");

    // A glyph name isn't enough to be valid; the code needs a Unicode value.
    EXPECT_FALSE(source->IsValid(Bytes("\x01")));
    EXPECT_TRUE(source->IsValid(Bytes("\x04")));
    EXPECT_EQ(winAnsi->ConvertFrom(Bytes(""), source, out), 1);
    EXPECT_EQ(out.GetLength(), 0);
}

TEST_F(GEncodingBaseTest, CustomConversionFromUnicodeUsesUnitGlyphNames) {
    // U+F761 (small A) has no WinAnsi code and no shared name: replaced.
    GBuffer out;
    EXPECT_EQ(GWinAnsiEncoding::Get()->ConvertFrom(U16(u"a\xF761"), GEncoding::GetUnicode(), out), 2);
    EXPECT_EQ(ToBytes(out), "a@");
    // MacExpert knows the small A by its name.
    EXPECT_EQ(GMacExpertEncoding::Get()->ConvertFrom(U16(u"\xF761"), GEncoding::GetUnicode(), out), 1);
    EXPECT_EQ(ToBytes(out), "a");
}

TEST_F(GEncodingBaseTest, DefaultSplitGoesThroughUnicode) {
    GEncoding* sjis = GEncoding::GetShiftJIS();
    ASSERT_NE(sjis, nullptr);
    GArray<GCharCode> codes;
    // 0x82 0xA0 is one two-byte character in Shift JIS, so four bytes give three codes.
    ASSERT_TRUE(sjis->SplitCharCodes(Bytes("a\x82\xA0"
                                           "b"),
                                     codes));
    ASSERT_EQ(codes.GetCount(), 3);
    EXPECT_EQ(CodeBytes(codes[0]), "a");
    EXPECT_EQ(CodeBytes(codes[1]), "\x82\xA0");
    EXPECT_EQ(CodeBytes(codes[2]), "b");

    // A lead byte without its trail byte cannot be split.
    EXPECT_FALSE(sjis->SplitCharCodes(Bytes("a\x82"), codes));
    EXPECT_EQ(codes.GetCount(), 0);
}

TEST_F(GEncodingBaseTest, StandardEncodingsLeaveAndReturnToTheirSlots) {
    GEncoding::ReleaseStandardEncodings();
    EXPECT_EQ(GEncoding::GetASCII(), nullptr);
    EXPECT_EQ(GEncoding::GetUnicode(), nullptr);
    EXPECT_EQ(GEncoding::GetUTF8(), nullptr);
    EXPECT_EQ(GMacRomanEncoding::Get(), nullptr);
    EXPECT_EQ(GMacExpertEncoding::Get(), nullptr);
    EXPECT_EQ(GPDFDocEncoding::Get(), nullptr);
    EXPECT_EQ(GStandardEncoding::Get(), nullptr);
    EXPECT_EQ(GWinAnsiEncoding::Get(), nullptr);
    // Without the UTF-16 encoding the default conversions fail cleanly.
    GRef<GMacRomanEncoding> lone = GMakeRef<GMacRomanEncoding>();
    // Starts with content, so the check below shows that a failing conversion clears its output.
    GBuffer out("x");
    EXPECT_EQ(lone->ToUTF8(Bytes("a"), nullptr, out), 4);
    EXPECT_EQ(out.GetLength(), 0);
    lone = nullptr;

    GEncoding::InstallStandardEncodings();
    // The two arrays run in parallel: the name at an index belongs to the slot at the same index.
    const char* names[] = {"ASCIIEncoding",     "UnicodeEncoding", "UTF-8Encoding",    "MacRomanEncoding",
                           "MacExpertEncoding", "PDFDocEncoding",  "StandardEncoding", "WinAnsiEncoding"};
    const GEncoding* slots[] = {GEncoding::GetASCII(),    GEncoding::GetUnicode(),   GEncoding::GetUTF8(),
                                GMacRomanEncoding::Get(), GMacExpertEncoding::Get(), GPDFDocEncoding::Get(),
                                GStandardEncoding::Get(), GWinAnsiEncoding::Get()};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(slots[i], nullptr) << names[i];
        EXPECT_EQ(ToBytes(slots[i]->GetName()), names[i]);
        // A count of 1 means that the slot is the sole owner of the new encoding.
        EXPECT_EQ(slots[i]->GetRefCount(), 1) << names[i];
    }
    // The glyph-name values reached MacExpert, built after the UTF-16 encoding.
    EXPECT_EQ(GMacExpertEncoding::Get()->IsValid(Bytes("\x61")), true);
}

}  // namespace
