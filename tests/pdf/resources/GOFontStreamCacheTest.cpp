#include <gtest/gtest.h>

#include <vector>

#include "fonts/encodings/GFParsedStream.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GADict.h"
#include "pdf/resources/GOFontStreamCache.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

// A parsed stream of its own, held by nobody else once handed over.
GFParsedStream NewStream() { return GFParsedStream(GRef<GFParsedStreamImp>(new GFParsedStreamImp())); }

class GOFontStreamCacheTest : public PdfDocumentTest {
protected:
    GOFontStreamCacheTest() : PdfDocumentTest("vandrel-fontstreams") {}

    // Keys of new indirect objects of the document.
    std::vector<GAObject> Keys(int n, GADoc& doc) {
        std::vector<GAObject> keys;
        for (int i = 0; i < n; ++i) keys.push_back(GADict(doc, kGAIndirect));
        return keys;
    }
    std::vector<GAObject> Keys(int n) { return Keys(n, Doc()); }

    // Whether the cache finds key; the found handle is dropped at once.
    static bool Finds(GOFontStreamCache& cache, const GAObject& key) {
        GFParsedStream found;
        return cache.Find(key, found);
    }
};

TEST_F(GOFontStreamCacheTest, ElevenIdleStreamsKeepTenAndTheLeastRecentlyUsedLeaves) {
    GOFontStreamCache cache;
    const std::vector<GAObject> keys = Keys(12);
    for (int i = 0; i < 11; ++i) cache.Add(keys[i], NewStream());
    // Each Add swept the ones before it: ten idle, the last in use.
    EXPECT_EQ(cache.GetIdleCount(), 10);
    EXPECT_EQ(cache.GetInUseCount(), 1);
    // Using the first makes the second the one whose last use lies furthest back.
    EXPECT_TRUE(Finds(cache, keys[0]));
    EXPECT_EQ(cache.GetIdleCount(), 9);
    cache.Add(keys[11], NewStream());
    EXPECT_EQ(cache.GetIdleCount(), 10);
    EXPECT_EQ(cache.GetInUseCount(), 1);
    EXPECT_FALSE(Finds(cache, keys[1]));
    for (int i = 0; i < 12; ++i) {
        if (i == 1) continue;
        EXPECT_TRUE(Finds(cache, keys[i])) << i;
    }
}

TEST_F(GOFontStreamCacheTest, AStreamHeldElsewhereIsNeverEvicted) {
    GOFontStreamCache cache;
    const std::vector<GAObject> keys = Keys(30);
    const GFParsedStream held = NewStream();
    cache.Add(keys[0], held);
    for (int i = 1; i < 30; ++i) cache.Add(keys[i], NewStream());
    EXPECT_EQ(cache.GetIdleCount(), 10);
    EXPECT_EQ(cache.GetInUseCount(), 2);
    GFParsedStream found;
    ASSERT_TRUE(cache.Find(keys[0], found));
    EXPECT_EQ(found, held);
}

TEST_F(GOFontStreamCacheTest, AnIdleEntryFoundIsInUseAgain) {
    GOFontStreamCache cache;
    const std::vector<GAObject> keys = Keys(3);
    GFParsedStream first = NewStream();
    cache.Add(keys[0], first);
    cache.Add(keys[1], NewStream());
    // Still held here: the sweep left it in use.
    EXPECT_EQ(cache.GetIdleCount(), 0);
    first = GFParsedStream();
    cache.Add(keys[2], NewStream());
    EXPECT_EQ(cache.GetIdleCount(), 2);
    GFParsedStream found;
    ASSERT_TRUE(cache.Find(keys[0], found));
    EXPECT_EQ(cache.GetIdleCount(), 1);
    EXPECT_EQ(cache.GetInUseCount(), 2);
    GFParsedStream again;
    ASSERT_TRUE(cache.Find(keys[0], again));
    EXPECT_EQ(again, found);
    EXPECT_EQ(cache.GetInUseCount(), 2);
    // A key the cache does not hold leaves the handle alone.
    GFParsedStream untouched = NewStream();
    const GFParsedStream before = untouched;
    EXPECT_FALSE(cache.Find(GADict(Doc(), kGAIndirect), untouched));
    EXPECT_EQ(untouched, before);
}

TEST_F(GOFontStreamCacheTest, AddingAKeyInUseReplacesItsStream) {
    GOFontStreamCache cache;
    const GAObject key = GADict(Doc(), kGAIndirect);
    const GFParsedStream a = NewStream();
    const GFParsedStream b = NewStream();
    cache.Add(key, a);
    cache.Add(key, b);
    EXPECT_EQ(cache.GetInUseCount(), 1);
    GFParsedStream found;
    ASSERT_TRUE(cache.Find(key, found));
    EXPECT_EQ(found, b);
    // The cache's handle on the first is gone.
    EXPECT_EQ(a.GetUseCount(), 1);
}

TEST_F(GOFontStreamCacheTest, RemovalsAndPurgesTellWhetherTheyRemovedAnything) {
    GOFontStreamCache cache;
    GODocument other;
    const std::vector<GAObject> mine = Keys(3);
    const std::vector<GAObject> theirs = Keys(2, other.GetGADoc());
    const GFParsedStream held = NewStream();
    cache.Add(mine[0], held);
    cache.Add(mine[1], NewStream());
    cache.Add(theirs[0], NewStream());
    cache.Add(theirs[1], NewStream());
    EXPECT_FALSE(cache.Remove(mine[2]));
    EXPECT_TRUE(cache.Remove(mine[1]));
    EXPECT_FALSE(Finds(cache, mine[1]));

    GODocument empty;
    EXPECT_FALSE(cache.PurgeDocument(empty.GetGADoc()));
    // The idle entries go, and the one in use that nobody else holds.
    EXPECT_TRUE(cache.PurgeIdle(other.GetGADoc()));
    EXPECT_FALSE(Finds(cache, theirs[0]));
    EXPECT_FALSE(Finds(cache, theirs[1]));
    // The entry still held elsewhere stays.
    EXPECT_FALSE(cache.PurgeIdle(Doc()));
    EXPECT_TRUE(Finds(cache, mine[0]));
    EXPECT_TRUE(cache.PurgeDocument(Doc()));
    EXPECT_FALSE(Finds(cache, mine[0]));
    EXPECT_EQ(held.GetUseCount(), 1);
}

}  // namespace
