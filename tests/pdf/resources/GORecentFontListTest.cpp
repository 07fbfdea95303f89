#include <gtest/gtest.h>

#include <vector>

#include "FontResourceFake.h"
#include "pdf/document/GODocument.h"
#include "pdf/resources/GORecentFontList.h"
#include "pdf/resources/GOResource.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

using resourcetest::CountingFont;
using resourcetest::NewCountingFont;

class GORecentFontListTest : public PdfDocumentTest {
protected:
    GORecentFontListTest() : PdfDocumentTest("vandrel-recentfonts") {}

    std::vector<GRef<CountingFont>> Fonts(int n, const GADoc& doc) {
        std::vector<GRef<CountingFont>> fonts;
        for (int i = 0; i < n; ++i) fonts.push_back(NewCountingFont(doc));
        return fonts;
    }
};

TEST_F(GORecentFontListTest, TheFiftyFirstFontReleasesTheOldestAndAListedOneMovesToTheFront) {
    std::vector<GRef<CountingFont>> fonts = Fonts(52, Doc());
    {
        GORecentFontList list;
        for (int i = 0; i < 50; ++i) list.Add(fonts[i].Get());
        EXPECT_EQ(list.GetCount(), 50);
        for (const auto& font : fonts) EXPECT_EQ(font->released, 0);
        list.Add(fonts[50].Get());
        EXPECT_EQ(list.GetCount(), 50);
        EXPECT_EQ(fonts[0]->released, 1);
        EXPECT_FALSE(list.Contains(fonts[0].Get()));
        EXPECT_EQ(fonts[0]->GetRefCount(), 1);
        // Added again, a listed font moves to the front: the next to go is
        // the oldest of the others.
        list.Add(fonts[1].Get());
        EXPECT_EQ(list.GetCount(), 50);
        EXPECT_EQ(fonts[1]->released, 0);
        list.Add(fonts[51].Get());
        EXPECT_EQ(fonts[1]->released, 0);
        EXPECT_TRUE(list.Contains(fonts[1].Get()));
        EXPECT_EQ(fonts[2]->released, 1);
        EXPECT_FALSE(list.Contains(fonts[2].Get()));
    }
    // The list's end releases references, not font data.
    for (int i = 3; i < 52; ++i) {
        EXPECT_EQ(fonts[i]->released, 0) << i;
        EXPECT_EQ(fonts[i]->GetRefCount(), 1) << i;
    }
}

TEST_F(GORecentFontListTest, ContainsAndRemoveIgnoreWhatIsNoFontResource) {
    GORecentFontList list;
    const GRef<CountingFont> font = NewCountingFont(Doc());
    const GRef<GOPropertiesResource> other = GMakeRef<GOPropertiesResource>(GADict(Doc(), kGAIndirect));
    list.Add(font.Get());
    EXPECT_TRUE(list.Contains(font.Get()));
    EXPECT_FALSE(list.Contains(other.Get()));
    EXPECT_FALSE(list.Contains(nullptr));
    list.Remove(other.Get());
    list.Remove(nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    list.Remove(font.Get());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(font->released, 1);
    // A font not listed still releases its data.
    list.Remove(font.Get());
    EXPECT_EQ(font->released, 2);
}

TEST_F(GORecentFontListTest, PurgingADocumentReleasesItsFontsAlone) {
    GODocument other;
    std::vector<GRef<CountingFont>> mine = Fonts(3, Doc());
    std::vector<GRef<CountingFont>> theirs = Fonts(2, other.GetGADoc());
    GORecentFontList list;
    for (int i = 0; i < 3; ++i) {
        list.Add(mine[i].Get());
        if (i < 2) list.Add(theirs[i].Get());
    }
    list.PurgeDocument(other.GetGADoc());
    EXPECT_EQ(list.GetCount(), 3);
    for (const auto& font : theirs) {
        EXPECT_EQ(font->released, 1);
        EXPECT_FALSE(list.Contains(font.Get()));
    }
    for (const auto& font : mine) {
        EXPECT_EQ(font->released, 0);
        EXPECT_TRUE(list.Contains(font.Get()));
    }
}

}  // namespace
