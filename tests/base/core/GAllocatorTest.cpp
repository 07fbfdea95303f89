#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "base/core/GAllocator.h"
#include "base/core/GException.h"
#include "base/core/GSignal.h"

namespace {

constexpr int64_t kChunk = 1048576;

GAllocator& Alloc() { return GAllocator::GetInstance(); }

// A system allocator that records what is asked of it and can play an
// exhausted system for a number of calls.
struct SystemRecorder {
    static inline std::vector<uint64_t> sizes;
    static inline std::atomic<int> failuresLeft{0};
    static inline bool failAlways = false;

    static void* Hook(uint64_t size) {
        sizes.push_back(size);
        if (failAlways) return nullptr;
        if (failuresLeft > 0) {
            --failuresLeft;
            return nullptr;
        }
        return std::malloc(size);
    }
};

class GAllocatorTest : public testing::Test {
protected:
    void SetUp() override {
        SystemRecorder::sizes.clear();
        SystemRecorder::failuresLeft = 0;
        SystemRecorder::failAlways = false;
        GAllocator::SetSystemAllocHook(&SystemRecorder::Hook);
        // Start from empty free lists and no empty chunk.
        Alloc().Compact(-1);
        SystemRecorder::sizes.clear();
    }
    void TearDown() override { GAllocator::SetSystemAllocHook(nullptr); }

    static int CountChunkRequests() {
        int n = 0;
        for (uint64_t s : SystemRecorder::sizes) n += s == uint64_t(kChunk);
        return n;
    }
};

TEST_F(GAllocatorTest, SizeClassesShareBlocksByRoundedSize) {
    struct Case {
        uint64_t freed;
        uint64_t asked;
        bool sameBlock;
    };
    const Case cases[] = {
        {1, 8, true},       {8, 1, true},      {5, 7, true},      {9, 16, true},       {121, 128, true},
        {129, 136, true},   {136, 129, true},  {130, 129, true},  {130, 133, true},    {130, 136, true},
        {2041, 2048, true}, {128, 129, false}, {136, 137, false}, {2048, 2049, false},
    };
    for (const Case& c : cases) {
        void* p = Alloc().Allocate(c.freed);
        Alloc().Free(p, c.freed);
        void* q = Alloc().Allocate(c.asked);
        EXPECT_EQ(p == q, c.sameBlock) << c.freed << " then " << c.asked;
        Alloc().Free(q, c.asked);
    }
}

TEST_F(GAllocatorTest, MediumAndLargeRequestsReachTheSystemWithTheirSize) {
    struct Case {
        uint64_t asked;
        uint64_t systemSize;
    };
    // Medium blocks are taken at their rounded size, large ones exactly.
    const Case cases[] = {{129, 136},   {130, 136},   {1000, 1000},    {2047, 2048},
                          {2048, 2048}, {2049, 2049}, {100000, 100000}};
    std::vector<std::pair<void*, uint64_t>> held;
    for (const Case& c : cases) {
        SystemRecorder::sizes.clear();
        void* p = Alloc().Allocate(c.asked);
        held.push_back({p, c.asked});
        ASSERT_EQ(SystemRecorder::sizes.size(), 1u) << c.asked;
        EXPECT_EQ(SystemRecorder::sizes[0], c.systemSize) << c.asked;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        std::memset(p, 0xAB, c.asked);
    }
    for (auto& h : held) Alloc().Free(h.first, h.second);
    // Only the medium blocks wait on the free lists; the large ones went back.
    EXPECT_EQ(Alloc().Compact(-1), 136 + 136 + 1000 + 2048 + 2048);
}

TEST_F(GAllocatorTest, ChunkHoldsTheMiBDividedByTheBlockSize) {
    struct Case {
        uint64_t size;
        size_t blocksPerChunk;
    };
    const Case cases[] = {{8, 131072}, {24, 43690}, {128, 8192}};
    for (const Case& c : cases) {
        SystemRecorder::sizes.clear();
        std::vector<void*> blocks;
        std::vector<size_t> chunkMadeAt;
        while (chunkMadeAt.size() < 2) {
            size_t before = SystemRecorder::sizes.size();
            blocks.push_back(Alloc().Allocate(c.size));
            if (SystemRecorder::sizes.size() != before) chunkMadeAt.push_back(blocks.size());
        }
        EXPECT_EQ(chunkMadeAt[1] - chunkMadeAt[0], c.blocksPerChunk) << c.size;
        for (void* b : blocks) Alloc().Free(b, c.size);
    }
}

TEST_F(GAllocatorTest, EmptiedChunkStaysUntilFullCompaction) {
    std::vector<void*> blocks;
    for (int i = 0; i < 8192; ++i) blocks.push_back(Alloc().Allocate(128));
    const int chunks = CountChunkRequests();
    ASSERT_GE(chunks, 1);
    for (void* b : blocks) Alloc().Free(b, 128);

    // The emptied chunk is kept and serves the next request.
    SystemRecorder::sizes.clear();
    void* again = Alloc().Allocate(128);
    EXPECT_TRUE(SystemRecorder::sizes.empty());
    Alloc().Free(again, 128);

    EXPECT_EQ(Alloc().Compact(-1), chunks * kChunk);
    EXPECT_EQ(Alloc().Compact(-1), 0);
}

TEST_F(GAllocatorTest, LimitedCompactionFreesTheLargestListBlocksAndLeavesPools) {
    std::vector<void*> pooled;
    for (int i = 0; i < 8192; ++i) pooled.push_back(Alloc().Allocate(128));
    const int chunks = CountChunkRequests();
    ASSERT_GE(chunks, 1);
    for (void* b : pooled) Alloc().Free(b, 128);

    std::vector<std::pair<void*, uint64_t>> medium;
    for (uint64_t size : {136u, 1024u, 2048u})
        for (int i = 0; i < 500; ++i) medium.push_back({Alloc().Allocate(size), size});
    for (auto& m : medium) Alloc().Free(m.first, m.second);

    // 1,500 blocks on the lists: the limit takes the 1,000 largest and stops.
    EXPECT_EQ(Alloc().Compact(1000), 500 * 2048 + 500 * 1024);
    // Fewer blocks than the limit: the lists empty and the pools are compacted too.
    EXPECT_EQ(Alloc().Compact(1000), 500 * 136 + chunks * kChunk);
    EXPECT_EQ(Alloc().Compact(-1), 0);
}

TEST_F(GAllocatorTest, LimitedCompactionThatReachesItsLimitSkipsPools) {
    void* pooled = Alloc().Allocate(64);
    std::vector<void*> medium;
    for (int i = 0; i < 3; ++i) medium.push_back(Alloc().Allocate(200));
    Alloc().Free(pooled, 64);
    for (void* m : medium) Alloc().Free(m, 200);
    const int chunks = CountChunkRequests();

    EXPECT_EQ(Alloc().Compact(3), 3 * 200);
    EXPECT_EQ(Alloc().Compact(-1), chunks * kChunk);
}

TEST_F(GAllocatorTest, TenMillionAndFirstFreeCompactsAndResetsTheCount) {
    void* a = Alloc().Allocate(2048);
    void* b = Alloc().Allocate(2048);
    Alloc().SetFreeCountForTesting(9999999);
    Alloc().Free(a, 2048);  // the 10,000,000th free: only counted
    EXPECT_EQ(Alloc().GetFreeCountForTesting(), 10000000);
    Alloc().Free(b, 2048);  // the 10,000,001st free: full compaction
    EXPECT_EQ(Alloc().GetFreeCountForTesting(), 0);
    EXPECT_EQ(Alloc().Compact(-1), 0);

    // Null pointers are not counted.
    Alloc().Free(nullptr, 16);
    EXPECT_EQ(Alloc().GetFreeCountForTesting(), 0);
}

TEST_F(GAllocatorTest, IdleTickCompactsThroughTheIdler) {
    void* p = Alloc().Allocate(1500);
    Alloc().Free(p, 1500);
    GSignal<GEmptyMessage>::SendID100();
    EXPECT_EQ(Alloc().Compact(-1), 0);
}

struct LowMemoryReceiver : GReceiver<GEmptyMessage> {
    int calls = 0;
    bool release = true;
    bool allocateInside = false;
    bool innerFailed = false;

    LowMemoryReceiver() { Connect(102); }
    void Receive(int32_t id, const GEmptyMessage&) override {
        EXPECT_EQ(id, 102);
        ++calls;
        if (allocateInside) {
            try {
                GAllocator::GetInstance().Free(GAllocator::GetInstance().Allocate(5000), 5000);
            } catch (const GMemoryException&) {
                innerFailed = true;
            }
        }
        if (release) GAllocator::GetInstance().SetMemoryReleased(true);
    }
};

TEST_F(GAllocatorTest, LowMemoryReceiverThatReleasesMakesTheRetrySucceed) {
    LowMemoryReceiver receiver;
    SystemRecorder::failuresLeft = 1;
    void* p = Alloc().Allocate(4096);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_TRUE(Alloc().IsMemoryReleased());
    EXPECT_EQ(SystemRecorder::sizes, (std::vector<uint64_t>{4096, 4096}));
    Alloc().Free(p, 4096);
}

TEST_F(GAllocatorTest, ExhaustionWithoutReleaseThrowsMemoryException) {
    SystemRecorder::failAlways = true;
    // The handler ran once (one retry would have been a second request).
    try {
        Alloc().Allocate(4096);
        FAIL() << "no exception";
    } catch (const std::bad_alloc& e) {
        const auto* memory = dynamic_cast<const GMemoryException*>(&e);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->GetCode(), 2451);
        EXPECT_STREQ(e.what(), std::bad_alloc().what());
    }
    EXPECT_EQ(SystemRecorder::sizes.size(), 1u);
    EXPECT_THROW(Alloc().Allocate(64 * 1024), GException);

    // A receiver that does not report a release does not save the request.
    LowMemoryReceiver receiver;
    receiver.release = false;
    EXPECT_THROW(Alloc().Allocate(4096), GMemoryException);
    EXPECT_EQ(receiver.calls, 1);

    // The handler's budget came back: a later shortage is handled again.
    SystemRecorder::failAlways = false;
    SystemRecorder::failuresLeft = 1;
    receiver.release = true;
    void* p = Alloc().Allocate(4096);
    EXPECT_EQ(receiver.calls, 2);
    Alloc().Free(p, 4096);
}

TEST_F(GAllocatorTest, ShortageInsideTheHandlerFailsAtOnce) {
    LowMemoryReceiver receiver;
    receiver.allocateInside = true;
    // The outer request and the receiver's own request fail; then memory is back.
    SystemRecorder::failuresLeft = 2;
    void* p = Alloc().Allocate(4096);
    EXPECT_TRUE(receiver.innerFailed);
    EXPECT_EQ(receiver.calls, 1);
    Alloc().Free(p, 4096);
}

TEST_F(GAllocatorTest, ShortageForANewChunkRunsTheHandler) {
    // Fill whatever chunks the 96-byte pool has, so the next request needs a new one.
    std::vector<void*> blocks;
    SystemRecorder::sizes.clear();
    while (CountChunkRequests() == 0) blocks.push_back(Alloc().Allocate(96));
    for (size_t i = 1; i < 1048576 / 96; ++i) blocks.push_back(Alloc().Allocate(96));

    LowMemoryReceiver receiver;
    receiver.release = false;
    SystemRecorder::failAlways = true;
    EXPECT_THROW(Alloc().Allocate(96), GMemoryException);
    EXPECT_EQ(receiver.calls, 1);
    SystemRecorder::failAlways = false;
    for (void* b : blocks) Alloc().Free(b, 96);
}

// The reserve is given up before the low-memory receivers run and taken
// again when the handler returns.
TEST_F(GAllocatorTest, ReserveIsFreedWhileTheHandlerRunsAndTakenAgain) {
    struct ReserveWatcher : LowMemoryReceiver {
        int heldInside = -1;
        void Receive(int32_t id, const GEmptyMessage& m) override {
            heldInside = GAllocator::IsReserveHeldForTesting();
            LowMemoryReceiver::Receive(id, m);
        }
    } receiver;
    SystemRecorder::failuresLeft = 1;
    void* p = Alloc().Allocate(4096);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.heldInside, 0);
    EXPECT_TRUE(GAllocator::IsReserveHeldForTesting());
    Alloc().Free(p, 4096);
}

struct PreviousHandlerScope {
    static inline int calls = 0;
    GAllocator::PreviousHandler saved;
    explicit PreviousHandlerScope(GAllocator::PreviousHandler h) {
        calls = 0;
        saved = GAllocator::GetInstance().SetPreviousHandlerForTesting(h);
    }
    ~PreviousHandlerScope() { GAllocator::GetInstance().SetPreviousHandlerForTesting(saved); }
};

TEST_F(GAllocatorTest, PreviousHandlerThatReturnsMakesTheRetrySucceed) {
    LowMemoryReceiver receiver;
    receiver.release = false;
    PreviousHandlerScope previous([] { ++PreviousHandlerScope::calls; });
    SystemRecorder::failuresLeft = 1;
    void* p = Alloc().Allocate(4096);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PreviousHandlerScope::calls, 1);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_FALSE(Alloc().IsMemoryReleased());
    EXPECT_EQ(SystemRecorder::sizes, (std::vector<uint64_t>{4096, 4096}));
    EXPECT_TRUE(GAllocator::IsReserveHeldForTesting());
    Alloc().Free(p, 4096);
}

TEST_F(GAllocatorTest, PreviousHandlerThatThrowsWithoutReleaseEndsInMemoryException) {
    LowMemoryReceiver receiver;
    receiver.release = false;
    PreviousHandlerScope previous([] {
        ++PreviousHandlerScope::calls;
        throw std::bad_alloc();
    });
    SystemRecorder::failuresLeft = 1;
    EXPECT_THROW(Alloc().Allocate(4096), GMemoryException);
    EXPECT_EQ(PreviousHandlerScope::calls, 1);
    EXPECT_EQ(receiver.calls, 1);
    // No retry was made.
    EXPECT_EQ(SystemRecorder::sizes, (std::vector<uint64_t>{4096}));

    // With a release reported, the same previous handler's failure is forgiven.
    receiver.release = true;
    SystemRecorder::sizes.clear();
    SystemRecorder::failuresLeft = 1;
    void* p = Alloc().Allocate(4096);
    EXPECT_EQ(PreviousHandlerScope::calls, 2);
    EXPECT_TRUE(GAllocator::IsReserveHeldForTesting());
    Alloc().Free(p, 4096);
}

struct SmallObject : GFastAllocatable {
    virtual ~SmallObject() = default;
    char bytes[8];
};

struct LargerObject : SmallObject {
    char more[84];
};

TEST_F(GAllocatorTest, FastAllocatableFreesWithTheDynamicSize) {
    SmallObject* first = new LargerObject();
    delete first;  // through the base: the virtual destructor passes the full size
    auto* second = new LargerObject();
    EXPECT_EQ(static_cast<SmallObject*>(second), first);
    delete second;

    // An object of another size class does not take that block.
    auto* small = new SmallObject();
    EXPECT_NE(small, first);
    delete small;
}

TEST_F(GAllocatorTest, ConcurrentUseKeepsBlocksApart) {
    GAllocator::SetSystemAllocHook(nullptr);
    std::atomic<int> corrupt{0};
    auto work = [&](unsigned seed) {
        std::vector<std::pair<unsigned char*, uint64_t>> held;
        for (int round = 0; round < 20000; ++round) {
            seed = seed * 1103515245u + 12345u;
            const uint64_t size = 1 + (seed >> 8) % 3000;
            auto* p = static_cast<unsigned char*>(Alloc().Allocate(size));
            std::memset(p, static_cast<int>(size & 0xFF), size);
            held.push_back({p, size});
            if (held.size() > 64 || (seed & 1)) {
                auto [q, n] = held[(seed >> 4) % held.size()];
                for (uint64_t i = 0; i < n; ++i)
                    if (q[i] != static_cast<unsigned char>(n & 0xFF)) {
                        ++corrupt;
                        break;
                    }
                Alloc().Free(q, n);
                held[(seed >> 4) % held.size()] = held.back();
                held.pop_back();
            }
            if (round % 5000 == 0) Alloc().CompactForIdle();
        }
        for (auto [q, n] : held) Alloc().Free(q, n);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) threads.emplace_back(work, t + 1);
    for (auto& t : threads) t.join();
    EXPECT_EQ(corrupt.load(), 0);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_WITH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TEST_WITH_ASAN 1
#endif

#ifdef TEST_WITH_ASAN
TEST(GAllocatorDeathTest, UseOfAFreedPoolBlockIsCaught) {
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(GAllocator::GetInstance().Allocate(16));
            GAllocator::GetInstance().Free(const_cast<char*>(p), 16);
            p[3] = 1;
        },
        "use-after-poison");
}

TEST(GAllocatorDeathTest, UseOfAFreedListBlockIsCaught) {
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(GAllocator::GetInstance().Allocate(500));
            GAllocator::GetInstance().Free(const_cast<char*>(p), 500);
            p[100] = 1;
        },
        "use-after-poison");
}

TEST(GAllocatorDeathTest, BytesPastTheAskedSizeAreCaught) {
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(GAllocator::GetInstance().Allocate(13));
            p[13] = 1;
        },
        "use-after-poison");
}

TEST(GAllocatorDeathTest, DoubleFreeIsCaught) {
    EXPECT_DEATH(
        {
            void* p = GAllocator::GetInstance().Allocate(40);
            GAllocator::GetInstance().Free(p, 40);
            GAllocator::GetInstance().Free(p, 40);
        },
        "freed twice");
}
#endif

}  // namespace
