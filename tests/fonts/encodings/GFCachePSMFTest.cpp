#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "fonts/encodings/GFCachePSMF.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFileManager.h"

namespace {

GRef<const GFFileInfo> Info(int n) {
    return GRef<const GFFileInfo>(new GFFileInfo(GPathName(("/fonts/f" + std::to_string(n)).c_str()), -1,
                                                 GFStreamKind::Font(), false, 1));
}

GFParsedStream Stream() { return GFParsedStream(GRef<GFParsedStreamImp>(new GFParsedStreamImp())); }

TEST(GFCachePSMFTest, EmptyCacheFindsNothing) {
    GFCachePSMFDefault cache;
    GFParsedStream out;
    EXPECT_FALSE(cache.Find(*Info(0), out));
    EXPECT_TRUE(out.IsEmpty());
}

// Twelve streams released by their users become idle at the next Add, and
// of them the two used longest ago go.
TEST(GFCachePSMFTest, KeepsTenIdleStreamsOldestGoingFirst) {
    GFCachePSMFDefault cache;
    std::vector<GRef<const GFFileInfo>> keys;
    std::vector<GFParsedStream> users;
    for (int i = 0; i < 13; ++i) keys.push_back(Info(i));
    for (int i = 0; i < 12; ++i) {
        users.push_back(Stream());
        cache.Add(keys[i], users.back());
    }
    EXPECT_EQ(cache.GetActiveCount(), 12);
    // Key 0 is used again, so keys 1 and 2 are the oldest now.
    GFParsedStream out;
    EXPECT_TRUE(cache.Find(*keys[0], out));
    out = GFParsedStream();
    users.clear();
    EXPECT_EQ(cache.GetIdleCount(), 0);
    GFParsedStream held = Stream();
    cache.Add(keys[12], held);
    EXPECT_EQ(cache.GetIdleCount(), 10);
    EXPECT_EQ(cache.GetActiveCount(), 1);
    EXPECT_FALSE(cache.Find(*keys[1], out));
    EXPECT_FALSE(cache.Find(*keys[2], out));
    EXPECT_TRUE(cache.IsIdle(*keys[0]));
    // Found idle, a stream is active again.
    EXPECT_TRUE(cache.Find(*keys[3], out));
    EXPECT_FALSE(cache.IsIdle(*keys[3]));
    EXPECT_EQ(cache.GetIdleCount(), 9);
    EXPECT_EQ(out.GetUseCount(), 2);
}

TEST(GFCachePSMFTest, HeldStreamsAreNeverEvicted) {
    GFCachePSMFDefault cache;
    GRef<const GFFileInfo> oldest = Info(100);
    GFParsedStream held = Stream();
    cache.Add(oldest, held);
    std::vector<GRef<const GFFileInfo>> keys;
    for (int i = 0; i < 30; ++i) {
        keys.push_back(Info(i));
        cache.Add(keys.back(), Stream());
    }
    GFParsedStream out;
    ASSERT_TRUE(cache.Find(*oldest, out));
    EXPECT_EQ(out, held);
    EXPECT_EQ(cache.GetIdleCount(), 10);
}

TEST(GFCachePSMFTest, AddReplacesAnActiveStreamAndClearForgets) {
    GFCachePSMFDefault cache;
    GRef<const GFFileInfo> key = Info(1);
    GFParsedStream first = Stream();
    GFParsedStream second = Stream();
    cache.Add(key, first);
    cache.Add(key, second);
    GFParsedStream out;
    ASSERT_TRUE(cache.Find(*key, out));
    EXPECT_EQ(out, second);
    EXPECT_EQ(cache.GetActiveCount(), 1);
    cache.Clear();
    EXPECT_FALSE(cache.Find(*key, out));
    EXPECT_EQ(cache.GetActiveCount() + cache.GetIdleCount(), 0);
    EXPECT_EQ(second.GetUseCount(), 2);
}

// Threads adding, finding and dropping streams of shared and own keys leave
// the tables consistent: every stream found is one that was added, and no
// more than ten streams stay idle.
TEST(GFCachePSMFConcurrentTest, SharedCacheAcrossThreads) {
    GFCachePSMFDefault cache;
    std::vector<GRef<const GFFileInfo>> keys;
    for (int i = 0; i < 40; ++i) keys.push_back(Info(i));
    constexpr int kThreads = 4;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    std::vector<int> empties(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < 300; ++round) {
                const GRef<const GFFileInfo>& key = keys[(round * 3 + t * 7) % keys.size()];
                GFParsedStream out;
                if (cache.Find(*key, out)) {
                    if (out.IsEmpty()) ++empties[t];
                } else {
                    GFParsedStream added = Stream();
                    cache.Add(key, added);
                }
                cache.IsIdle(*key);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(empties[t], 0);
    cache.Add(Info(99), Stream());
    EXPECT_LE(cache.GetIdleCount(), GFCachePSMFDefault::kIdleLimit);
    EXPECT_EQ(cache.GetActiveCount(), 1);
}

}  // namespace
