#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/core/GAllocator.h"

namespace {

constexpr int64_t kChunk = 1048576;

GAllocator& Alloc() { return GAllocator::GetInstance(); }

// Counts the chunks the allocator takes from the system, from any thread.
struct ChunkCounter {
    static inline std::atomic<int64_t> chunks{0};
    static void* Hook(uint64_t size) {
        if (size == uint64_t(kChunk)) ++chunks;
        return std::malloc(size);
    }
};

class GAllocatorThreaded : public testing::Test {
protected:
    void SetUp() override {
        Alloc().Compact(-1);
        ChunkCounter::chunks = 0;
        GAllocator::SetSystemAllocHook(&ChunkCounter::Hook);
    }
    void TearDown() override { GAllocator::SetSystemAllocHook(nullptr); }

    // Once every thread that used them has ended, the chunks made meanwhile
    // hold no block: a full compaction gives all of them back.
    static void ExpectEveryNewChunkReleased() {
        const int64_t made = ChunkCounter::chunks.load();
        EXPECT_GE(Alloc().Compact(-1), made * kChunk) << made << " chunks made";
        EXPECT_EQ(Alloc().Compact(-1), 0);
    }
};

struct Block {
    unsigned char* p;
    uint64_t size;
    unsigned char tag;
};

// Blocks made on eight threads go through a queue to eight others, which
// check that nobody else wrote into them and free them.
TEST_F(GAllocatorThreaded, BlocksAllocatedOnEightThreadsAreFreedOnOthers) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 40000;
    std::mutex m;
    std::condition_variable cv;
    std::deque<Block> queue;
    int producersLeft = kThreads;
    std::atomic<int> corrupt{0};
    std::atomic<int> freed{0};

    auto produce = [&](unsigned seed) {
        for (int i = 0; i < kPerThread; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Mostly pooled sizes, some from the free lists.
            const uint64_t size = (seed >> 8) % 16 == 0 ? 129 + (seed >> 12) % 1900 : 1 + (seed >> 12) % 128;
            auto tag = static_cast<unsigned char>(seed >> 24);
            auto* p = static_cast<unsigned char*>(Alloc().Allocate(size));
            std::memset(p, tag, size);
            std::lock_guard<std::mutex> lock(m);
            queue.push_back({p, size, tag});
            cv.notify_one();
        }
        std::lock_guard<std::mutex> lock(m);
        --producersLeft;
        cv.notify_all();
    };
    auto consume = [&] {
        for (;;) {
            Block b;
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return !queue.empty() || producersLeft == 0; });
                if (queue.empty()) return;
                b = queue.front();
                queue.pop_front();
            }
            for (uint64_t i = 0; i < b.size; ++i)
                if (b.p[i] != b.tag) {
                    ++corrupt;
                    break;
                }
            Alloc().Free(b.p, b.size);
            ++freed;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(produce, 17u * (t + 1));
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(consume);
    for (auto& t : threads) t.join();

    EXPECT_EQ(corrupt.load(), 0);
    EXPECT_EQ(freed.load(), kThreads * kPerThread);
    ExpectEveryNewChunkReleased();
}

// Counts the bytes the allocator takes from the system, from any thread.
struct ByteCounter {
    static inline std::atomic<int64_t> bytes{0};
    static void* Hook(uint64_t size) {
        bytes += static_cast<int64_t>(size);
        return std::malloc(size);
    }
};

// Medium blocks freed on other threads than their own go through the
// threads' caches and the shared stores, are handed out again, and all of
// them reach the full compaction once the threads have ended.
TEST_F(GAllocatorThreaded, MediumBlocksFreedOnOtherThreadsAllComeBackConcurrently) {
    GAllocator::SetSystemAllocHook(&ByteCounter::Hook);
    ByteCounter::bytes = 0;
    constexpr int kPairs = 4;
    constexpr int kPerThread = 30000;
    struct Queue {
        std::mutex m;
        std::deque<Block> blocks;
        bool done = false;
    };
    Queue queues[kPairs];
    std::atomic<int> corrupt{0};
    auto produce = [&](int t) {
        unsigned seed = 31u * (t + 1);
        std::vector<Block> own;
        for (int i = 0; i < kPerThread; ++i) {
            seed = seed * 1103515245u + 12345u;
            const uint64_t size = 129 + (seed >> 8) % 1920;
            auto tag = static_cast<unsigned char>(seed >> 24);
            auto* p = static_cast<unsigned char*>(Alloc().Allocate(size));
            std::memset(p, tag, size);
            // Every fourth block goes to another thread; the rest are freed
            // here, a few at a time.
            if (i % 4 == 0) {
                std::lock_guard<std::mutex> lock(queues[t].m);
                queues[t].blocks.push_back({p, size, tag});
            } else {
                own.push_back({p, size, tag});
                if (own.size() == 64) {
                    for (const Block& b : own) Alloc().Free(b.p, b.size);
                    own.clear();
                }
            }
        }
        for (const Block& b : own) Alloc().Free(b.p, b.size);
        std::lock_guard<std::mutex> lock(queues[t].m);
        queues[t].done = true;
    };
    auto consume = [&](int t) {
        Queue& q = queues[(t + 1) % kPairs];
        for (;;) {
            std::deque<Block> taken;
            bool done;
            {
                std::lock_guard<std::mutex> lock(q.m);
                taken.swap(q.blocks);
                done = q.done;
            }
            for (const Block& b : taken) {
                for (uint64_t i = 0; i < b.size; ++i)
                    if (b.p[i] != b.tag) {
                        ++corrupt;
                        break;
                    }
                Alloc().Free(b.p, b.size);
            }
            if (done && taken.empty()) return;
            if (taken.empty()) std::this_thread::yield();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kPairs; ++t) threads.emplace_back(produce, t);
    for (int t = 0; t < kPairs; ++t) threads.emplace_back(consume, t);
    for (auto& t : threads) t.join();

    EXPECT_EQ(corrupt.load(), 0);
    // Only medium blocks were asked for: what the system gave is what goes back.
    EXPECT_EQ(Alloc().Compact(-1), ByteCounter::bytes.load());
    EXPECT_EQ(Alloc().Compact(-1), 0);
}

// Threads that end while their blocks are still out leave them usable: other
// threads check and free them later, and once those end too, every chunk and
// every medium block goes back with a full compaction.
TEST_F(GAllocatorThreaded, BlocksOfEndedThreadsAreFreedByOtherThreads) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 6000;
    std::vector<Block> blocks[kThreads];
    auto make = [&](int t) {
        unsigned seed = 7u * (t + 3);
        for (int i = 0; i < kPerThread; ++i) {
            seed = seed * 1103515245u + 12345u;
            const uint64_t size = i % 3 == 0 ? 129 + (seed >> 8) % 1920 : 1 + (seed >> 8) % 128;
            auto tag = static_cast<unsigned char>(seed >> 24);
            auto* p = static_cast<unsigned char*>(Alloc().Allocate(size));
            std::memset(p, tag, size);
            blocks[t].push_back({p, size, tag});
        }
    };
    std::vector<std::thread> makers;
    for (int t = 0; t < kThreads; ++t) makers.emplace_back(make, t);
    for (auto& t : makers) t.join();

    // Every block was out at once: the medium ones are distinct blocks.
    int64_t mediumBytes = 0;
    for (const auto& list : blocks)
        for (const Block& b : list)
            if (b.size > 128) mediumBytes += static_cast<int64_t>((b.size + 7) / 8 * 8);
    std::atomic<int> corrupt{0};
    auto release = [&](int t) {
        // Each thread frees the blocks of another, the newest first.
        const std::vector<Block>& list = blocks[(t + 1) % kThreads];
        for (auto b = list.rbegin(); b != list.rend(); ++b) {
            for (uint64_t i = 0; i < b->size; ++i)
                if (b->p[i] != b->tag) {
                    ++corrupt;
                    break;
                }
            Alloc().Free(b->p, b->size);
        }
    };
    std::vector<std::thread> releasers;
    for (int t = 0; t < kThreads; ++t) releasers.emplace_back(release, t);
    for (auto& t : releasers) t.join();

    EXPECT_EQ(corrupt.load(), 0);
    const int64_t made = ChunkCounter::chunks.load();
    EXPECT_GE(Alloc().Compact(-1), made * kChunk + mediumBytes) << made << " chunks made";
    EXPECT_EQ(Alloc().Compact(-1), 0);
}

// A key made after the allocator's: its destructor runs after the thread's
// cache went back, and still allocates and frees.
struct LateExitWork {
    static inline pthread_key_t key;
    static inline std::atomic<int> runs{0};
    static void Destroy(void*) {
        void* p = Alloc().Allocate(48);
        std::memset(p, 1, 48);
        Alloc().Free(p, 48);
        ++runs;
    }
};

// A thread_local whose destructor frees a block: it runs before the cache
// goes back, so the block is counted with the cache.
struct HeldAtExit {
    void* block = nullptr;
    ~HeldAtExit() {
        if (block) Alloc().Free(block, 72);
    }
};
thread_local HeldAtExit tHeld;

TEST_F(GAllocatorThreaded, EndingThreadsGiveTheirFullCachesBack) {
    // The allocator, and so its key, exist before the test's key.
    ASSERT_EQ(pthread_key_create(&LateExitWork::key, &LateExitWork::Destroy), 0);
    LateExitWork::runs = 0;
    constexpr int kThreads = 6;
    std::atomic<int> cachedAtEnd{0};
    auto work = [&](int t) {
        pthread_setspecific(LateExitWork::key, &cachedAtEnd);
        tHeld.block = Alloc().Allocate(72);
        // Many blocks of every pooled size, then all freed: the cache fills
        // to its limits and the rest goes to the pools.
        std::vector<std::pair<void*, uint64_t>> held;
        for (int round = 0; round < 3; ++round) {
            for (uint64_t size = 1; size <= 128; ++size)
                for (int i = 0; i < 300 + t; ++i) held.push_back({Alloc().Allocate(size), size});
            for (auto& [p, size] : held) Alloc().Free(p, size);
            held.clear();
        }
        cachedAtEnd += GAllocator::GetCachedBlocksForTesting();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (auto& t : threads) t.join();
    pthread_key_delete(LateExitWork::key);

    EXPECT_GT(cachedAtEnd.load(), 16 * kThreads);
    EXPECT_EQ(LateExitWork::runs.load(), kThreads);
    ExpectEveryNewChunkReleased();
}

// A thread keeps a batch of a thousand medium blocks of one size for reuse,
// but no more than 4 MiB of medium blocks over all sizes.
TEST_F(GAllocatorThreaded, MediumCacheOfAThreadHoldsABatchWithinItsBudget) {
    int32_t afterBatches = 0;
    int32_t afterSizes = 0;
    std::thread([&] {
        std::vector<void*> held(1000);
        for (int round = 0; round < 3; ++round) {
            for (void*& p : held) p = Alloc().Allocate(2048);
            for (void* p : held) Alloc().Free(p, 2048);
        }
        afterBatches = GAllocator::GetCachedBlocksForTesting();
        std::vector<std::pair<void*, uint64_t>> mixed;
        for (int round = 0; round < 3; ++round) {
            for (uint64_t size : {2048, 2040, 2032, 2024})
                for (int i = 0; i < 1000; ++i) mixed.push_back({Alloc().Allocate(size), size});
            for (auto& [p, size] : mixed) Alloc().Free(p, size);
            mixed.clear();
        }
        afterSizes = GAllocator::GetCachedBlocksForTesting();
    }).join();
    EXPECT_GE(afterBatches, 500);
    EXPECT_LE(afterBatches, 1024);
    EXPECT_GT(afterSizes, 1000);
    EXPECT_LE(int64_t{afterSizes} * 2024, 4194304 + 2048);
    // The ended thread's blocks wait in the stores; a full compaction frees them.
    EXPECT_GE(Alloc().Compact(-1), int64_t{afterSizes} * 2024);
}

// Frees are counted over all threads: the ones cached by threads that ended
// are all in the count, and the count wraps once at the compacting free.
TEST_F(GAllocatorThreaded, FreesOfEveryThreadAreCounted) {
    struct Case {
        int32_t start;
        int threads;
        int freesPerThread;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 4, 50000, 200000},
        {10000000 - 10, 2, 20, 29},  // the 11th free overall compacts
        {10000000 - 100000, 4, 50000, 99999},
    };
    for (const Case& c : cases) {
        Alloc().SetFreeCountForTesting(c.start);
        std::vector<std::thread> threads;
        for (int t = 0; t < c.threads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < c.freesPerThread; ++i)
                    Alloc().Free(Alloc().Allocate(1 + i % 128), 1 + i % 128);
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(Alloc().GetFreeCountForTesting(), c.expected) << c.start;
    }
    Alloc().SetFreeCountForTesting(0);
}

}  // namespace
