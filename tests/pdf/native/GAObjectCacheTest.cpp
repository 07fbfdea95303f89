/*
 * Sends document signals by hand and checks when a cached object keeps its value, when it computes
 * anew, and when the registry drops its entry for the document. The registry is created before
 * each test and destroyed after it, when the caches, being locals of the test, are already gone.
 */
#include <gtest/gtest.h>

#include "base/core/GSignal.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/native/GAObjectCache.h"
#include "support/GATestDoc.h"

namespace {

struct Counted : GRefCount {};

// Compute returns a new object each time, so equal pointers from Get mean a kept value, and
// computed counts the real runs.
class Computing : public GACachedObject {
public:
    explicit Computing(const GADoc& doc) : GACachedObject(doc) {}
    int computed = 0;

protected:
    GRef<GRefCount> Compute() override {
        ++computed;
        return GRef<GRefCount>(new Counted);
    }
};

class ObjectCacheTest : public ::testing::Test {
protected:
    void SetUp() override { GAObjectCacheRegistry::Create(); }
    void TearDown() override { GAObjectCacheRegistry::Destroy(); }
    static void Send(int32_t id, const GADoc& doc) { GSignal<GADoc>::Instance(id)->Send(doc); }
    static void DidSave(const GADoc& doc) {
        GSignal<GADocDidSaveMessage>::Instance(GADocSignal::kDidSave)
            ->Send(GADocDidSaveMessage{doc, 0, false});
    }
    gatest::ScopedDoc doc;
};

TEST_F(ObjectCacheTest, KeepsWhileEnabledAndRecomputesWhileSaving) {
    GRef<Computing> cache(new Computing(*doc));
    GRef<GRefCount> first = cache->Get();
    EXPECT_EQ(cache->Get(), first);
    EXPECT_EQ(cache->computed, 1);

    Send(GADocSignal::kReleaseObjects, *doc);
    EXPECT_FALSE(cache->IsEnabled());
    // Both results live until the comparison ends, so they can't share an address; the two runs
    // take computed from 1 to 3.
    EXPECT_NE(cache->Get(), cache->Get());
    EXPECT_EQ(cache->computed, 3);
    // Made while the document is being saved: starts off.
    GRef<Computing> late(new Computing(*doc));
    EXPECT_FALSE(late->IsEnabled());

    DidSave(*doc);
    EXPECT_TRUE(cache->IsEnabled());
    EXPECT_TRUE(late->IsEnabled());
    // A fourth run: the value kept before the save is not handed out again.
    cache->Get();
    EXPECT_EQ(cache->computed, 4);
}

TEST_F(ObjectCacheTest, EntriesGoWithTheLastCacheOrTheClose) {
    GAObjectCacheRegistry& registry = *GAObjectCacheRegistry::GetInstance();
    {
        GRef<Computing> cache(new Computing(*doc));
        EXPECT_EQ(registry.GetDocumentCount(), 1);
    }
    EXPECT_EQ(registry.GetDocumentCount(), 0);
    GRef<Computing> cache(new Computing(*doc));
    Send(GADocSignal::kDidClose, *doc);
    EXPECT_EQ(registry.GetDocumentCount(), 0);
    // Still works; its end finds no entry.
    cache->Get();
    EXPECT_EQ(cache->computed, 1);
}

}  // namespace
