#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOMark.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOResource.h"
#include "support/PdfDocTestSupport.h"

namespace {

// The set of the listed kinds, built bit by bit as the layout says.
GOObjectKindSet Of(std::initializer_list<int32_t> kinds) {
    GOObjectKindSet set;
    for (int32_t kind : kinds) set = set | GOObjectKindSet(kind);
    return set;
}

std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> kinds;
    for (int32_t k = first; k <= last; ++k) kinds.push_back(k);
    return kinds;
}

GOObjectKindSet OfList(const std::vector<int32_t>& kinds) {
    GOObjectKindSet set;
    for (int32_t kind : kinds) set = set | GOObjectKindSet(kind);
    return set;
}

TEST(GOObjectKindSetTest, EachCodeNamesItsSet) {
    // Single kinds: exactly bit (n - 1) mod 32 of word (n - 1) / 32.
    for (int32_t n = 1; n <= 96; ++n) {
        if (n >= 84 && n <= 93) continue;
        SCOPED_TRACE(n);
        const GOObjectKindSet set(n);
        for (int32_t w = 0; w < 3; ++w) {
            const uint32_t expected = w == (n - 1) / 32 ? uint32_t(1) << ((n - 1) % 32) : 0;
            EXPECT_EQ(set.GetWord(w), expected);
        }
    }
    // The first and last bits of the words.
    EXPECT_EQ(GOObjectKindSet(1).GetWord(0), 0x1u);
    EXPECT_EQ(GOObjectKindSet(32).GetWord(0), 0x80000000u);
    EXPECT_EQ(GOObjectKindSet(33).GetWord(1), 0x1u);
    EXPECT_EQ(GOObjectKindSet(64).GetWord(1), 0x80000000u);
    EXPECT_EQ(GOObjectKindSet(65).GetWord(2), 0x1u);
    EXPECT_EQ(GOObjectKindSet(96).GetWord(2), 0x80000000u);

    std::vector<int32_t> resources = Range(31, 47);
    for (int32_t k : Range(56, 70)) resources.push_back(k);
    for (int32_t k : Range(73, 76)) resources.push_back(k);
    std::vector<int32_t> spaces = {32};
    for (int32_t k : Range(56, 70)) spaces.push_back(k);
    for (int32_t k : Range(72, 76)) spaces.push_back(k);
    std::vector<int32_t> contentObjects = Range(12, 30);
    contentObjects.push_back(48);
    contentObjects.push_back(55);
    const std::vector<int32_t> painting = {15, 17, 18, 19, 21, 23, 25, 27, 28, 29, 30};
    struct Case {
        int32_t code;
        GOObjectKindSet expected;
    };
    const Case cases[] = {
        {0, GOObjectKindSet()},
        {85, Of({5, 6, 7, 8, 9, 10, 83})},
        {86, Of({6, 7})},
        {87, Of({8, 9, 10})},
        {88, OfList(resources)},
        {89, OfList(spaces)},
        {90, OfList(contentObjects)},
        {91, OfList(painting)},
        {92, OfList(painting)},
        {93, Of({22, 26, 48, 49, 50})},
        {-1, GOObjectKindSet()},
        {97, GOObjectKindSet()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GOObjectKindSet(c.code), c.expected);
    }
    const GOObjectKindSet all(84);
    for (int32_t w = 0; w < 3; ++w) EXPECT_EQ(all.GetWord(w), 0xFFFFFFFFu);
    EXPECT_EQ(GOObjectKindSet::All(), all);
}

TEST(GOObjectKindSetTest, SetsMeetOnACommonKind) {
    const GOObjectKindSet empty;
    EXPECT_FALSE(empty.Intersects(empty));
    EXPECT_FALSE(empty.Intersects(GOObjectKindSet(84)));
    for (int32_t n : {1, 32, 33, 64, 65, 96}) {
        EXPECT_TRUE(GOObjectKindSet(84).Intersects(GOObjectKindSet(n))) << n;
        EXPECT_FALSE(GOObjectKindSet(n).Intersects(GOObjectKindSet(n == 1 ? 2 : n - 1))) << n;
    }
    // Word by word: a kind of the third word meets only through that word.
    EXPECT_TRUE(Of({1, 70}).Intersects(Of({40, 70})));
    EXPECT_FALSE(Of({1, 70}).Intersects(Of({33, 71})));
    const GOObjectKindSet both = Of({5, 40, 70});
    EXPECT_EQ(both - Of({40}), Of({5, 70}));
    EXPECT_EQ(both & Of({40, 70, 90}), Of({40, 70}));
    EXPECT_TRUE((both - both).IsEmpty());
}

// A content and a container of their own, for the sets of the roots.
class Content : public GOContent {
public:
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
};

class Container : public GOContainer {
public:
    GOContent* GetContent() override { return nullptr; }
    GOResourceManager* GetResourceManager() override { return nullptr; }
    void Process(GOVisitor*) override {}
};

class GOObjectKindSetClassTest : public PdfDocTest {
protected:
    GOObjectKindSetClassTest() : PdfDocTest("vandrel-kinds") {}
};

TEST_F(GOObjectKindSetClassTest, AClassReportsItsKindAndItsBasesKinds) {
    GODocument document;
    GADoc& doc = document.GetGADoc();
    GRef<GOPage> page(new GOPage(&document, GRect{0, 0, 100, 100}));
    Content content;
    Container container;
    GOMark mark(GBuffer("Tag"), 0);
    GOUnknownObject unknown;
    GOPropertiesResource properties{GADict(doc, kGADirect)};
    GOColorSpaceResource space{GAName(doc, GBuffer("DeviceRGB"), kGADirect)};
    GOFontResource font{GADict(doc, kGADirect)};
    struct Case {
        const char* name;
        const GOObjectKindSet& kinds;
        GOObjectKindSet expected;
    };
    const Case cases[] = {
        {"document", document.GetKindSet(), Of({1, 2})},
        {"page", page->GetKindSet(), Of({1, 3, 4})},
        {"page as container", static_cast<GOContainer&>(*page).GetKindSet(), Of({1, 3, 4})},
        {"page content", page->GetContent()->GetKindSet(), Of({1, 5, 6})},
        {"content", content.GetKindSet(), Of({1, 5})},
        {"container", container.GetKindSet(), Of({4})},
        {"mark", mark.GetKindSet(), Of({1, 12, 16})},
        {"unknown object", unknown.GetKindSet(), Of({1, 12, 55})},
        {"properties", properties.GetKindSet(), Of({1, 31, 41})},
        {"colour space", space.GetKindSet(), Of({1, 31, 32})},
        {"font", font.GetKindSet(), Of({1, 31, 34})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.kinds, c.expected);
    }
    // Built once: the same set every time.
    EXPECT_EQ(&mark.GetKindSet(), &GOMark(GBuffer("Other"), 1).GetKindSet());
    // A colour space meets the resource and colour-space unions through its
    // bases.
    EXPECT_TRUE(space.GetKindSet().Intersects(GOObjectKindSet(88)));
    EXPECT_TRUE(space.GetKindSet().Intersects(GOObjectKindSet(89)));
}

}  // namespace
