#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <barrier>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <latch>
#include <memory>
#include <mutex>
#include <random>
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

    // Starts the count of chunks made again, from no free chunk.
    static void RestartChunkCount() {
        Alloc().Compact(-1);
        ChunkCounter::chunks = 0;
    }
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

// Every word of a block holds its tag (the bytes past the last whole word its
// low bytes): a block written by another thread while one held it shows.
void TagBlock(void* p, uint64_t size, uint64_t tag) {
    auto* bytes = static_cast<unsigned char*>(p);
    uint64_t i = 0;
    for (; i + 8 <= size; i += 8) std::memcpy(bytes + i, &tag, 8);
    for (; i < size; ++i) bytes[i] = static_cast<unsigned char>(tag >> (8 * (i % 8)));
}

bool HasTag(const void* p, uint64_t size, uint64_t tag) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    uint64_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word != tag) return false;
    }
    for (; i < size; ++i)
        if (bytes[i] != static_cast<unsigned char>(tag >> (8 * (i % 8)))) return false;
    return true;
}

uint64_t TagOf(uint64_t thread, uint64_t round, uint64_t index) { return thread << 48 | round << 32 | index; }

// The addresses of the blocks held by any thread, to catch one block handed
// out twice. Open addressing without a lock: an address claims the first
// empty slot of its probe, so two threads that insert the same address meet
// on the same slot and the second sees the first's. A freed address leaves a
// mark that is never reused; the table is sized for every insertion of a test.
class LiveAddresses {
public:
    explicit LiveAddresses(uint64_t insertions) {
        while ((uint64_t{1} << bits) < insertions * 2) ++bits;
        slots = std::make_unique<std::atomic<uintptr_t>[]>(uint64_t{1} << bits);
    }

    // False when the address is held already (or the table is full).
    bool Add(const void* p) {
        const auto a = reinterpret_cast<uintptr_t>(p);
        const uint64_t mask = (uint64_t{1} << bits) - 1;
        for (uint64_t i = Home(a), steps = 0; steps <= mask; i = (i + 1) & mask, ++steps) {
            uintptr_t seen = slots[i].load(std::memory_order_relaxed);
            if (seen == a) return false;
            if (seen != kEmpty) continue;
            if (slots[i].compare_exchange_strong(seen, a, std::memory_order_relaxed)) return true;
            if (seen == a) return false;
        }
        return false;
    }
    // False when the address was not held.
    bool Remove(const void* p) {
        const auto a = reinterpret_cast<uintptr_t>(p);
        const uint64_t mask = (uint64_t{1} << bits) - 1;
        for (uint64_t i = Home(a), steps = 0; steps <= mask; i = (i + 1) & mask, ++steps) {
            const uintptr_t seen = slots[i].load(std::memory_order_relaxed);
            if (seen == kEmpty) return false;
            if (seen == a) {
                uintptr_t expected = a;
                return slots[i].compare_exchange_strong(expected, kGone, std::memory_order_relaxed);
            }
        }
        return false;
    }

private:
    static constexpr uintptr_t kEmpty = 0;
    static constexpr uintptr_t kGone = 1;  // no block lies at an odd address
    uint64_t Home(uintptr_t a) const { return ((a >> 3) * 0x9E3779B97F4A7C15ull) >> (64 - bits); }
    int bits = 10;
    std::unique_ptr<std::atomic<uintptr_t>[]> slots;
};

// What the threads of a test found wrong, counted without a lock.
struct Faults {
    std::atomic<int> overwritten{0};
    std::atomic<int> duplicates{0};
    std::atomic<int> unknown{0};

    void Took(LiveAddresses& live, void* p) {
        if (!live.Add(p)) ++duplicates;
    }
    void Gives(LiveAddresses& live, const void* p, uint64_t size, uint64_t tag) {
        if (!HasTag(p, size, tag)) ++overwritten;
        if (!live.Remove(p)) ++unknown;
    }
    void ExpectNone() const {
        EXPECT_EQ(overwritten.load(), 0) << "blocks written by another thread while one held them";
        EXPECT_EQ(duplicates.load(), 0) << "blocks handed out while another thread held them";
        EXPECT_EQ(unknown.load(), 0) << "blocks given back that no thread held";
    }
};

// Threads that free long runs of one pool size at the same time (more blocks
// than a thread's cache and the size's shared store hold together) while other
// threads take and give back blocks of that size in small batches. The runs
// are freed by the threads that took them, or each by the next of them.
TEST_F(GAllocatorThreaded, LongRunsOfOneSizeFreedWhileOthersAllocateItConcurrently) {
    struct Case {
        uint64_t size;
        bool crossThread;
    };
    const Case cases[] = {{64, false}, {64, true}, {8, true}, {128, false}};
    constexpr int kFreers = 4;
    constexpr int kTakers = 3;
    constexpr int kRounds = 4;
    // A thread's cache holds 2,048 blocks of a size and the size's store 8,192.
    constexpr uint32_t kRun = 12000;
    constexpr uint32_t kTakerBatches = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size << " bytes, " << (c.crossThread ? "cross-thread" : "own-thread"));
        RestartChunkCount();
        LiveAddresses live(uint64_t{kFreers} * kRounds * kRun + uint64_t{kTakers} * kTakerBatches * 64);
        Faults faults;
        std::vector<std::vector<void*>> runs(kFreers);
        std::barrier<> freersMeet(kFreers);
        std::atomic<int> freersLeft{kFreers};
        std::latch start(kFreers + kTakers);
        auto freer = [&](int t) {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                std::vector<void*>& run = runs[t];
                run.resize(kRun);
                for (uint32_t i = 0; i < kRun; ++i) {
                    run[i] = Alloc().Allocate(c.size);
                    faults.Took(live, run[i]);
                    TagBlock(run[i], c.size, TagOf(t, round, i));
                }
                // Every run is whole before any is freed; then all are freed at once.
                freersMeet.arrive_and_wait();
                const int owner = c.crossThread ? (t + kFreers - 1) % kFreers : t;
                for (uint32_t i = 0; i < kRun; ++i) {
                    void* p = runs[owner][i];
                    faults.Gives(live, p, c.size, TagOf(owner, round, i));
                    Alloc().Free(p, c.size);
                }
                freersMeet.arrive_and_wait();
            }
            --freersLeft;
        };
        auto taker = [&](int t) {
            start.arrive_and_wait();
            std::vector<void*> batch(64);
            for (uint32_t round = 0; round < kTakerBatches && freersLeft.load() > 0; ++round) {
                for (uint32_t i = 0; i < batch.size(); ++i) {
                    batch[i] = Alloc().Allocate(c.size);
                    faults.Took(live, batch[i]);
                    TagBlock(batch[i], c.size, TagOf(kFreers + t, round, i));
                }
                for (uint32_t i = 0; i < batch.size(); ++i) {
                    faults.Gives(live, batch[i], c.size, TagOf(kFreers + t, round, i));
                    Alloc().Free(batch[i], c.size);
                }
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < kFreers; ++t) threads.emplace_back(freer, t);
        for (int t = 0; t < kTakers; ++t) threads.emplace_back(taker, t);
        for (auto& t : threads) t.join();
        faults.ExpectNone();
        ExpectEveryNewChunkReleased();
    }
}

// Batches of 20,000 blocks of 64 bytes on 4 and 8 threads, every word tagged
// with its thread, round and index and checked before the batch is freed, on
// its own thread or on the next one.
TEST_F(GAllocatorThreaded, TaggedBatchesOfOneSizeStayApartOnEveryThreadConcurrently) {
    struct Case {
        int threads;
        bool crossThread;
    };
    const Case cases[] = {{4, false}, {4, true}, {8, false}, {8, true}};
    constexpr uint32_t kBatch = 20000;
    constexpr int kRounds = 6;
    constexpr uint64_t kSize = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.threads << " threads, " << (c.crossThread ? "cross-thread" : "own-thread"));
        RestartChunkCount();
        LiveAddresses live(uint64_t{kBatch} * kRounds * c.threads);
        Faults faults;
        // A batch on its way to the next thread: one place per thread.
        struct Handed {
            std::vector<void*> blocks;
            int round = -1;
        };
        std::vector<Handed> inbox(c.threads);
        std::mutex m;
        std::condition_variable cv;
        std::latch start(c.threads);
        auto work = [&](int t) {
            const int next = (t + 1) % c.threads;
            const int previous = (t + c.threads - 1) % c.threads;
            start.arrive_and_wait();
            std::vector<void*> batch(kBatch);
            for (int round = 0; round < kRounds; ++round) {
                for (uint32_t i = 0; i < kBatch; ++i) {
                    batch[i] = Alloc().Allocate(kSize);
                    faults.Took(live, batch[i]);
                    TagBlock(batch[i], kSize, TagOf(t, round, i));
                }
                for (uint32_t i = 0; i < kBatch; ++i)
                    if (!HasTag(batch[i], kSize, TagOf(t, round, i))) ++faults.overwritten;
                int owner = t;
                if (c.crossThread) {
                    std::unique_lock<std::mutex> lock(m);
                    cv.wait(lock, [&] { return inbox[next].round < 0; });
                    inbox[next].blocks.swap(batch);
                    inbox[next].round = round;
                    cv.notify_all();
                    cv.wait(lock, [&] { return inbox[t].round == round; });
                    batch.swap(inbox[t].blocks);
                    inbox[t].round = -1;
                    cv.notify_all();
                    owner = previous;
                }
                for (uint32_t i = 0; i < kBatch; ++i) {
                    faults.Gives(live, batch[i], kSize, TagOf(owner, round, i));
                    Alloc().Free(batch[i], kSize);
                }
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < c.threads; ++t) threads.emplace_back(work, t);
        for (auto& t : threads) t.join();
        faults.ExpectNone();
        ExpectEveryNewChunkReleased();
    }
}

// Runs of random sizes from 1 to 8,192 bytes and random lengths, each freed
// by a thread drawn at random (the one that took it included), on eight threads
// that take a fixed number of blocks each.
TEST_F(GAllocatorThreaded, RandomSizesFreedOnRandomThreadsConcurrently) {
    constexpr int kThreads = 8;
    constexpr uint64_t kBlocksPerThread = 250000;
    struct Run {
        std::vector<void*> blocks;
        uint64_t size;
        uint64_t tag;  // of the first block; the others count on from it
    };
    struct Inbox {
        std::mutex m;
        std::vector<Run> runs;
        uint64_t blocks = 0;
    };
    // A thread frees what it was given once it holds this many blocks.
    constexpr uint64_t kBurst = 20000;
    std::vector<Inbox> inboxes(kThreads);
    LiveAddresses live(kThreads * kBlocksPerThread);
    Faults faults;
    std::atomic<int> takersLeft{kThreads};
    std::latch start(kThreads);
    // Frees the runs given to thread t when they hold at least least blocks.
    auto drain = [&](int t, uint64_t least) {
        std::vector<Run> runs;
        {
            std::lock_guard<std::mutex> lock(inboxes[t].m);
            if (inboxes[t].blocks < least) return false;
            runs.swap(inboxes[t].runs);
            inboxes[t].blocks = 0;
        }
        for (const Run& run : runs)
            for (uint64_t i = 0; i < run.blocks.size(); ++i) {
                faults.Gives(live, run.blocks[i], run.size, run.tag + i);
                Alloc().Free(run.blocks[i], run.size);
            }
        return !runs.empty();
    };
    auto work = [&](int t) {
        std::mt19937_64 rng(9001 + t);
        start.arrive_and_wait();
        uint64_t taken = 0;
        while (taken < kBlocksPerThread) {
            // Every other run is a long one of the pool size that all threads
            // favour at this point of their work (as jobs of one kind do); the
            // rest are short, of any size: pool sizes most often, then
            // free-list sizes, then the system's.
            uint64_t size;
            uint64_t length;
            if (rng() % 2 == 0) {
                std::mt19937_64 phase(taken / kBurst);
                size = 1 + phase() % 128;
                length = 1 + rng() % 16384;
            } else {
                const uint64_t kind = rng() % 10;
                size = kind < 6 ? 1 + rng() % 128 : kind < 9 ? 129 + rng() % 1920 : 2049 + rng() % 6144;
                length = 1 + rng() % std::min<uint64_t>(64, 262144 / size);
            }
            length = std::min(length, kBlocksPerThread - taken);
            Run run{std::vector<void*>(length), size, TagOf(t, 0, taken)};
            for (uint64_t i = 0; i < length; ++i) {
                run.blocks[i] = Alloc().Allocate(size);
                faults.Took(live, run.blocks[i]);
                TagBlock(run.blocks[i], size, run.tag + i);
            }
            taken += length;
            const int to = static_cast<int>(rng() % kThreads);
            {
                std::lock_guard<std::mutex> lock(inboxes[to].m);
                inboxes[to].blocks += length;
                inboxes[to].runs.push_back(std::move(run));
            }
            drain(t, kBurst);
        }
        --takersLeft;
        // Runs still come from the threads that take blocks.
        while (takersLeft.load() > 0) {
            if (!drain(t, 1)) std::this_thread::yield();
        }
        drain(t, 1);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (auto& t : threads) t.join();
    faults.ExpectNone();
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
