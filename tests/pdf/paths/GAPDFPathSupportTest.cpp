#include <gtest/gtest.h>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADocImp.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAStream.h"
#include "pdf/paths/GAPDFPathSupport.h"
#include "support/GATestDoc.h"

namespace {

using C = GAPDFPathComponent;

class PathSupportTest : public testing::Test {
protected:
    void SetUp() override {
        GADict root = doc->GetRoot();
        pages = GADict(*doc, kGAInline);
        kids = GAArray(*doc, kGAInline);
        page = GADict(*doc, kGAInline);
        kids.Append(page);
        pages.Put(GName("Kids"), kids);
        root.Put(GName("Pages"), pages);
        GADict streamDict(*doc, kGAInline);
        streamDict.Put(GName("Length"), GANumber(*doc, kGAInline, 3));
        metadata = GAStream(*doc, streamDict, GBuffer("xmp"), GArray<GAFilter>(), true);
        root.Put(GName("Metadata"), metadata);
    }
    gatest::ScopedDoc doc;
    GADict pages;
    GAArray kids;
    GADict page;
    GAStream metadata;
};

TEST_F(PathSupportTest, GetObjectFollowsKeysIndexesAndStreamDictionaries) {
    EXPECT_TRUE(GAPDFPathSupport::GetObject(*doc, {C("Root")}).IsSame(doc->GetRoot()));
    EXPECT_TRUE(
        GAPDFPathSupport::GetObject(*doc, {C("Root"), C("Pages"), C("Kids"), C(int32_t{0})}).IsSame(page));
    EXPECT_EQ(GAPDFPathSupport::GetObject(*doc, {C("Encrypt"), C("Filter")}).GetType(), kGANullType);
    EXPECT_EQ(GAPDFPathSupport::GetObject(*doc, {C("Root"), C("Pages"), C(int32_t{0})}).GetType(),
              kGANullType);
    EXPECT_EQ(GANumber(GAPDFPathSupport::GetObject(*doc, {C("Root"), C("Metadata"), C("Length")})).GetInt(),
              3);
    EXPECT_EQ(GAPDFPathSupport::GetObject(*doc, GAPDFPathExpression()).GetType(), kGANullType);
    // Reading below a missing Info creates nothing.
    EXPECT_EQ(GAPDFPathSupport::GetObject(*doc, {C("Info"), C("Title")}).GetType(), kGANullType);
    EXPECT_FALSE(doc->HasInfo());
}

TEST_F(PathSupportTest, SetObjectStoresAtKeysAndIndexes) {
    GAString title(*doc, GBuffer("T"), kGAInline);
    EXPECT_TRUE(GAPDFPathSupport::SetObject(*doc, {C("Info"), C("Title")}, title));
    EXPECT_TRUE(doc->HasInfo());
    EXPECT_TRUE(GADict(doc->GetInfo()).Get(GName("Title")).IsSame(title));
    EXPECT_FALSE(GAPDFPathSupport::SetObject(*doc, {C("Root"), C("Pages"), C("Kids"), C("Count")}, title));
    EXPECT_FALSE(GAPDFPathSupport::SetObject(*doc, {C("Root")}, title));
    EXPECT_TRUE(GAPDFPathSupport::SetObject(*doc, {C("Root"), C("Pages"), C("Kids"), C(int32_t{2})}, title));
    EXPECT_EQ(kids.GetCount(), 3);
    EXPECT_TRUE(GAPDFPathSupport::SetObject(*doc, {C("Root"), C("Metadata"), C("Subtype")}, title));
    EXPECT_TRUE(metadata.GetDict().Has(GName("Subtype")));
}

TEST_F(PathSupportTest, PathsAreTheFirstOnesTheWalkMeets) {
    GAPDFPathExpression path;
    ASSERT_TRUE(GAPDFPathSupport::GetPath(doc->GetRoot(), path));
    EXPECT_EQ(path, (GAPDFPathExpression{C("Root")}));
    ASSERT_TRUE(GAPDFPathSupport::GetPath(page, path));
    EXPECT_EQ(path, (GAPDFPathExpression{C("Root"), C("Pages"), C("Kids"), C(int32_t{0})}));
    GAObject length = metadata.GetDict().Get(GName("Length"));
    ASSERT_TRUE(GAPDFPathSupport::GetPath(length, path));
    EXPECT_EQ(path, (GAPDFPathExpression{C("Root"), C("Metadata"), C("Length")}));
    GADict stray(*doc, kGAInline);
    EXPECT_FALSE(GAPDFPathSupport::GetPath(stray, path));
    EXPECT_TRUE(path.IsEmpty());

    // Entries found before the call stay as they were.
    GAPDFPathObjectPaths map;
    map.Set(page.GetImp(), GAPDFPathExpression{C("Kept")});
    map.Set(pages.GetImp(), GAPDFPathExpression());
    GAPDFPathSupport::GetPaths(*doc, map);
    EXPECT_EQ(*map.Find(page.GetImp()), (GAPDFPathExpression{C("Kept")}));
    EXPECT_EQ(*map.Find(pages.GetImp()), (GAPDFPathExpression{C("Root"), C("Pages")}));
}

}  // namespace

namespace {

TEST(PathSupportTags, TransferTagsByCopyAndByPath) {
    gatest::ScopedDoc source;
    gatest::ScopedDoc target;
    auto pageTree = [](GADoc& doc, GADict& page, GADict& other) {
        GAArray kids(doc, kGAInline);
        page = GADict(doc, kGAInline);
        other = GADict(doc, kGAInline);
        kids.Append(page);
        kids.Append(other);
        GADict pages(doc, kGAInline);
        pages.Put(GName("Kids"), kids);
        doc.GetRoot().Put(GName("Pages"), pages);
    };
    GADict sourcePage, sourceOther, targetPage, targetOther;
    pageTree(*source, sourcePage, sourceOther);
    pageTree(*target, targetPage, targetOther);
    GADict copied(*source, kGAInline);
    GADict copy(*target, kGAInline);
    GADict unreachable(*source, kGAInline);
    source->TagObject(sourcePage, GName("M"));
    source->TagObject(copied, GName("LastModified"));
    source->TagObject(unreachable, GName("M"));
    GADeepCloneStrategy strategy;
    strategy.Register(copied, copy);
    GAPDFPathSupport::TransferTags(*target, *source, strategy);
    // The copy, and the page at the same place; nothing for the object no
    // path reaches.
    EXPECT_EQ(target->GetDocImp()->GetTagCount(), 2);
    target->GetDocImp()->UntagObject(targetPage);
    target->GetDocImp()->UntagObject(copy);
    EXPECT_EQ(target->GetDocImp()->GetTagCount(), 0);
    // No dictionary at the path in the target: nothing.
    target->GetRoot().Put(GName("Pages"), GANull());
    GADeepCloneStrategy none;
    GAPDFPathSupport::TransferTags(*target, *source, none);
    EXPECT_EQ(target->GetDocImp()->GetTagCount(), 0);
}

}  // namespace
