/*
 * Checks what the object factory keeps for fonts: the parsed font streams, and the loaded fonts of
 * each document. One test reaches a single font file through three font dictionaries and compares
 * the parsed results. The other touches counting fonts of two documents in turn and reads their
 * release counters. Order matters in both, since one more touch, a released document or a closed
 * one changes what the later checks see.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FontResourceFake.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

using resourcetest::CountingFont;
using resourcetest::NewCountingFont;
using Kind = GOObjectFactory::FontStreamKind;

const GName kFontDescriptor("FontDescriptor");
const GName kFontFile2("FontFile2");

class GOObjectFactoryFontTest : public PdfDocumentTest {
protected:
    GOObjectFactoryFontTest() : PdfDocumentTest("vandrel-factoryfonts") {}

    // A stream of doc holding bytes, unfiltered.
    static GAStream Stream(const GADoc& doc, const std::string& bytes) {
        const GArray<GAFilter> none;
        return GAStream(doc, GADict(doc, kGADirect),
                        GBuffer(bytes.data(), static_cast<int32_t>(bytes.size())), none, false);
    }
};

TEST_F(GOObjectFactoryFontTest, ThreeFontResourcesOverOneFontFileParseItOnce) {
    // Without the font file the test returns early and counts as passed, not as skipped.
    if (!fonttest::HaveFont(fonttest::kDejaVuSans)) return;
    const GAStream file = Stream(Doc(), fonttest::ReadBytes(fonttest::kDejaVuSans));
    std::vector<GRef<GOFontResource>> fonts;
    for (int i = 0; i < 3; ++i) {
        GADict font(Doc(), kGAIndirect);
        // Each round makes its own descriptor, so the file stream is all that the three fonts
        // share.
        GADict fontDescriptor(Doc(), kGAIndirect);
        fontDescriptor.Put(kFontFile2, file);
        font.Put(kFontDescriptor, fontDescriptor);
        fonts.push_back(GMakeRef<GOFontResource>(font));
    }
    std::vector<GFParsedStream> parsed;
    for (const auto& font : fonts) {
        const GADict dict(font->GetObject());
        const GAStream program(dict.GetDict(kFontDescriptor).Get(kFontFile2));
        parsed.push_back(Factory().GetFontStream(Kind::kFontProgram, program));
    }
    // Stops here on a failed parse, as three empty results could compare equal and prove nothing.
    ASSERT_FALSE(parsed[0].IsEmpty());
    EXPECT_GT(GFFont(parsed[0]).GetGlyphCount(), 100);
    // One parse: the three share its implementation.
    EXPECT_EQ(parsed[1], parsed[0]);
    EXPECT_EQ(parsed[2], parsed[0]);
    // The CMaps are cached apart from the font programs.
    const GFParsedStream asCMap = Factory().GetFontStream(Kind::kCMap, file);
    EXPECT_NE(asCMap, parsed[0]);
    // A released document parses again.
    Factory().ReleaseDocument(Doc());
    EXPECT_NE(Factory().GetFontStream(Kind::kFontProgram, file), parsed[0]);
}

TEST_F(GOObjectFactoryFontTest, EachDocumentKeepsFiftyRecentFontsAndAClosedDocumentsFontsLeave) {
    auto other = std::make_unique<GODocument>();
    std::vector<GRef<CountingFont>> mine;
    std::vector<GRef<CountingFont>> theirs;
    for (int i = 0; i < 51; ++i) mine.push_back(NewCountingFont(Doc()));
    for (int i = 0; i < 50; ++i) theirs.push_back(NewCountingFont(other->GetGADoc()));
    // Alternating shows that the limit is per document: one shared limit of 50 would be passed at
    // i = 25, by the 51st touch, and mine[0] would be released too early.
    for (int i = 0; i < 50; ++i) {
        Factory().TouchLoadedFont(*mine[i]);
        Factory().TouchLoadedFont(*theirs[i]);
    }
    // A hundred fonts, fifty per document: nothing released.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(mine[i]->released, 0);
        EXPECT_EQ(theirs[i]->released, 0);
    }
    // The 51st font of this document pushes out mine[0], the one touched longest ago.
    Factory().TouchLoadedFont(*mine[50]);
    EXPECT_EQ(mine[0]->released, 1);
    // The one reference left is the vector's own, so the factory has let go of the font.
    EXPECT_EQ(mine[0]->GetRefCount(), 1);
    EXPECT_EQ(theirs[0]->released, 0);
    // Closing the other document releases its fonts' data and drops them.
    other.reset();
    for (const auto& font : theirs) {
        EXPECT_EQ(font->released, 1);
        EXPECT_EQ(font->GetRefCount(), 1);
    }
    // Starts at 1 because mine[0] was already released by the touch of mine[50].
    for (int i = 1; i < 51; ++i) EXPECT_EQ(mine[i]->released, 0) << i;
}

}  // namespace
