/*
 * Tests how text travels between Unicode and the codes of simple and composite PDF fonts. The
 * usual path is a font dictionary made for a given text, a resource built from that dictionary,
 * the text's codes in the resource's encoding, and a GOText that shows those codes and is read
 * back, extended or moved to another font. The fixture supplies the document that owns the
 * dictionaries, and the helpers for each step of the path. One test also compares the result with
 * what pdftotext reads from a saved page, and the last one leaves encodings aside to check cap
 * height and spacing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FontResourceTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/objects/GFFont.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOText.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/fontresources/GOTrueTypeFontResource.h"
#include "pdf/fontresources/GOType0FontResource.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOTraversalContext.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocumentTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

namespace B = GOFontDictBuilder;

const std::string kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const std::string kCondensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";

// 漢字 かな
const char* const kKanji = "\xE6\xBC\xA2\xE5\xAD\x97 \xE3\x81\x8B\xE3\x81\xAA";

using fontrestest::Hex;

// The resource of a dictionary made for text.
GRef<GOFontResource> Resource(const GADict& dict) {
    // An invalid dictionary and a subtype other than these two both give a null reference, so
    // callers assert the result before they use it.
    if (!dict.IsValid()) return GRef<GOFontResource>();
    GBuffer subtype;
    dict.GetName(GName("Subtype")).GetBytes(subtype);
    if (subtype == GBuffer("Type0")) return GRef<GOFontResource>(new GOType0FontResource(dict));
    if (subtype == GBuffer("TrueType")) return GRef<GOFontResource>(new GOTrueTypeFontResource(dict));
    return GRef<GOFontResource>();
}

// Dictionaries made here belong to the fixture's document, and the resources built on them are
// used while it is still open.
class GOTextEncodingTest : public PdfDocumentTest {
protected:
    GOTextEncodingTest() : PdfDocumentTest("vandrel-textencoding") {}

    // A font dictionary made for text (embedded), simple or composite.
    GADict FontDict(const std::string& path, bool composite, const char* text) {
        // The font is made for the characters of this text, so a test that wants to write other
        // characters later must include them here. The text is given as UTF-8.
        const GFFont font(GPathName(path.c_str()));
        return B::CreateFontDictForFont(font, Doc(), composite, B::kEmbedProgram,
                                        GString(text, GEncoding::GetUTF8(), false), GString(), true, 0);
    }

    // The text's codes in the font's encoding.
    static GBuffer Codes(GOFontResource& font, const char* text) {
        GBuffer codes;
        const GRef<GFEncoding> encoding = font.GetTextEncoding();
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. If a
        // character has no code the test fails here, but still goes on with whatever was
        // converted.
        EXPECT_EQ(GString(text, GEncoding::GetUTF8(), false).ConvertTo(codes, encoding.Get()),
                  GEncoding::kConverted);
        return codes;
    }

    // The descendant's collection rewritten.
    void SetCollection(GADict& type0, const char* registry, const char* ordering) {
        // Works on a composite dictionary only, as the collection sits in its first descendant
        // font. The whole CIDSystemInfo entry is replaced, and the change is visible to a resource
        // already built on the dictionary.
        GADict descendant = type0.GetArray(GName("DescendantFonts")).GetDict(0);
        GADict info(Doc(), kGADirect);
        info.Put(GName("Registry"), GAString(Doc(), GBuffer(registry), kGADirect));
        info.Put(GName("Ordering"), GAString(Doc(), GBuffer(ordering), kGADirect));
        info.Put(GName("Supplement"), GANumber(Doc(), kGADirect, 2));
        descendant.Put(GName("CIDSystemInfo"), info);
    }

    // Gives registry and ordering joined by a hyphen, such as "Adobe-Japan1". The supplement is
    // left out, so a change to it alone would not be noticed.
    static std::string CollectionOf(const GADict& type0) {
        GADict info = type0.GetArray(GName("DescendantFonts")).GetDict(0).GetDict(GName("CIDSystemInfo"));
        const GBuffer registry = info.GetString(GName("Registry")).GetBytes();
        const GBuffer ordering = info.GetString(GName("Ordering")).GetBytes();
        return std::string(registry.GetData(), size_t(registry.GetLength())) + "-" +
               std::string(ordering.GetData(), size_t(ordering.GetLength()));
    }
};

// What our texts read as Unicode, whole and glyph by glyph, beside what
// pdftotext reads from a page that shows the same codes in the same fonts.
TEST_F(GOTextEncodingTest, UnicodeTextAsPdftotextReadsIt) {
    FONTTEST_REQUIRE_FONT(kDroid);
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    // Without the tool there is nothing to compare with, so the test ends before it builds
    // anything.
    if (!tooltest::RequireTool("pdftotext")) return;
    struct Case {
        std::string path;
        bool composite;
        const char* text;
    };
    // One simple and one composite font, so that one-byte and two-byte codes both reach the page.
    const std::vector<Case> cases = {{fonttest::kDejaVuSans, false, "Hello, world"}, {kDroid, true, kKanji}};
    document->InsertNewPage(0, GRect{0, 0, 612, 792});
    GADict pageDict = document->GetPage(0)->GetDict();
    GADict resources(Doc(), kGADirect), fonts(Doc(), kGADirect);
    std::string content;
    std::vector<std::string> ours;
    // GOText is handed a plain pointer to its font. These references keep the resources alive
    // beyond their loop pass, until the document has been saved and read.
    std::vector<GRef<GOFontResource>> kept;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        const GADict dict = FontDict(c.path, c.composite, c.text);
        ASSERT_TRUE(dict.IsValid());
        const GRef<GOFontResource> font(Resource(dict));
        ASSERT_TRUE(font);
        kept.push_back(font);
        const GBuffer codes = Codes(*font, c.text);
        GOText text(codes, font.Get());
        GString unicode;
        ASSERT_TRUE(text.GetUnicodeText(unicode));
        ours.push_back(fontrestest::U(unicode));
        // Glyph by glyph the same text.
        std::string glyphs;
        for (int32_t g = 0; g < text.GetGlyphCount(); ++g) {
            GString one;
            ASSERT_TRUE(text.GetGlyphText(g, one)) << g;
            glyphs += fontrestest::U(one);
        }
        EXPECT_EQ(glyphs, ours.back());
        // One past the last glyph: the call fails and also empties the output it was given.
        GString past("unchanged");
        EXPECT_FALSE(text.GetGlyphText(text.GetGlyphCount(), past));
        EXPECT_TRUE(past.IsEmpty());

        const std::string name = "F" + std::to_string(i);
        fonts.Put(GName(name.c_str()), dict);
        // Each case gets its own line on the page, at height 700 and then 640, so that pdftotext
        // reports them as separate lines in the order of the cases. Writing the codes as a
        // hexadecimal string avoids any escaping of bytes such as parentheses.
        content += "BT /" + name + " 20 Tf 72 " + std::to_string(700 - 60 * int(i)) + " Td <" + Hex(codes) +
                   "> Tj ET\n";
    }
    resources.Put(GName("Font"), fonts);
    pageDict.Put(GName("Resources"), resources);
    pageDict.Put(GName("Contents"), GAStream(Doc(), GADict(Doc(), kGADirect), GBuffer(content.c_str()),
                                             GArray<GAFilter>(), false));
    const std::string saved = folder.Native("unicode.pdf");
    document->Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
    std::string out;
    // The final hyphen sends the text to standard output, where RunTool collects it. The layout
    // option can indent lines to match their place on the page, which is why the loop below trims
    // them.
    ASSERT_TRUE(tooltest::RunTool("pdftotext -layout -enc UTF-8 '" + saved + "' - 2>/dev/null", out));
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < out.size()) {
        size_t end = out.find('\n', from);
        // A last line without a newline is still taken, and setting from to one past the end then
        // finishes the loop.
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(from, end - from);
        from = end + 1;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
        // Leading blanks come from the layout, and pdftotext ends a page with a form feed. A line
        // that holds nothing else is dropped, which leaves just the shown texts to compare.
        const size_t first = line.find_first_not_of(" \f");
        if (first != std::string::npos) lines.push_back(line.substr(first));
    }
    EXPECT_EQ(lines, ours) << out;
}

// Codes that have no Unicode value: the text, a glyph of it, and the font
// change away from it all say so and leave their output as it was.
TEST_F(GOTextEncodingTest, CodesWithoutUnicode) {
    FONTTEST_REQUIRE_FONT(kDroid);
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GRef<GOFontResource> type0(Resource(FontDict(kDroid, true, kKanji)));
    const GRef<GOFontResource> simple(Resource(FontDict(fonttest::kDejaVuSans, false, "Hello")));
    ASSERT_TRUE(type0 && simple);
    // A CID that the ToUnicode map does not know, in an Adobe-Identity font.
    const GBuffer unknown("\xFF\xF0", 2);
    // One known code followed by the unknown one. Both take two bytes, hence the two glyphs, and
    // the good glyph must stay readable although the text as a whole is not.
    GOText text(Codes(*type0, "\xE6\xBC\xA2") + unknown, type0.Get());
    ASSERT_EQ(text.GetGlyphCount(), 2);
    GString kept("kept");
    EXPECT_FALSE(text.GetUnicodeText(kept));
    EXPECT_EQ(kept, GString("kept"));
    GString glyph;
    EXPECT_TRUE(text.GetGlyphText(0, glyph));
    EXPECT_EQ(fontrestest::U(glyph), "\xE6\xBC\xA2");
    // Unlike GetUnicodeText, which leaves its output alone on failure, GetGlyphText empties it.
    glyph = GString("x");
    EXPECT_FALSE(text.GetGlyphText(1, glyph));
    EXPECT_TRUE(glyph.IsEmpty());
    // An unmapped code is not what makes CIDs meaningless; for that the font must claim a
    // collection that its map contradicts.
    EXPECT_FALSE(text.HasMeaninglessCIDs());
}

// Text appended to a run is written in the font's own encoding: one byte
// a code in a simple font, two in a composite one.
TEST_F(GOTextEncodingTest, AppendTextWritesInTheFontsEncoding) {
    FONTTEST_REQUIRE_FONT(kDroid);
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GRef<GOFontResource> type0(Resource(FontDict(kDroid, true, kKanji)));
    const GRef<GOFontResource> simple(Resource(FontDict(fonttest::kDejaVuSans, false, "Hello world")));
    ASSERT_TRUE(type0 && simple);
    auto utf8 = [](const char* text) { return GString(text, GEncoding::GetUTF8(), false); };

    GOText text(Codes(*simple, "He"), simple.Get());
    // With an adjustment of 0 the new codes join the last string, so the run still holds one
    // string and its codes equal those of "Hello" written at once.
    EXPECT_TRUE(text.AppendText(utf8("llo"), 0));
    ASSERT_EQ(text.GetStringCount(), 1);
    GBuffer codes;
    text.GetStringCopy(0, codes);
    EXPECT_EQ(codes, Codes(*simple, "Hello"));
    // An adjustment other than 0 has to stand between two strings, so this text starts a second
    // one. Index 1 is the adjustment before that string and index 2 the one after it, which stays
    // 0. The glyphs add up to 5 + 6 = 11.
    EXPECT_TRUE(text.AppendText(utf8(" world"), -200));
    ASSERT_EQ(text.GetStringCount(), 2);
    EXPECT_EQ(text.GetAdjustment(1), -200);
    EXPECT_EQ(text.GetAdjustment(2), 0);
    EXPECT_EQ(text.GetGlyphCount(), 11);
    GString unicode;
    ASSERT_TRUE(text.GetUnicodeText(unicode));
    EXPECT_EQ(fontrestest::U(unicode), "Hello world");
    // What a one-byte encoding cannot write is not appended.
    EXPECT_FALSE(text.AppendText(utf8(kKanji), 0));
    EXPECT_EQ(text.GetGlyphCount(), 11);

    GOText kanji(Codes(*type0, "\xE6\xBC\xA2"), type0.Get());
    EXPECT_TRUE(kanji.AppendText(utf8("\xE5\xAD\x97"), 0));
    // The appended character must come out as the same two bytes that converting both characters
    // together gives.
    kanji.GetCodes(codes);
    EXPECT_EQ(codes, Codes(*type0, "\xE6\xBC\xA2\xE5\xAD\x97"));
    EXPECT_EQ(kanji.GetGlyphCount(), 2);
}

// Font changes through the encodings: codes rewritten between simple and
// composite fonts, each failure with its status and the text as it was.
TEST_F(GOTextEncodingTest, ChangeFontBetweenEncodings) {
    FONTTEST_REQUIRE_FONT(kDroid);
    FONTTEST_REQUIRE_FONT(kCondensed);
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GRef<GOFontResource> kanji(Resource(FontDict(kDroid, true, kKanji)));
    // Another composite font of the same program, made for other text.
    const GRef<GOFontResource> other(Resource(
        FontDict(kDroid, true, "\xE6\x97\xA5\xE6\x9C\xAC \xE3\x81\x8B\xE3\x81\xAA\xE6\xBC\xA2\xE5\xAD\x97")));
    // The space is included because the longer rows below have spaces between their letters.
    const GRef<GOFontResource> latin(Resource(FontDict(fonttest::kDejaVuSans, false, "AB ")));
    ASSERT_TRUE(kanji);
    ASSERT_TRUE(other);
    ASSERT_TRUE(latin);
    // The same letters in a narrower program.
    const GRef<GOFontResource> narrow(Resource(FontDict(kCondensed, false, "AB ")));
    ASSERT_TRUE(narrow);
    // A row changes codes from one font to another. Status 0 means a plain success, 2 that the old
    // codes have no Unicode value, 3 that the new font cannot write the text, and 4 that the
    // text's width changed. Only with status 4 does revert matter: if set, the change is undone
    // and the call returns false; otherwise the new font stays and the call returns true.
    struct Row {
        const char* name;
        GOFontResource* from;
        GBuffer codes;
        GOFontResource* to;
        bool revert;
        bool result;
        int32_t status;
    };
    const GBuffer unknown("\xFF\xF0", 2);
    // The third row would fail for two reasons, as its codes are unreadable and the Latin font has
    // no kanji either. It expects 2, so the reading failure is the one reported. The last row
    // shows that a single glyph in the narrower font still counts as a plain success, even with
    // revert set.
    const std::vector<Row> rows = {
        {"composite to composite", kanji.Get(), Codes(*kanji, kKanji), other.Get(), true, true, 0},
        {"kanji into a Latin font", kanji.Get(), Codes(*kanji, kKanji), latin.Get(), false, false, 3},
        {"codes without Unicode", kanji.Get(), Codes(*kanji, "\xE6\xBC\xA2") + unknown, latin.Get(), false,
         false, 2},
        // The composite font was made for its kanji alone.
        {"Latin into the kanji font", latin.Get(), Codes(*latin, "AB"), kanji.Get(), false, false, 3},
        {"narrower program, reverted", latin.Get(), Codes(*latin, "AB AB AB AB"), narrow.Get(), true, false,
         4},
        {"narrower program, kept", latin.Get(), Codes(*latin, "AB AB AB AB"), narrow.Get(), false, true, 4},
        {"one glyph of a narrower program", latin.Get(), Codes(*latin, "A"), narrow.Get(), true, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GOText text(row.codes, row.from);
        text.SetFontSize(20);
        GString before;
        const bool readable = text.GetUnicodeText(before);
        // Set to a value that no row expects, so a call that forgot to report its status would
        // fail the check.
        int32_t status = -1;
        EXPECT_EQ(text.ChangeFont(row.to, false, row.revert, status), row.result);
        EXPECT_EQ(status, row.status);
        GBuffer codes;
        text.GetCodes(codes);
        // A refused change must leave both the font and the exact codes in place. This branch also
        // comes before the check of readable, because the row with unknown codes has no Unicode
        // text to compare.
        if (!row.result) {
            EXPECT_EQ(text.GetFont(), row.from);
            EXPECT_EQ(codes, row.codes);
            continue;
        }
        EXPECT_EQ(text.GetFont(), row.to);
        ASSERT_TRUE(readable);
        GString after;
        ASSERT_TRUE(text.GetUnicodeText(after));
        // Compared as Unicode and not as codes, since the same character may have a different code
        // in the new font.
        EXPECT_EQ(fontrestest::U(after), fontrestest::U(before));
        EXPECT_FALSE(row.to->HasMissingCodes(codes));
    }
}

// The collection a composite font claims against what its ToUnicode map
// says, and the unembedding that renames the collection when the walked
// text would read differently without the map.
TEST_F(GOTextEncodingTest, MeaninglessCIDsAndUnembedding) {
    FONTTEST_REQUIRE_FONT(kDroid);
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    // Ways to alter the dictionary before the resource is built. CIDs count as meaningless only
    // when three things meet: an Identity encoding, a claimed collection such as Adobe-Japan1, and
    // a ToUnicode map that reads the CIDs differently. Each of the other rows lacks at least one
    // of these.
    enum Change { kAsMade, kJapan1, kJapan1WithoutMap, kSimple, kNamedCMap };
    struct Row {
        const char* name;
        Change change;
        bool meaningless;
    };
    const std::vector<Row> rows = {
        {"Adobe-Identity as made", kAsMade, false},
        {"claims Adobe-Japan1", kJapan1, true},
        {"Adobe-Japan1 without ToUnicode", kJapan1WithoutMap, false},
        {"simple font", kSimple, false},
        {"not an Identity CMap", kNamedCMap, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GADict dict = row.change == kSimple ? FontDict(fonttest::kDejaVuSans, false, "AB")
                                            : FontDict(kDroid, true, kKanji);
        ASSERT_TRUE(dict.IsValid());
        // This also covers the named CMap row, so there only the encoding differs from the row
        // that is expected to be meaningless.
        if (row.change != kSimple && row.change != kAsMade) SetCollection(dict, "Adobe", "Japan1");
        if (row.change == kJapan1WithoutMap) dict.Remove(GName("ToUnicode"));
        if (row.change == kNamedCMap)
            dict.Put(GName("Encoding"), GAName(Doc(), GBuffer("UniJIS-UCS2-H"), kGADirect));
        const GRef<GOFontResource> font(Resource(dict));
        ASSERT_TRUE(font);
        // The length is given because the bytes contain zeros, which would end a C string at once.
        // They are two CIDs, 5 and 9, the same for all composite rows.
        const GBuffer codes = row.change == kSimple ? Codes(*font, "AB") : GBuffer("\x00\x05\x00\x09", 4);
        GOText text(codes, font.Get());
        EXPECT_EQ(text.HasMeaninglessCIDs(), row.meaningless);
        // A clip made from the text must give the same answer as the text itself.
        GOClipText clip(text);
        EXPECT_EQ(clip.HasMeaninglessCIDs(), row.meaningless);
        // Only these two rows have both an Identity encoding and a ToUnicode map, which the
        // unembedding below relies on.
        if (row.change != kJapan1 && row.change != kAsMade) continue;

        // Unembedding outside a walk keeps the collection; under the text
        // it becomes Adobe-Identity, and so does the encoding read again.
        auto* type0 = static_cast<GOType0FontResource*>(font.Get());
        const std::string made = CollectionOf(dict);
        type0->Unembed();
        EXPECT_EQ(CollectionOf(dict), made);
        for (GOContentObject* current :
             {static_cast<GOContentObject*>(&text), static_cast<GOContentObject*>(&clip)}) {
            // Each pass puts the collection back, since the one before has renamed it. Without
            // this the Japan1 row would reach its clip pass as Adobe-Identity already, and the
            // check would pass without any renaming.
            SetCollection(dict, "Adobe", row.change == kJapan1 ? "Japan1" : "Identity");
            type0->ReleaseFont();
            // The scope object keeps the text or clip current until the end of the loop body, so
            // Unembed must be called while it lives. An unnamed temporary would end the walk at
            // once.
            GOTraversalScope walking(GOTraversalContext::PushObject(current, 0));
            type0->Unembed();
            EXPECT_EQ(CollectionOf(dict), "Adobe-Identity");
            EXPECT_TRUE(type0->GetCompositeEncoding().IsAdobeIdentity());
            // With the collection renamed, the claim no longer contradicts the map, and the map
            // itself must survive.
            EXPECT_FALSE(text.HasMeaninglessCIDs());
            EXPECT_TRUE(dict.Has(GName("ToUnicode")));
        }
    }
}

}  // namespace

namespace {

// The height of DejaVu Sans's "M" (1493 of 2048 units per em) under size,
// start matrix and the text's own matrix (which the rotated vertical runs
// across, so that its vertical scale leaves it);
// spacing relative to the font size, and what size 0 does to it.
TEST_F(GOTextEncodingTest, CapHeightAndRelativeSpacing) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GRef<GOFontResource> font(Resource(FontDict(fonttest::kDejaVuSans, false, "M")));
    ASSERT_TRUE(font);
    // About 0.729, the height at font size 1.
    const double m = 1493.0 / 2048.0;
    struct Row {
        const char* name;
        double size;
        GMatrix start, outer;
        double height;
    };
    // The height is the length of the upright unit vector after both matrices, times size and m.
    // The sheared start sends (0, 1) to (3, 4), of length 5, so size 10 gives 50 * m. The rotated
    // start sends it to (-1, 0), which a vertical scale of 0.5 does not shorten, so 12 * m
    // remains. Translation has no effect.
    const std::vector<Row> rows = {
        {"plain", 10, GMatrix(), GMatrix(), 10 * m},
        {"start stretched upward", 10, GMatrix{2, 0, 0, 3, 5, 5}, GMatrix(), 30 * m},
        {"rotated start, scaled text", 12, GMatrix{0, 1, -1, 0, 0, 0}, GMatrix{1, 0, 0, 0.5, 0, 0}, 12 * m},
        {"sheared start", 10, GMatrix{1, 0, 3, 4, 0, 0}, GMatrix(), 50 * m},
        {"size 0", 0, GMatrix(), GMatrix(), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GOText text;
        text.SetFont(font.Get());
        text.SetFontSize(row.size);
        text.AddString(Codes(*font, "M"), row.start);
        text.SetMatrix(row.outer);
        EXPECT_NEAR(text.GetCapHeightInOuterSpace(), row.height, 1e-3);

        // The absolute spacing goes first so that the relative one has something to replace. At
        // size 10 the values become 0.1 * 10 = 1 and 0.25 * 10 = 2.5. At size 0 the relative
        // setters change nothing, so 1.5 and 0 remain.
        text.SetCharSpacing(1.5);
        text.SetRelativeWordSpacing(0.25);
        text.SetRelativeCharSpacing(0.1);
        if (row.size == 0) {
            EXPECT_EQ(text.GetCharSpacing(), 1.5);
            EXPECT_EQ(text.GetWordSpacing(), 0);
            EXPECT_EQ(text.GetRelativeCharSpacing(), 0);
            // The inverse of size 0 is defined as 0, so no division by zero reaches the caller.
            EXPECT_EQ(text.GetInverseFontSize(), 0);
            continue;
        }
        EXPECT_DOUBLE_EQ(text.GetCharSpacing(), 0.1 * row.size);
        EXPECT_DOUBLE_EQ(text.GetWordSpacing(), 0.25 * row.size);
        EXPECT_DOUBLE_EQ(text.GetRelativeWordSpacing(), 0.25);
        EXPECT_DOUBLE_EQ(text.GetInverseFontSize(), 1 / row.size);
    }
    // A text without font or strings has height 0 instead of failing.
    EXPECT_EQ(GOText().GetCapHeightInOuterSpace(), 0);
}

}  // namespace
