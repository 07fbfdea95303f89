/*
 * Checks simple (one-byte) font resources: their widths, glyph bounds, glyph names and encodings.
 * Most tests build a small font dictionary, get its resource from the object factory and compare
 * the answers with the dictionary, with a font program or with the known advances of the standard
 * fonts. Resources can keep what they have read, so tests that change a dictionary and want it
 * read afresh release the font or the document first. The font file manager and the index of
 * installed fonts are shared beyond a single test, so a change to the manager has to be undone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FontResourceTestSupport.h"
#include "base/core/GCharCode.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GRef.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFGlyph.h"
#include "fonts/objects/GFParsedStreamFactory.h"
#include "pdf/content/GOText.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/fontresources/GOTrueTypeFontResource.h"
#include "pdf/fontresources/GOType1FontResource.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ExceptionTestSupport.h"

namespace {

using namespace fontrestest;

// Fixture with builders for small font dictionaries. Tests add the keys they are about before
// calling Simple, which makes the resource.
class GOSimpleFontResourceTest : public PdfDocumentTest {
protected:
    GOSimpleFontResourceTest() : PdfDocumentTest("vandrel-simplefont") {}

    GAArray Numbers(const std::vector<double>& values) {
        GAArray array(Doc(), kGADirect);
        for (double v : values) array.Append(Number(Doc(), v));
        return array;
    }
    // A Type 1 font without program: the dictionary's widths alone.
    GADict Bare(const std::string& baseFont = "NoSuchFontAnywhere-Qx") {
        // The default name must match neither a standard font nor an installed one; otherwise
        // widths could come from there and not from the dictionary.
        GADict dict(Doc(), kGAIndirect);
        dict.Put(GName("Type"), Name(Doc(), "Font"));
        dict.Put(GName("Subtype"), Name(Doc(), "Type1"));
        dict.Put(GName("BaseFont"), Name(Doc(), baseFont));
        return dict;
    }
    // Attaches a descriptor and returns a handle to it. The descriptor is indirect, so keys that
    // callers put through the handle afterwards are seen through the font dictionary too.
    GADict Descriptor(GADict& dict) {
        GADict descriptor(Doc(), kGAIndirect);
        descriptor.Put(GName("Type"), Name(Doc(), "FontDescriptor"));
        descriptor.Put(GName("Flags"), Number(Doc(), 32));
        dict.Put(GName("FontDescriptor"), descriptor);
        return descriptor;
    }
    // Goes through the factory, as a document would. The static_cast rests on the kind expected
    // just before it.
    GRef<GOSimpleFontResource> Simple(const GADict& dict) {
        GRef<GOFontResource> font = Factory().GetFontResource(dict);
        EXPECT_TRUE(font->GetKindSet().Contains(GOObjectKind::kSimpleFontResource));
        return GRef<GOSimpleFontResource>(static_cast<GOSimpleFontResource*>(font.Get()));
    }
    // Gives an empty string when the encoding has no name for the code.
    static std::string GlyphName(const GOSimpleFontResource& font, uint8_t code) {
        GBuffer name;
        if (!font.GetEncoding()->ByteToGlyphName(code, name)) return "";
        return S(name);
    }
};

TEST_F(GOSimpleFontResourceTest, WidthsFromFirstCharLastCharWidthsAndMissingWidth) {
    struct Case {
        const char* label;
        double first, last;
        std::vector<double> widths;
        double missing;  // <0: no MissingWidth
        std::vector<std::pair<int, double>> expected;
        int firstCode, lastCode;
    };
    std::vector<double> ninetyFive;
    // Code 32 + i gets width 100 + i, so 33 has 101 and 126, the last, has 194.
    for (int i = 0; i < 95; ++i) ninetyFive.push_back(100 + i);
    // A code outside the array takes MissingWidth, or 0 when there is none. In "short array"
    // LastChar is 70 but only two widths are given, so 67 to 70 take 333. A negative entry counts
    // as missing: -250 becomes 444. For FirstChar 300 the code just before the range is 43, which
    // gets 0.
    const std::vector<Case> cases = {
        {"printable",
         32,
         126,
         ninetyFive,
         -1,
         {{0, 0}, {31, 0}, {32, 100}, {126, 194}, {127, 0}, {255, 0}},
         32,
         126},
        {"with MissingWidth", 32, 126, ninetyFive, 250, {{31, 250}, {33, 101}, {127, 250}}, 32, 126},
        {"short array", 65, 70, {500, 510}, 333, {{65, 500}, {66, 510}, {67, 333}, {70, 333}}, 65, 70},
        {"negative width", 65, 66, {-250, 600}, 444, {{65, 444}, {66, 600}}, 65, 66},
        // Codes are one byte: 300 is 44 and 301 is 45.
        {"FirstChar 300", 300, 301, {700, 710}, -1, {{44, 700}, {45, 710}, {300 - 256 - 1, 0}}, 44, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GADict dict = Bare();
        dict.Put(GName("FirstChar"), Number(Doc(), c.first));
        dict.Put(GName("LastChar"), Number(Doc(), c.last));
        dict.Put(GName("Widths"), Numbers(c.widths));
        // A negative value here leaves out the whole descriptor, not just the MissingWidth key.
        if (c.missing >= 0) Descriptor(dict).Put(GName("MissingWidth"), Number(Doc(), c.missing));
        GRef<GOSimpleFontResource> font = Simple(dict);
        for (const auto& [code, width] : c.expected) {
            EXPECT_EQ(font->GetWidth(uint8_t(code)), width) << code;
            // Starts at -1 to show that both values are written; the second has to be 0 for these
            // fonts.
            double widths[2] = {-1, -1};
            font->GetWidths(GCharCode(uint8_t(code)), widths);
            EXPECT_EQ(widths[0], width) << code;
            EXPECT_EQ(widths[1], 0) << code;
        }
        EXPECT_EQ(font->GetFirstChar(), c.firstCode);
        EXPECT_EQ(font->GetLastChar(), c.lastCode);
    }
    // A longer code counts by its low byte.
    GADict dict = Bare();
    dict.Put(GName("FirstChar"), Number(Doc(), 65));
    dict.Put(GName("Widths"), Numbers({321}));
    double widths[2];
    // The low byte of 0x0141 is 0x41, that is 65, the first code, so the width is 321. No LastChar
    // is given and the width is found all the same.
    Simple(dict)->GetWidths(GCharCode(uint32_t(0x0141), 2), widths);
    EXPECT_EQ(widths[0], 321);
    // Widths that is no array, or holds a name: the object layer's error.
    GADict broken = Bare();
    broken.Put(GName("Widths"), Name(Doc(), "x"));
    // Making the resource and reading the width both happen inside the lambda, so the test does
    // not depend on which of the two raises.
    EXPECT_NE(testsupport::CodeOf([&] { Simple(broken)->GetWidth(0); }), 0);
}

TEST_F(GOSimpleFontResourceTest, AFontWithoutWidthsTakesItsProgramsAdvances) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont program(filetest::P(fonttest::kDejaVuSans));
    GADict dict = SimpleFontDict(Doc(), program, 2);
    // With these three keys gone, the font program is the only source of widths left.
    dict.Remove(GName("Widths"));
    dict.Remove(GName("FirstChar"));
    dict.Remove(GName("LastChar"));
    GRef<GOSimpleFontResource> font = Simple(dict);
    const double a = program.GetGlyph(program.GetGlyphIndexFromName(GBuffer("A"), 0)).GetWidth();
    EXPECT_EQ(font->GetWidth('A'), a);
    EXPECT_EQ(font->GetWidthForGlyphName(GBuffer("A")), a);
    // A glyph name without a code gives the missing width.
    EXPECT_EQ(font->GetWidthForGlyphName(GBuffer("uni0416")), font->GetMissingWidth());
    // More than 256 glyphs: never fully encoded. Without program: always.
    EXPECT_FALSE(font->IsFullyEncoded());
    EXPECT_TRUE(Simple(Bare())->IsFullyEncoded());
    EXPECT_EQ(font->GetCodeState('A'), GOFontResource::kGlyphFound);
    EXPECT_FALSE(font->HasMissingCodes(GBuffer("Hello")));
    // True even for an empty text: the answer comes from the lack of a program, not from a look at
    // the codes.
    EXPECT_TRUE(Simple(Bare())->HasMissingCodes(GBuffer("")));
    // A symbolic TrueType font is never fully encoded, even without program.
    EXPECT_EQ(font->GetFontType(), GOFontResource::kTrueType);
    GADict symbolic = Bare();
    symbolic.Put(GName("Subtype"), Name(Doc(), "TrueType"));
    Descriptor(symbolic).Put(GName("Flags"), Number(Doc(), 4));
    EXPECT_FALSE(Simple(symbolic)->IsFullyEncoded());
    symbolic.GetDict(GName("FontDescriptor")).Put(GName("Flags"), Number(Doc(), 32));
    // Flags has just changed from symbolic to nonsymbolic. The font is released first so that the
    // next answer rests on the new value and not on anything kept from the question before.
    Simple(symbolic)->ReleaseFont();
    EXPECT_TRUE(Simple(symbolic)->IsFullyEncoded());
}

// The fourteen standard fonts keep their advances without Widths: from the
// metric-compatible font fontconfig names for them when it is installed,
// else from the built-in metrics. The widths are the standard fonts' own.
TEST_F(GOSimpleFontResourceTest, StandardFontsWithoutWidthsKeepTheirAdvances) {
    struct Row {
        const char* name;
        uint8_t code;
        double width;
    };
    // "Helvetica,Bold" checks that a style after a comma is understood: 722 is the bold A, where
    // the regular one is 667.
    const std::vector<Row> rows = {
        {"Times-Roman", 'A', 722},
        {"Times-Bold", 'a', 500},
        {"Times-Italic", 'A', 611},
        {"Times-BoldItalic", 'A', 667},
        {"Helvetica", 'b', 556},
        {"Helvetica,Bold", 'A', 722},
        {"Helvetica-Oblique", 'c', 500},
        {"Helvetica-BoldOblique", 'b', 611},
        {"Courier", 'i', 600},
        {"Courier-BoldOblique", 'W', 600},
        // Symbol's alpha and ZapfDingbats' a1 under their built-in encodings.
        {"Symbol", 'a', 631},
        {"ZapfDingbats", 0x21, 974},
    };
    GOFontFileManager* files = GOFontFileManager::Get();
    ASSERT_NE(files, nullptr);
    // The pass with installed fonts comes first, on the manager as it stands. The second pushes an
    // empty manager that hides them, so the same widths have to come from the built-in metrics.
    for (bool installed : {true, false}) {
        // Without installed fonts: a manager that knows no file, alone.
        if (!installed) files->PushFileManager(std::make_unique<GFFileManager>(), true);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (installed ? " installed" : " built in"));
            // A new dictionary for each row and pass, so no resource that found a program in the
            // first pass can answer in the second.
            GRef<GOSimpleFontResource> font = Simple(Bare(row.name));
            GFFont program;
            const bool found = font->GetFont(program);
            // Without files no program may be found. With them, one is demanded only when a known
            // font file is present; elsewhere the result is left open, but the width must still be
            // right.
            if (!installed) {
                EXPECT_FALSE(found);
            } else if (filetest::Exists("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1")) {
                EXPECT_TRUE(found);
            }
            EXPECT_EQ(font->GetWidth(row.code), row.width);
            // Without a program the glyph spans its advance and the font's
            // height.
            GRect box;
            font->GetGlyphBounds(row.code, box);
            if (!installed) {
                EXPECT_EQ(box.x0, 0);
                EXPECT_EQ(box.x1, row.width);
                EXPECT_LT(box.y0, 0);
                EXPECT_GT(box.y1, 600);
            }
            // With a program the box is that of the drawn glyph, so only a positive width is asked
            // for here.
            EXPECT_LT(box.x0, box.x1);
            // A text of three glyphs spans their advances (with a program,
            // their drawings within them).
            GOText text(GBuffer("Abc"), font.Get());
            text.SetFontSize(10);
            GRect bounds;
            text.GetTextBounds(bounds, 0);
            // Widths are in thousandths of the font size: at size 10 a width w spans w * 10 /
            // 1000, or w / 100. Three Courier glyphs of 600 span 18.
            const double advances = (font->GetWidth('A') + font->GetWidth('b') + font->GetWidth('c')) / 100;
            EXPECT_GT(advances, 0);
            // Drawn outlines start and end inside or slightly beyond their advances, hence 15
            // percent of room with a program (2.7 for Courier's 18). Without one the bounds are
            // the advances themselves and must agree but for floating-point error.
            if (installed)
                EXPECT_NEAR(bounds.x1 - bounds.x0, advances, 0.15 * advances);
            else
                EXPECT_NEAR(bounds.x1 - bounds.x0, advances, 1e-9);
        }
        // Undoes the push of this pass. The manager is shared, so leaving the empty one in place
        // would hide installed fonts from tests that run later.
        if (!installed) files->PopFileManager();
    }
    // A name that is no standard font keeps no width.
    EXPECT_EQ(Simple(Bare())->GetWidth('A'), 0);
}

// A standard font without Widths takes its advances from the built-in
// metrics without opening its installed program, and they are the
// program's advances code by code.
TEST_F(GOSimpleFontResourceTest, StandardAdvancesNeedNoProgram) {
    // The comparison needs the installed program, so there is nothing to test without it.
    if (!filetest::Exists("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1")) GTEST_SKIP();
    struct Row {
        const char* name;
        const char* encoding;
    };
    // An empty encoding leaves out the Encoding key. "differences" is no PDF encoding name but a
    // marker for the dictionary built below.
    for (const Row& row : std::vector<Row>{{"Helvetica", ""},
                                           {"Times-Roman", "WinAnsiEncoding"},
                                           {"Courier-Bold", "MacRomanEncoding"},
                                           {"Helvetica-BoldOblique", "differences"}}) {
        SCOPED_TRACE(std::string(row.name) + " " + row.encoding);
        GADict dict = Bare(row.name);
        if (std::string(row.encoding) == "differences") {
            GADict encoding(Doc(), kGADirect);
            GAArray differences(Doc(), kGADirect);
            // The names after 65 take consecutive codes: eacute 65, Lslash 66, fi 67 and dotlessi
            // 68.
            differences.Append(Number(Doc(), 65));
            for (const char* name : {"eacute", "Lslash", "fi", "dotlessi"})
                differences.Append(Name(Doc(), name));
            encoding.Put(GName("Differences"), differences);
            dict.Put(GName("Encoding"), encoding);
        } else if (*row.encoding) {
            dict.Put(GName("Encoding"), Name(Doc(), row.encoding));
        }
        GRef<GOSimpleFontResource> font = Simple(dict);
        // Taken after the resource is made and before the widths are read, so the check after the
        // loop measures the width lookups alone.
        const int64_t opened = GFParsedStreamFactory::GetOpenCount();
        std::vector<double> widths;
        for (int code = 0; code < 256; ++code) widths.push_back(font->GetWidth(static_cast<uint8_t>(code)));
        EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), opened);
        // The program's glyphs, reached through the same encoding by name
        // (a code without one takes MissingWidth, as without a program).
        GFFont program;
        // Has to stay below the check of the open count, since asking for the program may open it.
        ASSERT_TRUE(font->GetFont(program));
        int32_t compared = 0;
        for (int code = 0; code < 256; ++code) {
            GFGlyph glyph;
            GBuffer name;
            // Codes without a name or without a loaded glyph have no program advance to compare
            // and are passed over.
            if (!font->GetEncoding()->ByteToGlyphName(static_cast<uint8_t>(code), name) ||
                name.GetLength() == 0 ||
                !font->GetEncoding()->GetGlyphForByte(static_cast<uint8_t>(code), glyph) || !glyph.IsLoaded())
                continue;
            ++compared;
            EXPECT_NEAR(widths[static_cast<size_t>(code)], glyph.GetWidth(), 0.5) << code;
        }
        // Guards against a loop that skipped nearly everything and so passed without comparing.
        EXPECT_GT(compared, 60);
    }
}

// Documents on many threads find their fonts' installed programs in the one
// index of installed fonts while another thread has it read again.
TEST_F(GOSimpleFontResourceTest, ConcurrentDocumentsFindProgramsWhileTheIndexIsRefreshed) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    constexpr int kThreads = 6;
    constexpr int kDocuments = 8;
    // Counts the workers and the one refreshing thread. They all wait for each other, so lookups
    // and refreshes overlap from the start; with a count larger than the number of threads none
    // would ever get past the latch.
    std::latch start(kThreads + 1);
    std::atomic<int> failures{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int d = 0; d < kDocuments; ++d) {
                // Each round has its own document, which leaves the factory and the installed-font
                // index as what the threads share.
                GODocument own;
                GADoc& doc = own.GetGADoc();
                GADict dict(doc, kGAIndirect);
                dict.Put(GName("Type"), Name(doc, "Font"));
                // The sum alternates between the two fonts, both from one document to the next and
                // between neighbouring threads, so different names are looked up at the same time.
                dict.Put(GName("Subtype"), Name(doc, (t + d) % 2 ? "TrueType" : "Type1"));
                dict.Put(GName("BaseFont"), Name(doc, (t + d) % 2 ? "DejaVuSans" : "Helvetica"));
                const GRef<GOFontResource> font = GOObjectFactory::GetInstance()->GetFontResource(dict);
                GFFont program;
                if (!font || !font->GetFont(program) || program.GetGlyphCount() == 0) ++failures;
                double widths[2] = {0, 0};
                if (font) font->GetWidths(GCharCode(static_cast<uint8_t>('A')), widths);
                // Written as a negated comparison so that a NaN width counts as a failure too.
                if (!(widths[0] > 0)) ++failures;
            }
            // Raised once per worker, after its last document. The refreshing thread runs until
            // the count reaches kThreads.
            ++done;
        });
    }
    threads.emplace_back([&] {
        start.arrive_and_wait();
        while (done.load() < kThreads) GFFileManager::RefreshInstalledFonts();
    });
    // The threads use the latch and counters by reference, so all have to end before the failures
    // are read and these locals go away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(GOSimpleFontResourceTest, GlyphBoundsFallBackToTheFontBoxAcrossTheWidth) {
    GADict dict = Bare();
    GADict descriptor = Descriptor(dict);
    descriptor.Put(GName("FontBBox"), Numbers({-100, -200, 900, 800}));
    // A negative MissingWidth is used as it stands, unlike a negative entry in Widths, which is
    // replaced.
    descriptor.Put(GName("MissingWidth"), Number(Doc(), -500));
    dict.Put(GName("FirstChar"), Number(Doc(), 65));
    dict.Put(GName("LastChar"), Number(Doc(), 65));
    dict.Put(GName("Widths"), Numbers({500}));
    GRef<GOSimpleFontResource> font = Simple(dict);
    GRect box;
    font->GetGlyphBounds('A', box);
    // Height comes from FontBBox, -200 to 800, and the horizontal extent from the width: 0 to 500,
    // not the box's own -100 to 900.
    EXPECT_EQ(box, (GRect{0, -200, 500, 800}));
    font->GetGlyphBounds('B', box);
    // 'B' lies outside the one-code range and takes the width -500. The box then runs from -500 to
    // 0, with x0 still the smaller side.
    EXPECT_EQ(box, (GRect{-500, -200, 0, 800}));
    double width = 0;
    font->GetWidthAndBounds('A', width, box);
    EXPECT_EQ(width, 500);
}

TEST_F(GOSimpleFontResourceTest, EncodingsReadFromTheDictionary) {
    struct Case {
        const char* label;
        std::function<void(GADict&)> encoding;
        std::vector<std::pair<int, const char*>> names;
    };
    // In "differences", 32 starts a run that gives 32 and 33 their names, and 65 starts another
    // for 65 and 66. Code 67 is not listed, so its "C" comes from the base encoding.
    const std::vector<Case> cases = {
        {"named base",
         [&](GADict& d) { d.Put(GName("Encoding"), Name(Doc(), "WinAnsiEncoding")); },
         {{65, "A"}, {128, "Euro"}, {32, "space"}}},
        {"differences",
         [&](GADict& d) {
             GADict e(Doc(), kGADirect);
             e.Put(GName("BaseEncoding"), Name(Doc(), "WinAnsiEncoding"));
             GAArray list(Doc(), kGADirect);
             // A leading slash marks an item as a name; the others are parsed as numbers.
             for (const char* item : {"32", "/space", "/exclam", "65", "/A", "/B"}) {
                 if (item[0] == '/')
                     list.Append(Name(Doc(), item + 1));
                 else
                     list.Append(Number(Doc(), std::stod(item)));
             }
             e.Put(GName("Differences"), list);
             d.Put(GName("Encoding"), e);
         },
         {{32, "space"}, {33, "exclam"}, {65, "A"}, {66, "B"}, {67, "C"}}},
        // A name before any number goes to code 255, then 0.
        {"leading name",
         [&](GADict& d) {
             GADict e(Doc(), kGADirect);
             GAArray list(Doc(), kGADirect);
             list.Append(Name(Doc(), "bullet"));
             list.Append(Name(Doc(), "dagger"));
             list.Append(Number(Doc(), 1));
             list.Append(Name(Doc(), "a"));
             e.Put(GName("Differences"), list);
             d.Put(GName("Encoding"), e);
         },
         {{255, "bullet"}, {0, "dagger"}, {1, "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GADict dict = Bare("Helvetica");
        // The encoding has to be in the dictionary before the resource is made from it.
        c.encoding(dict);
        GRef<GOSimpleFontResource> font = Simple(dict);
        for (const auto& [code, name] : c.names) EXPECT_EQ(GlyphName(*font, uint8_t(code)), name) << code;
    }
    // A Differences element of another type: the object layer's error.
    GADict broken = Bare("Helvetica");
    GADict e(Doc(), kGADirect);
    GAArray list(Doc(), kGADirect);
    list.Append(Number(Doc(), 1));
    // A string, where the list may hold only numbers and names.
    list.Append(GAString(Doc(), GBuffer("x"), kGADirect));
    e.Put(GName("Differences"), list);
    broken.Put(GName("Encoding"), e);
    EXPECT_NE(testsupport::CodeOf([&] { Simple(broken)->GetEncoding(); }), 0);
}

TEST_F(GOSimpleFontResourceTest, TextEncodingsOfOtherKindsAreRefused) {
    GRef<GOSimpleFontResource> font = Simple(Bare("Helvetica"));
    GFEncodingComposite composite;
    // A composite encoding does not fit a font with one-byte codes. It is refused with the same
    // general error as a null pointer.
    EXPECT_EQ(testsupport::CodeOf([&] { font->SetTextEncoding(&composite, false); }),
              GExceptionCode::kGeneral);
    EXPECT_EQ(testsupport::CodeOf([&] { font->SetTextEncoding(nullptr, false); }), GExceptionCode::kGeneral);
    // The font's own encoding without force changes nothing.
    const std::string before = Describe(font->GetFontDict());
    // Held by a reference of its own, so the encoding stays alive while it is handed back to the
    // font that it came from.
    GRef<GFEncodingSimple> own = font->GetEncoding();
    font->SetTextEncoding(own.Get(), false);
    EXPECT_EQ(Describe(font->GetFontDict()), before);
}

TEST_F(GOSimpleFontResourceTest, ReencodingRewritesWidthsEncodingAndToUnicode) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont program(filetest::P(fonttest::kDejaVuSans));
    GADict dict = SimpleFontDict(Doc(), program, 2);
    GRef<GOSimpleFontResource> font = Simple(dict);
    EXPECT_EQ(GlyphName(*font, 'A'), "A");
    GRef<GFEncodingSimple> encoding(new GFEncodingSimple);
    encoding->SetBaseEncodingName(GBuffer("WinAnsiEncoding"));
    // 'A' and 'B' get new names over the WinAnsi base; the checks below follow 'B', whose name is
    // also looked up directly in the program.
    encoding->SetDifference('A', GBuffer("Zhe-cy"));
    encoding->SetDifference('B', GBuffer("uni0416"));
    font->SetEncoding(encoding.Get());
    // The dictionary now says so: a new resource over it reads the same.
    EXPECT_TRUE(dict.Has(GName("Widths")));
    // Differences cannot be expressed by an encoding name alone, so the entry has to be a
    // dictionary.
    EXPECT_EQ(dict.Get(GName("Encoding")).GetType(), kGADictType);
    // Makes the factory forget this document's resources. Otherwise the next call could return the
    // same object, and the dictionary would not be put to the test.
    Factory().ReleaseDocument(Doc());
    GRef<GOSimpleFontResource> reread = Simple(dict);
    EXPECT_EQ(GlyphName(*reread, 'B'), "uni0416");
    const double zhe = program.GetGlyph(program.GetGlyphIndexFromName(GBuffer("uni0416"), 0)).GetWidth();
    // A width rounded to a whole number is off by at most 0.5, which the tolerance of 0.51 just
    // covers. The reread font and the one that was changed must both agree with the program.
    EXPECT_NEAR(reread->GetWidth('B'), zhe, 0.51);
    EXPECT_NEAR(font->GetWidth('B'), zhe, 0.51);
    // A null encoding does nothing.
    const std::string before = Describe(dict);
    // The dictionary is compared as text before and after, so a change to any part that Describe
    // prints would show.
    font->SetEncoding(nullptr);
    EXPECT_EQ(Describe(dict), before);
}

TEST_F(GOSimpleFontResourceTest, GlyphNamesOfCodesOnceEach) {
    GRef<GOSimpleFontResource> font = Simple(Bare("Helvetica"));
    GArray<GBuffer> names;
    // Four codes give three names: the second 'a' is dropped, and the names keep the order in
    // which their codes first appear.
    font->GetGlyphNames(GBuffer("abca"), names);
    ASSERT_EQ(names.GetCount(), 3);
    EXPECT_EQ(S(names[0]), "a");
    EXPECT_EQ(S(names[2]), "c");
}

}  // namespace
