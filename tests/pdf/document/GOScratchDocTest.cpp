/*
 * Checks the lifetime of the engine's one scratch document and the copying of objects built in it
 * into other documents. The first test goes through start, second start, stop, clearing and
 * replacing on one thread, and compares pointers and wrapper counts on the way. The second lets
 * four threads build dictionaries through MakeIn at once and tallies what each got back. Starts
 * and stops have to balance in each test, because the first one asserts a start count of zero.
 */
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "pdf/document/GODocument.h"
#include "pdf/document/GOScratchDoc.h"
#include "pdf/engine/GOLib.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAScratchDoc.h"
#include "support/ExceptionTestSupport.h"

namespace {

const GName kType("Type");
const GName kIndex("Index");

TEST(GOScratchDocTest, OneDocumentBetweenTheEnginesStartAndStop) {
    ASSERT_EQ(GOLib::GetStartCount(), 0);
    EXPECT_EQ(GOScratchDoc::GetDocument(), nullptr);
    ASSERT_TRUE(GOLib::Initialize());
    GADoc target;
    target.Open();
    GODocument* document = GOScratchDoc::GetDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->GetGADoc().IsSame(GAGetScratchDoc()));
    EXPECT_EQ(GODocument::GetWrapperCount(GAGetScratchDoc()), 1);
    // A second start keeps the one document.
    ASSERT_TRUE(GOLib::Initialize());
    EXPECT_EQ(GOScratchDoc::GetDocument(), document);
    // Two starts and one stop leave a count of one, so the document has to survive this call. The
    // Terminate at the end of the test brings the count to zero and removes it.
    GOLib::Terminate();
    EXPECT_EQ(GOScratchDoc::GetDocument(), document);

    // Clearing destroys the document held.
    GOScratchDoc::SetDocument(nullptr);
    EXPECT_EQ(GOScratchDoc::GetDocument(), nullptr);
    EXPECT_EQ(GODocument::GetWrapperCount(GAGetScratchDoc()), 0);
    EXPECT_EQ(testsupport::CodeOf([&] {
                  GOScratchDoc::MakeIn(target,
                                       [](const GADoc& scratch) { return GADict(scratch, kGADirect); });
              }),
              1000102);
    // The new document wraps the same GADoc, so the wrapper count goes from 0 back to 1 and the
    // last Terminate has something to remove.
    GOScratchDoc::SetDocument(std::make_unique<GODocument>(GAGetScratchDoc(), 1));
    EXPECT_EQ(GODocument::GetWrapperCount(GAGetScratchDoc()), 1);

    target.Close();
    GOLib::Terminate();
    EXPECT_EQ(GOScratchDoc::GetDocument(), nullptr);
}

TEST(GOScratchDocTest, ConcurrentMakersGetCopiesInTheirOwnDocuments) {
    ASSERT_TRUE(GOLib::Initialize());
    constexpr int kThreads = 4;
    constexpr int kObjects = 300;
    std::latch ready(kThreads);
    struct Result {
        int made = 0;
        int ownDocument = 0;
        int values = 0;
    };
    std::vector<Result> results(kThreads);
    // Each thread's document is opened and closed here; the threads only
    // make objects in it.
    std::vector<GADoc> documents(kThreads);
    for (GADoc& document : documents) document.Open();
    // Each thread touches only its own entry of documents and results, so the tallies need no
    // lock. The expectations run after the join.
    auto make = [&](int which) {
        const GADoc& own = documents[size_t(which)];
        ready.arrive_and_wait();
        Result& result = results[which];
        for (int i = 0; i < kObjects; ++i) {
            const GAObject copy = GOScratchDoc::MakeIn(own, [&](const GADoc& scratch) {
                GADict dict(scratch, kGADirect);
                dict.Put(kType, GAName(scratch, GBuffer("DeviceN"), kGADirect));
                // The value is unique over all threads: thread 2 at i = 5 writes 605. A copy that
                // came from another thread's dictionary would therefore be noticed.
                dict.Put(kIndex, GANumber(scratch, kGADirect, double(which * kObjects + i)));
                return dict;
            });
            ++result.made;
            if (copy.GetDoc().IsSame(own)) ++result.ownDocument;
            const GADict dict(copy);
            if (dict.GetNumber(kIndex).GetInt() == which * kObjects + i) ++result.values;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(make, t);
    for (std::thread& thread : threads) thread.join();
    // The threads hold references into this vector, so closing has to wait for the join.
    for (GADoc& document : documents) document.Close();
    documents.clear();
    for (const Result& r : results) {
        EXPECT_EQ(r.made, kObjects);
        EXPECT_EQ(r.ownDocument, kObjects);
        EXPECT_EQ(r.values, kObjects);
    }
    GOLib::Terminate();
}

}  // namespace
