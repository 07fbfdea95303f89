// Which objects a save may pack into object streams, by a walk from the
// trailer.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAProcessingStrategy.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAVFixObjectCompressionForOldAcrobats.h"
#include "support/GATestDoc.h"

namespace {

// Takes the objects named indirect as such and keeps their marks.
class MarkingFix : public GAVFixObjectCompressionForOldAcrobats {
public:
    using GAVFixObjectCompressionForOldAcrobats::GAVFixObjectCompressionForOldAcrobats;
    std::set<const GAObjectImp*> indirect;
    std::map<const GAObjectImp*, bool> marks;

protected:
    bool IsIndirect(const GAObject& object) override { return indirect.count(object.GetImp()) != 0; }
    bool IsCompressed(const GAObject& object) override {
        auto it = marks.find(object.GetImp());
        return it != marks.end() && it->second;
    }
    void SetCompressed(const GAObject& object, bool compressed) override {
        marks[object.GetImp()] = compressed;
    }
};

class CompressionFixTest : public testing::Test {
protected:
    void SetUp() override {
        auto dict = [&](std::initializer_list<std::pair<const char*, GAObject>> entries) {
            GADict d(*doc, kGAInline);
            for (const auto& [key, value] : entries) d.Put(GName(key), value);
            return d;
        };
        auto name = [&](const char* text) { return GAName(*doc, GBuffer(text), kGAInline); };
        length = GANumber(*doc, kGAInline, 3);
        const GArray<GAFilter> none;
        content = GAStream(*doc, dict({{"Length", length}}), GBuffer("abc"), none, true);
        annot = dict({{"Type", name("Annot")}, {"Subtype", name("Link")}});
        GAArray annots(*doc, kGAInline);
        annots.Append(annot);
        page = dict({{"Type", name("Page")}, {"Contents", content}, {"Annots", annots}});
        GAArray kids(*doc, kGAInline);
        kids.Append(page);
        pages = dict({{"Type", name("Pages")}, {"Kids", kids}});
        labels = dict({{"Nums", GAArray(*doc, kGAInline)}});
        direct = dict({{"Size", GANumber(*doc, kGAInline, 1)}});
        catalog =
            dict({{"Type", name("Catalog")}, {"Pages", pages}, {"PageLabels", labels}, {"Extra", direct}});
        producer = dict({{"Producer", name("x")}});
        info = dict({{"Extra", producer}});
        trailer = dict({{"Root", catalog}, {"Info", info}});
    }
    void Walk(MarkingFix& fix) {
        for (const GAObject* o : std::initializer_list<const GAObject*>{
                 &catalog, &pages, &page, &labels, &annot, &content, &length, &info, &producer, &trailer})
            fix.indirect.insert(o->GetImp());
        GADeepProcessingStrategy deep;
        trailer.Accept(fix, deep);
    }
    bool Has(const MarkingFix& fix, const GAObject& o) const { return fix.marks.count(o.GetImp()) != 0; }
    bool Mark(const MarkingFix& fix, const GAObject& o) const { return fix.marks.at(o.GetImp()); }

    gatest::ScopedDoc doc;
    GANumber length;
    GAStream content;
    GADict annot, page, pages, labels, direct, catalog, producer, info, trailer;
};

TEST_F(CompressionFixTest, PackingUnderTheCatalogLeavesTheTreeAndNumberTreesAlone) {
    MarkingFix fix(2, true, 1);
    Walk(fix);
    for (const GAObject* kept : std::initializer_list<const GAObject*>{&catalog, &pages, &page, &labels})
        EXPECT_FALSE(Has(fix, *kept));
    EXPECT_TRUE(Mark(fix, annot));
    EXPECT_TRUE(Mark(fix, content));
    EXPECT_TRUE(Mark(fix, length));
    // Direct values, what lies under Info and the trailer itself are out of reach.
    EXPECT_FALSE(Has(fix, direct));
    EXPECT_FALSE(Has(fix, info));
    EXPECT_FALSE(Has(fix, producer));
    EXPECT_FALSE(Has(fix, trailer));
}

TEST_F(CompressionFixTest, ClearingTheProtectedReachesStreamLengthsOnly) {
    MarkingFix fix(1, false, 1);
    for (const GAObject* o :
         std::initializer_list<const GAObject*>{&catalog, &pages, &page, &labels, &annot, &length})
        fix.marks[o->GetImp()] = true;
    Walk(fix);
    for (const GAObject* cleared :
         std::initializer_list<const GAObject*>{&catalog, &pages, &page, &labels, &length})
        EXPECT_FALSE(Mark(fix, *cleared));
    EXPECT_TRUE(Mark(fix, annot));
    EXPECT_FALSE(Has(fix, content));
}

TEST_F(CompressionFixTest, ScopesChooseInfoRootOrBoth) {
    struct Case {
        int32_t scope;
        bool info, root;
    };
    for (const Case& c :
         {Case{0, true, false}, Case{1, false, true}, Case{2, true, true}, Case{3, false, false}}) {
        MarkingFix fix(0, true, c.scope);
        Walk(fix);
        EXPECT_EQ(Has(fix, producer), c.info) << c.scope;
        EXPECT_EQ(Has(fix, info), c.info) << c.scope;
        EXPECT_EQ(Has(fix, catalog), c.root) << c.scope;
        EXPECT_EQ(Has(fix, annot), c.root) << c.scope;
        EXPECT_FALSE(Has(fix, trailer));
    }
}

}  // namespace
