#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include "PdfTestSupport.h"
#include "base/core/GArray.h"
#include "base/core/GDateValue.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAArrayInlineImp.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAScratchDoc.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"

namespace {

using pdftest::Bytes;

TEST(GADocTest, OpenOnAnEmptyHandleMakesADocumentWithACreationDate) {
    gatest::TestDocMaker maker;
    GADoc doc;
    doc.Open();
    ASSERT_TRUE(doc.IsValid());
    ASSERT_TRUE(doc.HasInfo());
    GDateValue date;
    EXPECT_TRUE(doc.GetCreationDate(date));
    EXPECT_TRUE(date.IsNear(GDateValue(true), 120));
}

TEST(GADocTest, OpeningWithoutAMakerFails) {
    GADoc doc;
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Open(); }), 1000127);
}

TEST(GADocTest, InfoDictionary) {
    gatest::ScopedDoc doc;
    EXPECT_FALSE(doc->HasInfo());
    EXPECT_TRUE(doc->GetInfo().IsSame(GANull()));
    GADict info = doc->GetOrCreateInfo();
    EXPECT_TRUE(doc->HasInfo());
    EXPECT_TRUE(doc->GetOrCreateInfo().IsSame(info));
    EXPECT_TRUE(doc->RemoveInfo());
    EXPECT_FALSE(doc->RemoveInfo());
}

TEST(GADocTest, DatesReadOnlyFromParsableStrings) {
    gatest::ScopedDoc doc;
    GADict info = doc->GetOrCreateInfo();
    const GDateValue untouched(3, 4, 2001, 5, 6, 7, 1, 0, 0);
    struct Case {
        GAObject value;
        bool found;
    };
    const Case cases[] = {
        {GAName(*doc, "D:20200101", kGADirect), false},
        {GANumber(*doc, kGADirect, 20200101), false},
        {GAString(*doc, GBuffer("not a date"), kGADirect), false},
        {GAString(*doc, GBuffer("D:20200102030405Z"), kGADirect), true},
    };
    for (const Case& c : cases) {
        info.Put("ModDate", c.value);
        GDateValue date = untouched;
        EXPECT_EQ(doc->GetModDate(date), c.found);
        if (!c.found) {
            EXPECT_TRUE(date == untouched);
        }
    }
    GDateValue set(9, 8, 2010, 1, 2, 3, 1, 0, 0);
    doc->SetCreationDate(set);
    GDateValue back;
    ASSERT_TRUE(doc->GetCreationDate(back));
    EXPECT_TRUE(back == set);
}

TEST(GADocTest, KeepModifiedScopesNest) {
    gatest::ScopedDoc doc;
    doc->SetModified(false);
    doc->BeginKeepModified();
    doc->BeginKeepModified();
    doc->SetModified(true);
    doc->EndKeepModified();
    EXPECT_TRUE(doc->IsModified());
    doc->EndKeepModified();
    EXPECT_FALSE(doc->IsModified());
    doc->SetModified(true);
    EXPECT_TRUE(doc->IsModified());
}

TEST(GADocTest, FindRevisionToleratesSixBytes) {
    gatest::ScopedDoc doc;
    doc.Imp().revisionEnds.Append(1000);
    doc.Imp().revisionEnds.Append(5000);
    EXPECT_EQ(doc->FindRevision(5006), 1);
    EXPECT_EQ(doc->FindRevision(994), 0);
    EXPECT_EQ(doc->FindRevision(5007), -1);
}

// The first section within six bytes either way; seven bytes off is none.
TEST(GADocTest, FindXRefSectionAtToleratesSixBytesEitherWay) {
    gatest::ScopedDoc doc;
    for (int64_t end : {1000, 1010, 5000}) doc.Imp().revisionEnds.Append(end);
    const std::pair<int64_t, int32_t> cases[] = {{1000, 0}, {994, 0},   {993, -1},  {1006, 0},
                                                 {1007, 1}, {1016, 1},  {1017, -1}, {4994, 2},
                                                 {5006, 2}, {5007, -1}, {0, -1},    {-6, -1}};
    for (const auto& [offset, index] : cases) EXPECT_EQ(doc->FindXRefSectionAt(offset), index) << offset;
}

TEST(GADocTest, ObjectOffsets) {
    gatest::ScopedDoc doc;
    EXPECT_EQ(doc->GetObjectOffset(GADict(*doc, kGAInline)), 0);
    EXPECT_EQ(testsupport::CodeOf([&] { doc->GetObjectOffset(5, 0); }), 1000107);
}

TEST(GADocTest, SetIDMakesHexStrings) {
    gatest::ScopedDoc doc;
    doc->SetID(GBuffer("ab"), GBuffer("cd"));
    GBuffer first;
    GBuffer second;
    doc->GetID(first, second);
    EXPECT_EQ(Bytes(first), "ab");
    EXPECT_EQ(Bytes(second), "cd");
    GAArray id = doc.Imp().Trailer().GetArray("ID");
    EXPECT_TRUE(id.GetString(0).IsHex());
    EXPECT_TRUE(id.GetString(1).IsHex());
}

TEST(GADocTest, TagsStampTheLastKeyOnly) {
    gatest::ScopedDoc doc;
    GADict tagged(*doc, kGAInline);
    doc->TagObject(tagged, "First");
    doc->TagObject(tagged, "Second");
    GADict forgotten(*doc, kGAInline);
    doc->TagObject(forgotten, "Key");
    doc->UntagObject(forgotten);
    doc.Imp().StampDates();
    EXPECT_FALSE(tagged.Has("First"));
    ASSERT_TRUE(tagged.Has("Second"));
    EXPECT_EQ(forgotten.GetCount(), 0);
    GDateValue mod;
    ASSERT_TRUE(doc->GetModDate(mod));
    EXPECT_EQ(Bytes(tagged.GetString("Second").GetBytes()),
              Bytes(GADict(doc->GetInfo()).GetString("ModDate").GetBytes()));
    EXPECT_EQ(doc.Imp().GetTagCount(), 0);
}

TEST(GADocTest, CallerModDateWinsAtTheNextStamp) {
    gatest::ScopedDoc doc;
    const GDateValue chosen(1, 2, 2003, 4, 5, 6, 1, 0, 0);
    doc->SetModDate(chosen);
    doc.Imp().StampDates();
    GDateValue mod;
    ASSERT_TRUE(doc->GetModDate(mod));
    EXPECT_TRUE(mod == chosen);
    doc.Imp().StampDates();
    ASSERT_TRUE(doc->GetModDate(mod));
    EXPECT_FALSE(mod == chosen);
}

TEST(GADocTest, CatalogVersion) {
    gatest::ScopedDoc doc;
    int32_t major = 0;
    int32_t minor = 0;
    GADict root = doc->GetRoot();
    root.Put("Version", GANumber(*doc, kGADirect, 1.7));
    ASSERT_TRUE(doc->GetCatalogVersion(major, minor));
    EXPECT_EQ(major * 10 + minor, 17);
    root.Put("Version", GAName(*doc, "2.0", kGADirect));
    ASSERT_TRUE(doc->GetCatalogVersion(major, minor));
    EXPECT_EQ(major * 10 + minor, 20);
    root.Put("Version", GAString(*doc, GBuffer("1.5"), kGADirect));
    EXPECT_FALSE(doc->GetCatalogVersion(major, minor));
}

TEST(GADocTest, DefaultPermissionsAllowEverything) {
    gatest::ScopedDoc doc;
    EXPECT_EQ(doc->GetPermissions(), -1);
}

}  // namespace

namespace {

TEST(GAScratchDocTest, CountedOpenAndClose) {
    gatest::TestDocMaker maker;
    EXPECT_FALSE(GAGetScratchDoc().IsValid());
    GAOpenScratchDoc();
    GADoc first = GAGetScratchDoc();
    ASSERT_TRUE(first.IsValid());
    GAOpenScratchDoc();
    EXPECT_TRUE(GAGetScratchDoc().IsSame(first));
    GACloseScratchDoc();
    EXPECT_TRUE(GAGetScratchDoc().IsSame(first));
    GACloseScratchDoc();
    EXPECT_FALSE(GAGetScratchDoc().IsValid());
    GACloseScratchDoc();
    EXPECT_FALSE(GAGetScratchDoc().IsValid());
}

// Objects of no document (a trailer being read, an inline image's
// dictionary) are walked through the scratch document's factory on every
// thread at once; the walk takes no handle of the shared document.
TEST(GAScratchDocTest, ConcurrentWalksOfObjectsOfNoDocument) {
    gatest::TestDocMaker maker;
    GAOpenScratchDoc();
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            GADict dict(static_cast<GADictImp*>(new GADictInlineImp(nullptr)));
            dict.Put(GName("A"), GAArray(static_cast<GAArrayImp*>(new GAArrayInlineImp(nullptr))));
            start.arrive_and_wait();
            for (int round = 0; round < 200; ++round) {
                int keys = 0;
                GADictIterator entries(dict);
                for (GName key; entries.NextKey(key);) ++keys;
                EXPECT_EQ(keys, 1);
                GAArrayIterator items(GAArray(dict.Get(GName("A"))));
                GAObject item;
                EXPECT_FALSE(items.Next(item));
            }
        });
    for (std::thread& thread : threads) thread.join();
    GACloseScratchDoc();
}

}  // namespace
