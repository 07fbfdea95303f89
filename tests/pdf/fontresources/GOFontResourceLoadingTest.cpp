/*
 * Checks how loaded font programs are kept, shared and dropped. A resource loads its program when
 * first asked, and once fifty are loaded the next load releases the one unused for longest.
 * Resources over one font file stream share a single parsed program, and clones share their
 * source's, even in another document. The tests build several TrueType dictionaries around one
 * DejaVuSans stream. The order of calls matters in the first test, since each load or touch
 * changes which font goes next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FontResourceTestSupport.h"
#include "base/core/GRef.h"
#include "fonts/objects/GFFont.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOTrueTypeFontResource.h"
#include "pdf/fontresources/GOType1FontResource.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ExceptionTestSupport.h"

namespace {

using namespace fontrestest;

// A TrueType font that counts the releases of its data.
class CountingTrueType : public GOTrueTypeFontResource {
public:
    using GOTrueTypeFontResource::GOTrueTypeFontResource;
    // The loading of other fonts ends up here too, which is how the test sees a font being pushed
    // out. The base call must stay, or the program would be counted as released but still be held.
    void ReleaseFont() override {
        ++released;
        GOTrueTypeFontResource::ReleaseFont();
    }
    int released = 0;
};

class GOFontResourceLoadingTest : public PdfDocumentTest {
protected:
    GOFontResourceLoadingTest() : PdfDocumentTest("vandrel-fontload") {}

    // A new TrueType dictionary of DejaVuSans whose descriptor holds
    // program.
    GADict OverProgram(const GAStream& program, const GADict&) {
        // Dictionary and descriptor are new on each call, so resources made from them have only
        // the font file stream in common.
        GADict dict(Doc(), kGAIndirect);
        GADict descriptor(Doc(), kGAIndirect);
        descriptor.Put(GName("Type"), Name(Doc(), "FontDescriptor"));
        descriptor.Put(GName("FontName"), Name(Doc(), "DejaVuSans"));
        descriptor.Put(GName("Flags"), Number(Doc(), 32));
        descriptor.Put(GName("FontFile2"), program);
        dict.Put(GName("Type"), Name(Doc(), "Font"));
        dict.Put(GName("Subtype"), Name(Doc(), "TrueType"));
        dict.Put(GName("BaseFont"), Name(Doc(), "DejaVuSans"));
        dict.Put(GName("Encoding"), Name(Doc(), "WinAnsiEncoding"));
        dict.Put(GName("FontDescriptor"), descriptor);
        return dict;
    }
};

TEST_F(GOFontResourceLoadingTest, FiftyFontsKeepTheirProgramsAndTheOldestGoes) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GADict first = SimpleFontDict(Doc(), GFFont(filetest::P(fonttest::kDejaVuSans)), 2);
    // The first dictionary serves to get the font file embedded; its stream is then put into all
    // the others.
    const GAStream program = first.GetDict(GName("FontDescriptor")).GetStream(GName("FontFile2"));
    std::vector<GRef<CountingTrueType>> fonts;
    // Two more than the limit of fifty, for two overflows. The fonts are made directly and not by
    // the factory, which would not create the counting class. Making them loads nothing yet.
    for (int i = 0; i < 52; ++i) fonts.push_back(GMakeRef<CountingTrueType>(OverProgram(program, first)));

    // HasFont loads the program, so this loop also sets the order of use: font 0 is the oldest and
    // font 49 the newest.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(fonts[i]->HasFont()) << i;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(fonts[i]->released, 0) << i;
    // The 51st pushes out the least recently used: the first.
    ASSERT_TRUE(fonts[50]->HasFont());
    EXPECT_EQ(fonts[0]->released, 1);
    // Exactly one font goes for each load beyond the limit; the new font 50 itself stays.
    for (int i = 1; i < 51; ++i) EXPECT_EQ(fonts[i]->released, 0) << i;
    // A touched font moves to the front: the 52nd now pushes out the third.
    fonts[1]->TouchLoadedFont();
    // From the oldest on, the order was 1, 2, 3 and so forth. The touch took 1 out of last place,
    // so this load releases 2.
    ASSERT_TRUE(fonts[51]->HasFont());
    EXPECT_EQ(fonts[1]->released, 0);
    EXPECT_EQ(fonts[2]->released, 1);
    // A released font loads again when asked, and another one goes.
    EXPECT_TRUE(fonts[0]->HasFont());
    // With 1 moved up and 2 gone, font 3 is now the oldest. The count of font 0 stays at one,
    // because loading again is not a release.
    EXPECT_EQ(fonts[3]->released, 1);
    EXPECT_EQ(fonts[0]->released, 1);
}

TEST_F(GOFontResourceLoadingTest, ResourcesOverOneProgramShareOneParse) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GADict first = SimpleFontDict(Doc(), GFFont(filetest::P(fonttest::kDejaVuSans)), 2);
    const GAStream program = first.GetDict(GName("FontDescriptor")).GetStream(GName("FontFile2"));
    std::vector<GRef<GOFontResource>> fonts;
    // Each resource has its own dictionary and descriptor, so a shared program can only come from
    // the shared stream.
    for (int i = 0; i < 3; ++i) fonts.push_back(Factory().GetFontResource(OverProgram(program, first)));
    std::vector<GFFont> programs(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(fonts[i]->GetKindSet().Contains(GOObjectKind::kTrueTypeFontResource));
        ASSERT_TRUE(fonts[i]->GetFont(programs[i])) << i;
        // The font file is opened separately here, so the count is checked against a program that
        // never passed through the PDF document.
        EXPECT_EQ(programs[i].GetGlyphCount(), GFFont(filetest::P(fonttest::kDejaVuSans)).GetGlyphCount());
    }
    // One parsed program: the handles share their implementation.
    EXPECT_TRUE(programs[0] == programs[1]);
    EXPECT_TRUE(programs[1] == programs[2]);
    // The factory keeps one resource per dictionary.
    EXPECT_EQ(Factory().GetFontResource(fonts[0]->GetFontDict()).Get(), fonts[0].Get());
}

TEST_F(GOFontResourceLoadingTest, ClonesShareTheProgram) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GRef<GOFontResource> font =
        Factory().GetFontResource(SimpleFontDict(Doc(), GFFont(filetest::P(fonttest::kDejaVuSans)), 2));
    GFFont original;
    ASSERT_TRUE(font->GetFont(original));
    // Mark and M height are set up before cloning, so that the copies have something to take over.
    font->SetMarked(true);
    const double mHeight = font->GetMHeight();

    // A copy in the same document shares the loaded program and answers.
    GRef<GOFontResource> same(static_cast<GOFontResource*>(font->Clone(nullptr)));
    GOFontResource* copy = same.Get();
    EXPECT_TRUE(copy->GetKindSet().Contains(GOObjectKind::kTrueTypeFontResource));
    EXPECT_TRUE(copy->IsMarked());
    EXPECT_EQ(copy->GetMHeight(), mHeight);
    GFFont shared;
    ASSERT_TRUE(copy->GetFont(shared));
    EXPECT_TRUE(shared == original);

    // A copy into another document, over a copied font-file stream, takes
    // the source's program even after it dropped its own.
    GODocument other;
    // Declared after the document it copies into, as are the clone and the streams below; locals
    // are destroyed in reverse order, so the document outlives them.
    GOCloneStrategyDeepRes strategy(other.GetGADoc());
    GRef<GOFontResource> moved(static_cast<GOFontResource*>(font->Clone(&strategy)));
    GOFontResource* far = moved.Get();
    ASSERT_EQ(far->GetObject().GetDoc().GetDocImp(), other.GetGADoc().GetDocImp());
    GAStream copied;
    GAStream own;
    ASSERT_TRUE(far->GetFontFileStream(copied));
    ASSERT_TRUE(font->GetFontFileStream(own));
    // The font file stream was really copied, so the two fonts cannot be linked by having the same
    // stream object.
    EXPECT_NE(copied.GetDoc().GetDocImp(), own.GetDoc().GetDocImp());
    // Drops the program the clone came with. The equality below then shows that loading again
    // leads back to the source's parsed program and not to a second parse of the copied stream.
    far->ReleaseFont();
    GFFont reloaded;
    ASSERT_TRUE(far->GetFont(reloaded));
    EXPECT_TRUE(reloaded == original);
    // ReleaseFont keeps the mark.
    EXPECT_TRUE(far->IsMarked());
    other.ClearCachedState(true);
}

TEST_F(GOFontResourceLoadingTest, AFontWithoutProgramRaisesMissingMetrics) {
    // There is no descriptor, and the name is one no installed font should have, so both ways to a
    // program are closed.
    GADict dict(Doc(), kGAIndirect);
    dict.Put(GName("Type"), Name(Doc(), "Font"));
    dict.Put(GName("Subtype"), Name(Doc(), "TrueType"));
    dict.Put(GName("BaseFont"), Name(Doc(), "NoSuchFontAnywhere-Qx"));
    GRef<GOFontResource> font = Factory().GetFontResource(dict);
    GFFont none;
    EXPECT_FALSE(font->GetFont(none));
    EXPECT_FALSE(font->HasFont());
    // The form with an output parameter reports failure by returning false; the one without has
    // nothing to return and raises.
    EXPECT_EQ(testsupport::CodeOf([&] { font->GetFont(); }), GOExceptionCode::kMissingFontMetrics);
    // A missing program gives zero here and no exception.
    EXPECT_EQ(font->GetUnderlinePosition(), 0);
    EXPECT_FALSE(font->IsInstalledFontAvailable());
}

}  // namespace
