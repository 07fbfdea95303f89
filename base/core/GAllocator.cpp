#include "base/core/GAllocator.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/core/GException.h"
#include "base/core/GRecursiveMutex.h"
#include "base/core/GSignal.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define G_ALLOCATOR_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define G_ALLOCATOR_ASAN 1
#endif

#ifdef G_ALLOCATOR_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define G_ALLOCATOR_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define G_ALLOCATOR_TSAN 1
#endif

// Which lock guards what.
//
//   A thread's cache (GAllocatorThreadCache: its bins, medium bins, byte
//   count, free credit and epoch): its own thread, no lock. No other thread
//   reads it; the cache of an ending thread goes back under the mutex.
//
//   A size's shared store (Transfer: count, slots, and the list of medium
//   blocks past the slots): that store's spin lock.
//
//   The mutex (Imp::mutex): everything in the pools, that is every
//   GAllocatorPool (chunks, available) and every GAllocatorChunk (its
//   bitmap, freeBlocks, scanFrom, next, nextAvailable); the entries of the
//   chunk map; previousHandler. Pool blocks enter or leave a chunk only
//   under it: TakeBlocks, PutBlock, AddChunk, FindChunk and their callers
//   DrainBin, DrainCache, DrainTransfers and CheckEpoch check that the
//   calling thread holds it, in debug and sanitizer builds.
//
//   No lock (atomics): freeCount, memoryReleased, the drain epoch, the
//   reserve and the handler's budget, the allocation hook, the instance, and
//   the chunk map's leaves (made once, with a compare-and-swap).
//
// Order: the mutex first, a spin lock after it; never two spin locks at once.
// A thread that holds a spin lock and needs the mutex lets the spin lock go
// first. Nothing allocates from or returns to the system allocator under the
// mutex except the stacks of the calling thread's own cache.
#if !defined(NDEBUG) || defined(VANDREL_SANITIZE) || defined(G_ALLOCATOR_ASAN) || defined(G_ALLOCATOR_TSAN)
#define G_ALLOCATOR_CHECK_LOCKS 1
#endif

namespace {

constexpr int kChunkShift = 20;
constexpr uint64_t kChunkBytes = uint64_t{1} << kChunkShift;
constexpr uint64_t kPoolMax = 128;
constexpr int kPoolCount = static_cast<int>(kPoolMax / 8);
constexpr uint64_t kListMax = 2048;
constexpr uint64_t kReserveBytes = 10485760;
constexpr int32_t kFreesPerCompaction = 10000000;
constexpr int32_t kIdleLimit = 1000;
constexpr int32_t kLowMemorySignal = 102;
// Large blocks of at least a huge page ask for huge pages over the whole
// huge pages they contain: a table or buffer of megabytes read at random
// then costs few translation misses, and no memory outside the block is
// touched by the hint.
constexpr uintptr_t kHugePage = uintptr_t{1} << 21;

// A thread keeps up to limit free blocks per size class. The limit starts
// small and doubles each time the class goes to the shared pools, so a thread
// that uses a class heavily takes the lock once per thousand blocks and an
// idle one holds little. The top limit leaves room for a thousand blocks
// taken and given back in a row whatever the cache held before.
constexpr uint32_t kCacheStartLimit = 32;
constexpr uint32_t kCacheMaxLimit = 2048;
// Frees a thread counts on its own before it adds them to the shared count.
constexpr int32_t kFreeCreditMax = 16384;

// Medium blocks (129 to 2048 bytes) by rounded size: index r / 8 - 17.
constexpr int kMediumCount = static_cast<int>((kListMax - kPoolMax) / 8);
// A thread keeps up to limit free medium blocks per size; the limit starts
// here and doubles each time the size goes to the shared store, up to the
// blocks of kMediumCacheBytes and at most kMediumSlots. All sizes together
// hold at most kMediumThreadBytes: a free past that first gives half of every
// size to the stores.
constexpr uint32_t kMediumStartLimit = 16;
constexpr uint32_t kMediumSlots = 1024;
constexpr uint64_t kMediumCacheBytes = 2097152;
constexpr uint64_t kMediumThreadBytes = 4194304;
// Free blocks a size's shared store keeps as pointers (pool sizes: before
// they go back to the pools; medium sizes: before they go on its list).
constexpr uint32_t kTransferMax = 4 * kCacheMaxLimit;
constexpr uint32_t kMediumTransferMax = 4096;

// Free blocks inside pools, thread caches and on the free lists are poisoned
// under the address sanitizer, so a use after free of a pooled block is still
// caught; the bytes past the size asked for stay poisoned while the block is out.
#ifdef G_ALLOCATOR_ASAN
inline void Poison(void* p, uint64_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
inline void Unpoison(void* p, uint64_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
// A block given back while already poisoned is freed twice (or was never ours).
inline void CheckNotFree(void* p, uint64_t size) {
    if (__asan_address_is_poisoned(p)) {
        std::fprintf(stderr, "GAllocator: block %p of %llu bytes freed twice or not allocated\n", p,
                     static_cast<unsigned long long>(size));
        __sanitizer_print_stack_trace();
        std::abort();
    }
}
#else
inline void Poison(void*, uint64_t) {}
inline void Unpoison(void*, uint64_t) {}
inline void CheckNotFree(void*, uint64_t) {}
#endif

#ifdef G_ALLOCATOR_CHECK_LOCKS
[[noreturn]] __attribute__((noinline, cold)) void LockMissing(const char* lock, const char* function) {
    std::fprintf(stderr, "GAllocator: %s runs without %s\n", function, lock);
    std::abort();
}
// The tokens of a thread: any address of its own.
__attribute__((tls_model("initial-exec"))) thread_local char tThreadToken;
// How deep the calling thread holds the allocator's mutex.
__attribute__((tls_model("initial-exec"))) thread_local int32_t tMutexDepth = 0;
#define G_ALLOCATOR_REQUIRE(held, lock) ((held) ? (void)0 : LockMissing(lock, __func__))
#else
#define G_ALLOCATOR_REQUIRE(held, lock) ((void)0)
#endif

inline void HandOut(void* block, uint64_t size, uint64_t blockSize) {
    Poison(block, blockSize);
    Unpoison(block, size);
}

inline void*& NextOf(void* block) { return *static_cast<void**>(block); }

inline uint64_t RoundUp8(uint64_t size) { return (size + 7) & ~uint64_t(7); }

// Pool index of a size of 1 to 128 bytes.
inline int PoolIndex(uint64_t size) { return static_cast<int>((size - 1) >> 3); }

// Index of a size of 129 to 2048 bytes, and the rounded size of an index.
inline int MediumIndex(uint64_t size) { return static_cast<int>((size - kPoolMax - 1) >> 3); }
inline uint64_t MediumSize(int index) { return (static_cast<uint64_t>(index) + 17) * 8; }
inline uint32_t MediumMaxLimit(int index) {
    return static_cast<uint32_t>(
        std::clamp<uint64_t>(kMediumCacheBytes / MediumSize(index), 32, kMediumSlots));
}

// A free medium block past what its size's store keeps as pointers is linked
// through its first word, which stays readable (the leak checker follows the
// list through it); the rest of a free block is poisoned.
constexpr uint64_t kLinkBytes = sizeof(void*);

// Guards one size's shared blocks for the moment it takes to hand over a
// batch; a holder that is preempted is waited for by yielding.
class GAllocatorSpinLock {
public:
    void Lock() {
        int spins = 0;
        while (held.exchange(true, std::memory_order_acquire)) {
            while (held.load(std::memory_order_relaxed)) {
                if (++spins < 256) {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                } else {
                    sched_yield();
                }
            }
        }
#ifdef G_ALLOCATOR_CHECK_LOCKS
        owner.store(&tThreadToken, std::memory_order_relaxed);
#endif
    }
    void Unlock() {
#ifdef G_ALLOCATOR_CHECK_LOCKS
        owner.store(nullptr, std::memory_order_relaxed);
#endif
        held.store(false, std::memory_order_release);
    }
#ifdef G_ALLOCATOR_CHECK_LOCKS
    bool IsHeldByThisThread() const { return owner.load(std::memory_order_relaxed) == &tThreadToken; }
#endif

private:
    std::atomic<bool> held{false};
#ifdef G_ALLOCATOR_CHECK_LOCKS
    std::atomic<const char*> owner{nullptr};
#endif
};

// Holds one of the allocator's locks for a scope.
template <class Lock>
class GAllocatorScope {
public:
    explicit GAllocatorScope(Lock& l) : lock(l) { lock.Lock(); }
    ~GAllocatorScope() { lock.Unlock(); }
    GAllocatorScope(const GAllocatorScope&) = delete;
    GAllocatorScope& operator=(const GAllocatorScope&) = delete;

private:
    Lock& lock;
};
using GSpinLocker = GAllocatorScope<GAllocatorSpinLock>;

// Free blocks of one size on their way between threads, moved as arrays of
// pointers under a short lock: pool blocks from the threads that freed them
// to the threads that take them (the pools have the rest), medium blocks
// likewise, with the ones past the array on a list.
struct alignas(64) Transfer {
    GAllocatorSpinLock lock;
    uint32_t count = 0;
    uint32_t capacity = 0;
    void** slots = nullptr;
    void* list = nullptr;

    // Medium sizes, under the lock.
    void PutLocked(void* const* blocks, uint32_t n) {
        G_ALLOCATOR_REQUIRE(lock.IsHeldByThisThread(), "the store's lock");
        const uint32_t fit = std::min(n, capacity - count);
        std::memcpy(slots + count, blocks, fit * sizeof(void*));
        count += fit;
        for (uint32_t i = fit; i < n; ++i) {
            Unpoison(blocks[i], kLinkBytes);
            NextOf(blocks[i]) = list;
            list = blocks[i];
        }
    }
    uint32_t TakeLocked(void** out, uint32_t n) {
        G_ALLOCATOR_REQUIRE(lock.IsHeldByThisThread(), "the store's lock");
        const uint32_t fromSlots = std::min(n, count);
        count -= fromSlots;
        std::memcpy(out, slots + count, fromSlots * sizeof(void*));
        uint32_t got = fromSlots;
        while (got < n && list) {
            void* block = list;
            list = NextOf(block);
            Poison(block, kLinkBytes);
            out[got++] = block;
        }
        return got;
    }
};

std::atomic<GAllocator::SystemAllocHook> gSystemAllocHook{nullptr};

// The system allocation under everything the allocator hands out. Like
// operator new, it runs the installed out-of-memory handler until the request
// succeeds or the handler throws.
void* SystemAllocate(uint64_t size) {
    for (;;) {
        GAllocator::SystemAllocHook hook = gSystemAllocHook.load(std::memory_order_acquire);
        void* p = hook ? hook(size) : std::malloc(size);
        if (p) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void SystemFree(void* p) { std::free(p); }

// The reserve that the out-of-memory handler gives up first, and the
// handler's re-entry budget (process-wide: while one thread is inside the
// handler, another that runs out of memory fails at once).
std::atomic<char*> gReserve{nullptr};
std::atomic<int32_t> gHandlerBudget{1};

// Raised by the out-of-memory handler: every thread empties its cache into
// the pools the next time it takes the lock.
std::atomic<uint32_t> gDrainEpoch{0};

}  // namespace

// A chunk's free blocks are the set bits of its bitmap (bit i: the block at
// i * blockSize). Blocks are taken lowest address first, so a new chunk hands
// out its blocks in address order, and neither taking nor returning a block
// touches the block's own memory.
struct GAllocatorChunk {
    char* memory;
    uint64_t blockSize;
    uint32_t freeBlocks;
    uint32_t totalBlocks;
    GAllocatorChunk* next;
    // Next chunk of the pool with free blocks; a chunk is on that stack exactly
    // while it has any.
    GAllocatorChunk* nextAvailable;
    uint32_t words;
    // No word below this one has a set bit.
    uint32_t scanFrom;

    uint64_t* Bits() { return reinterpret_cast<uint64_t*>(this + 1); }
    bool Contains(const void* p) const {
        auto a = reinterpret_cast<uintptr_t>(p);
        auto base = reinterpret_cast<uintptr_t>(memory);
        return a >= base && a - base < kChunkBytes;
    }
};

struct GAllocatorPool {
    uint64_t blockSize = 0;
    // offset * divide >> 40 is offset / blockSize for every offset in a chunk.
    uint64_t divide = 0;
    GAllocatorChunk* chunks = nullptr;
    GAllocatorChunk* available = nullptr;
};

// One thread's free blocks of each pool size, as stacks of pointers: the
// thread pushes and pops without a lock and without touching the blocks.
// Every stack starts in one block beside the bins, so the tops of a thread's
// stacks share a few pages; a stack whose limit grows past it moves to an
// array of its own.
struct GAllocatorThreadCache {
    struct Bin {
        void** slots;
        uint32_t count;
        uint32_t limit;
        uint32_t capacity;
    };
    // Frees the thread may still count on its own, and what it was granted.
    int32_t credit;
    int32_t granted;
    uint32_t epoch;
    // Bytes of the medium blocks held, at their rounded sizes.
    uint64_t mediumBytes;
    Bin bins[kPoolCount];
    Bin medium[kMediumCount];
    void* initial[kPoolCount * kCacheStartLimit + kMediumCount * kMediumStartLimit];

    bool IsInitial(const Bin& bin) const {
        return bin.slots >= initial && bin.slots < initial + sizeof(initial) / sizeof(initial[0]);
    }
    // Raises the bin's limit, moving its stack to a larger array when needed;
    // without the memory for one the limit stays.
    void Grow(Bin& bin, uint32_t limit) {
        if (limit > bin.capacity) {
            auto* slots = static_cast<void**>(std::malloc(limit * sizeof(void*)));
            if (!slots) return;
            std::memcpy(slots, bin.slots, bin.count * sizeof(void*));
            if (!IsInitial(bin)) std::free(bin.slots);
            bin.slots = slots;
            bin.capacity = limit;
        }
        bin.limit = limit;
    }
    void** MediumHome(int index) {
        return initial + kPoolCount * kCacheStartLimit + index * kMediumStartLimit;
    }
    // Moves a stack of at most limit blocks back to its place in the first block.
    void Shrink(Bin& bin, void** home, uint32_t limit) {
        if (IsInitial(bin) || bin.count > limit) return;
        std::memcpy(home, bin.slots, bin.count * sizeof(void*));
        std::free(bin.slots);
        bin.slots = home;
        bin.capacity = bin.limit = limit;
    }
    void FreeStacks() {
        for (Bin& bin : bins)
            if (!IsInitial(bin)) std::free(bin.slots);
        for (Bin& bin : medium)
            if (!IsInitial(bin)) std::free(bin.slots);
    }
};

namespace {

// The calling thread's cache. Plain pointers, so reaching them costs no
// initialisation check; the cache goes back to the pools in the destructor
// of a thread-specific key, which runs after the thread's C++ thread_local
// destructors (whose frees it still takes). A thread that frees or allocates
// after that goes to the pools directly.
__attribute__((tls_model("initial-exec"))) thread_local GAllocatorThreadCache* tCache = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local bool tCacheGone = false;

// Address to chunk: granules of 1 MiB, two-level. A chunk is not aligned, so
// one granule may hold the end of one chunk and the start of the next.
struct ChunkMapEntry {
    GAllocatorChunk* chunk[2];
};
constexpr int kAddressBits = 48;
constexpr int kLeafBits = 14;
constexpr int kTopBits = kAddressBits - kChunkShift - kLeafBits;
std::atomic<ChunkMapEntry*> gChunkMap[uint64_t{1} << kTopBits];

// The entry of a granule, made when make is set; null when the address is out
// of the map's range or the leaf cannot be made.
ChunkMapEntry* MapEntry(uint64_t granule, bool make) {
    const uint64_t top = granule >> kLeafBits;
    if (top >> kTopBits) return nullptr;
    ChunkMapEntry* leaf = gChunkMap[top].load(std::memory_order_acquire);
    if (!leaf && make) {
        // Taken from the system directly: the leaves are few, never given
        // back, and not part of what the allocation hook sees.
        auto* fresh =
            static_cast<ChunkMapEntry*>(std::calloc(uint64_t{1} << kLeafBits, sizeof(ChunkMapEntry)));
        if (!fresh) return nullptr;
        if (gChunkMap[top].compare_exchange_strong(leaf, fresh, std::memory_order_acq_rel)) {
            leaf = fresh;
        } else {
            std::free(fresh);
        }
    }
    return leaf ? &leaf[granule & ((uint64_t{1} << kLeafBits) - 1)] : nullptr;
}

uint64_t FirstGranule(const GAllocatorChunk* c) {
    return reinterpret_cast<uintptr_t>(c->memory) >> kChunkShift;
}
uint64_t LastGranule(const GAllocatorChunk* c) {
    return (reinterpret_cast<uintptr_t>(c->memory) + kChunkBytes - 1) >> kChunkShift;
}

// The allocator's mutex. Recursive: the out-of-memory handler and the idle
// compaction may come back here on a thread that holds it. Checked builds
// know whether the calling thread holds it.
class GAllocatorMutex {
public:
    void Lock() {
        mutex.Lock();
#ifdef G_ALLOCATOR_CHECK_LOCKS
        ++tMutexDepth;
#endif
    }
    void Unlock() {
#ifdef G_ALLOCATOR_CHECK_LOCKS
        --tMutexDepth;
#endif
        mutex.Unlock();
    }
#ifdef G_ALLOCATOR_CHECK_LOCKS
    static bool IsHeldByThisThread() { return tMutexDepth > 0; }
#endif

private:
    GRecursiveMutex mutex;
};

using GAllocatorLocker = GAllocatorScope<GAllocatorMutex>;

#define G_ALLOCATOR_REQUIRE_MUTEX() \
    G_ALLOCATOR_REQUIRE(GAllocatorMutex::IsHeldByThisThread(), "the allocator's mutex")

}  // namespace

struct GAllocator::Imp {
    // Guards the pools (see the lock map at the top). No system allocation or
    // release is made while it is held, so the handler never runs under it.
    GAllocatorMutex mutex;
    // Pool of the rounded size s at index s / 8 - 1 (8 to 128 bytes).
    GAllocatorPool pools[kPoolCount];
    Transfer transfers[kPoolCount];
    // Shared free blocks of the rounded size r at index r / 8 - 17 (136 to 2048).
    Transfer medium[kMediumCount];
    // The stores' arrays, from the system directly: their pages are touched
    // only as far as they are used.
    void** transferStorage = nullptr;
    std::atomic<bool> memoryReleased{false};
    // Threads add their own counts in batches.
    std::atomic<int32_t> freeCount{0};
    // Under the mutex.
    std::new_handler previousHandler = nullptr;
    pthread_key_t cacheKey{};
    bool cacheKeyMade = false;

    // Under the mutex; each checks that the calling thread holds it.
    uint32_t TakeBlocks(GAllocatorPool& pool, void** out, uint32_t n);
    void PutBlock(GAllocatorPool& pool, void* block);
    void AddChunk(GAllocatorPool& pool, GAllocatorChunk* chunk);
    GAllocatorChunk* FindChunk(GAllocatorPool& pool, const void* p);
    void DrainBin(GAllocatorThreadCache& cache, int index, uint32_t n);
    void DrainCache(GAllocatorThreadCache& cache);
    void DrainTransfers();
    void CheckEpoch(GAllocatorThreadCache& cache);
    // Without the mutex: each takes it, or a store's spin lock, for what it
    // touches outside the calling thread's cache.
    void CheckEpochUnlocked(GAllocatorThreadCache& cache);
    void SpillBin(GAllocatorThreadCache& cache, int index, uint32_t n);
    uint32_t TakeTransfer(int index, void** out, uint32_t n);
    void FlushMedium(GAllocatorThreadCache& cache, int index, uint32_t n);
    void TrimMedium(GAllocatorThreadCache& cache);
    // Each answers whether this free is the one that brings the full
    // compaction; none needs the lock.
    bool AddFrees(int64_t n);
    bool ReportFrees(GAllocatorThreadCache& cache, int32_t extra);
    bool CountFree();

    GAllocatorThreadCache* CurrentCache();
    __attribute__((noinline)) void* AllocateSlow(uint64_t size);
    __attribute__((noinline)) void* AllocateMedium(uint64_t size);
    __attribute__((noinline)) void* AllocateLarger(uint64_t size);
    bool FreeToPool(void* ptr, uint64_t size);
    bool FreeMedium(void* ptr, uint64_t size);
    GAllocatorChunk* NewChunk(uint64_t blockSize);
    static void ReleaseThreadCache(void*);
};

// Runs when a thread that has a cache ends.
void GAllocator::Imp::ReleaseThreadCache(void*) {
    GAllocatorThreadCache* cache = tCache;
    tCache = nullptr;
    tCacheGone = true;
    if (!cache) return;
    GAllocator& allocator = GAllocator::GetInstance();
    {
        GAllocatorLocker lock(allocator.imp->mutex);
        allocator.imp->DrainCache(*cache);
    }
    const bool compact = allocator.imp->ReportFrees(*cache, 0);
    cache->FreeStacks();
    std::free(cache);
    if (compact) allocator.Compact(-1);
}

GAllocatorChunk* GAllocator::Imp::FindChunk(GAllocatorPool& pool, const void* p) {
    G_ALLOCATOR_REQUIRE_MUTEX();
    const uint64_t granule = reinterpret_cast<uintptr_t>(p) >> kChunkShift;
    if (ChunkMapEntry* e = MapEntry(granule, false)) {
        for (GAllocatorChunk* c : e->chunk)
            if (c && c->Contains(p)) return c;
        return nullptr;
    }
    // Outside the map's range: such chunks are found by walking the list.
    for (GAllocatorChunk* c = pool.chunks; c; c = c->next)
        if (c->Contains(p)) return c;
    return nullptr;
}

uint32_t GAllocator::Imp::TakeBlocks(GAllocatorPool& pool, void** out, uint32_t n) {
    G_ALLOCATOR_REQUIRE_MUTEX();
    uint32_t got = 0;
    while (got < n) {
        GAllocatorChunk* chunk = pool.available;
        if (!chunk) break;
        uint64_t* bits = chunk->Bits();
        const uint64_t size = chunk->blockSize;
        uint32_t w = chunk->scanFrom;
        while (got < n && chunk->freeBlocks > 0) {
            uint64_t word = bits[w];
            if (word == 0) {
                ++w;
                continue;
            }
            do {
                const int bit = __builtin_ctzll(word);
                word &= word - 1;
                out[got++] = chunk->memory + (uint64_t{w} * 64 + static_cast<uint64_t>(bit)) * size;
                --chunk->freeBlocks;
            } while (word && got < n);
            bits[w] = word;
        }
        chunk->scanFrom = w;
        if (chunk->freeBlocks == 0) pool.available = chunk->nextAvailable;
    }
    return got;
}

void GAllocator::Imp::PutBlock(GAllocatorPool& pool, void* block) {
    G_ALLOCATOR_REQUIRE_MUTEX();
    GAllocatorChunk* chunk = FindChunk(pool, block);
    // A pointer in no chunk of the pool was freed with the wrong size or never
    // came from here: leave it rather than corrupt a chunk.
    assert(chunk && chunk->blockSize == pool.blockSize &&
           "GAllocator::Free: block not in the pool of its size");
    if (!chunk || chunk->blockSize != pool.blockSize) return;
    const uint64_t offset = static_cast<uint64_t>(static_cast<char*>(block) - chunk->memory);
    const uint64_t index = (offset * pool.divide) >> 40;
    assert(index * pool.blockSize == offset && "GAllocator::Free: pointer inside a block");
    uint64_t& word = chunk->Bits()[index / 64];
    const uint64_t bit = uint64_t{1} << (index % 64);
    assert(!(word & bit) && "GAllocator::Free: block freed twice");
    if ((word & bit) || index * pool.blockSize != offset) return;
    word |= bit;
    chunk->scanFrom = std::min(chunk->scanFrom, static_cast<uint32_t>(index / 64));
    if (chunk->freeBlocks++ == 0) {
        chunk->nextAvailable = pool.available;
        pool.available = chunk;
    }
}

void GAllocator::Imp::AddChunk(GAllocatorPool& pool, GAllocatorChunk* chunk) {
    G_ALLOCATOR_REQUIRE_MUTEX();
    chunk->next = pool.chunks;
    pool.chunks = chunk;
    chunk->nextAvailable = pool.available;
    pool.available = chunk;
    for (uint64_t g = FirstGranule(chunk); g <= LastGranule(chunk); ++g) {
        ChunkMapEntry* e = MapEntry(g, false);
        if (!e) continue;  // out of range: found by the list walk
        GAllocatorChunk*& slot = e->chunk[0] ? e->chunk[1] : e->chunk[0];
        slot = chunk;
    }
}

// A new chunk, every block free. Made outside the lock.
GAllocatorChunk* GAllocator::Imp::NewChunk(uint64_t blockSize) {
    const auto total = static_cast<uint32_t>(kChunkBytes / blockSize);
    const uint32_t words = (total + 63) / 64;
    auto* chunk =
        static_cast<GAllocatorChunk*>(SystemAllocate(sizeof(GAllocatorChunk) + words * sizeof(uint64_t)));
    char* memory;
    try {
        memory = static_cast<char*>(SystemAllocate(kChunkBytes));
    } catch (...) {
        SystemFree(chunk);
        throw;
    }
    chunk->memory = memory;
    const auto base = reinterpret_cast<uintptr_t>(memory);
    for (uint64_t g = base >> kChunkShift; g <= (base + kChunkBytes - 1) >> kChunkShift; ++g) {
        if (!MapEntry(g, true) && !((g >> kLeafBits) >> kTopBits)) {
            SystemFree(memory);
            SystemFree(chunk);
            throw GMemoryException();
        }
    }
    uint64_t* bits = chunk->Bits();
    std::memset(bits, 0xFF, words * sizeof(uint64_t));
    if (total % 64) bits[words - 1] = (uint64_t{1} << (total % 64)) - 1;
    Poison(memory, kChunkBytes);
    chunk->blockSize = blockSize;
    chunk->freeBlocks = total;
    chunk->totalBlocks = total;
    chunk->next = nullptr;
    chunk->nextAvailable = nullptr;
    chunk->words = words;
    chunk->scanFrom = 0;
    return chunk;
}

void GAllocator::Imp::DrainBin(GAllocatorThreadCache& cache, int index, uint32_t n) {
    G_ALLOCATOR_REQUIRE_MUTEX();
    GAllocatorThreadCache::Bin& bin = cache.bins[index];
    n = std::min(n, bin.count);
    GAllocatorPool& pool = pools[index];
    // The oldest blocks go; the ones freed last stay for reuse.
    void** slots = bin.slots;
    for (uint32_t i = 0; i < n; ++i) PutBlock(pool, slots[i]);
    std::memmove(slots, slots + n, (bin.count - n) * sizeof(void*));
    bin.count -= n;
}

void GAllocator::Imp::DrainCache(GAllocatorThreadCache& cache) {
    G_ALLOCATOR_REQUIRE_MUTEX();
    for (int i = 0; i < kPoolCount; ++i) {
        DrainBin(cache, i, cache.bins[i].count);
        cache.bins[i].limit = kCacheStartLimit;
    }
    for (int i = 0; i < kMediumCount; ++i) {
        FlushMedium(cache, i, cache.medium[i].count);
        cache.medium[i].limit = kMediumStartLimit;
    }
}

void GAllocator::Imp::DrainTransfers() {
    G_ALLOCATOR_REQUIRE_MUTEX();
    for (int i = 0; i < kPoolCount; ++i) {
        Transfer& t = transfers[i];
        GSpinLocker locked(t.lock);
        for (uint32_t k = 0; k < t.count; ++k) PutBlock(pools[i], t.slots[k]);
        t.count = 0;
    }
}

void GAllocator::Imp::CheckEpoch(GAllocatorThreadCache& cache) {
    G_ALLOCATOR_REQUIRE_MUTEX();
    const uint32_t epoch = gDrainEpoch.load(std::memory_order_relaxed);
    if (cache.epoch == epoch) return;
    cache.epoch = epoch;
    DrainCache(cache);
}

void GAllocator::Imp::CheckEpochUnlocked(GAllocatorThreadCache& cache) {
    if (cache.epoch == gDrainEpoch.load(std::memory_order_relaxed)) return;
    GAllocatorLocker lock(mutex);
    CheckEpoch(cache);
}

// The oldest n blocks of a bin go to the size's transfer, or to the pool
// when the transfer is full.
void GAllocator::Imp::SpillBin(GAllocatorThreadCache& cache, int index, uint32_t n) {
    GAllocatorThreadCache::Bin& bin = cache.bins[index];
    n = std::min(n, bin.count);
    void** slots = bin.slots;
    Transfer& t = transfers[index];
    bool moved = false;
    {
        GSpinLocker locked(t.lock);
        if (t.count + n <= kTransferMax) {
            std::memcpy(t.slots + t.count, slots, n * sizeof(void*));
            t.count += n;
            moved = true;
        }
    }
    if (!moved) {
        // Back into their chunks, under the mutex, taken once the store's
        // lock is let go.
        GAllocatorLocker lock(mutex);
        DrainBin(cache, index, n);
        return;
    }
    std::memmove(slots, slots + n, (bin.count - n) * sizeof(void*));
    bin.count -= n;
}

uint32_t GAllocator::Imp::TakeTransfer(int index, void** out, uint32_t n) {
    Transfer& t = transfers[index];
    GSpinLocker locked(t.lock);
    n = std::min(n, t.count);
    t.count -= n;
    std::memcpy(out, t.slots + t.count, n * sizeof(void*));
    return n;
}

// The oldest half of a medium bin goes to the size's store.
void GAllocator::Imp::FlushMedium(GAllocatorThreadCache& cache, int index, uint32_t n) {
    GAllocatorThreadCache::Bin& bin = cache.medium[index];
    n = std::min(n, bin.count);
    if (n == 0) return;
    void** slots = bin.slots;
    {
        Transfer& t = medium[index];
        GSpinLocker locked(t.lock);
        t.PutLocked(slots, n);
    }
    std::memmove(slots, slots + n, (bin.count - n) * sizeof(void*));
    bin.count -= n;
    cache.mediumBytes -= n * MediumSize(index);
}

// Half of every medium size goes to the stores and every limit halves, so
// sizes the thread uses little go back to their place in the first block.
void GAllocator::Imp::TrimMedium(GAllocatorThreadCache& cache) {
    for (int i = 0; i < kMediumCount; ++i) {
        GAllocatorThreadCache::Bin& bin = cache.medium[i];
        FlushMedium(cache, i, (bin.count + 1) / 2);
        bin.limit = std::max(bin.limit / 2, kMediumStartLimit);
        if (bin.limit == kMediumStartLimit) cache.Shrink(bin, cache.MediumHome(i), kMediumStartLimit);
    }
}

bool GAllocator::Imp::AddFrees(int64_t n) {
    // The free that reads 10,000,000 (the 10,000,001st, and every
    // 10,000,001st after it) compacts fully.
    int32_t seen = freeCount.load(std::memory_order_relaxed);
    for (;;) {
        int64_t total = int64_t{seen} + n;
        bool compact = false;
        if (total > kFreesPerCompaction) {
            total -= int64_t{kFreesPerCompaction} + 1;
            if (total > kFreesPerCompaction) total = 0;
            compact = true;
        }
        if (freeCount.compare_exchange_weak(seen, static_cast<int32_t>(total), std::memory_order_relaxed))
            return compact;
    }
}

bool GAllocator::Imp::ReportFrees(GAllocatorThreadCache& cache, int32_t extra) {
    const bool compact = AddFrees(int64_t{cache.granted} - cache.credit + extra);
    // A thread alone then reaches the compacting free exactly: it counts on
    // its own only the frees that cannot bring it.
    const int32_t room =
        std::clamp(kFreesPerCompaction - freeCount.load(std::memory_order_relaxed), 0, kFreeCreditMax);
    cache.credit = cache.granted = room;
    return compact;
}

bool GAllocator::Imp::CountFree() {
    if (GAllocatorThreadCache* cache = tCache) {
        if (cache->credit > 0) {
            --cache->credit;
            return false;
        }
        return ReportFrees(*cache, 1);
    }
    return AddFrees(1);
}

GAllocatorThreadCache* GAllocator::Imp::CurrentCache() {
    if (GAllocatorThreadCache* cache = tCache) return cache;
    if (tCacheGone || !cacheKeyMade) return nullptr;
    // From the system directly: without a cache the thread still works,
    // through the pools.
    auto* cache = static_cast<GAllocatorThreadCache*>(std::malloc(sizeof(GAllocatorThreadCache)));
    if (!cache) return nullptr;
    for (int i = 0; i < kPoolCount; ++i)
        cache->bins[i] = {cache->initial + i * kCacheStartLimit, 0, kCacheStartLimit, kCacheStartLimit};
    for (int i = 0; i < kMediumCount; ++i)
        cache->medium[i] = {cache->MediumHome(i), 0, kMediumStartLimit, kMediumStartLimit};
    cache->mediumBytes = 0;
    cache->credit = cache->granted = 0;
    cache->epoch = gDrainEpoch.load(std::memory_order_relaxed);
    if (pthread_setspecific(cacheKey, cache) != 0) {
        std::free(cache);  // no stack of its own yet
        return nullptr;
    }
    tCache = cache;
    return cache;
}

void* GAllocator::Imp::AllocateSlow(uint64_t size) {
    const int index = PoolIndex(size);
    GAllocatorPool& pool = pools[index];
    GAllocatorThreadCache* cache = CurrentCache();
    void* block = nullptr;
    if (cache) {
        // Blocks other threads gave back come first, without the lock.
        CheckEpochUnlocked(*cache);
        GAllocatorThreadCache::Bin& bin = cache->bins[index];
        if (bin.count == 0) {
            bin.count = TakeTransfer(index, bin.slots, std::max<uint32_t>(bin.limit / 2, 1));
            if (bin.count > 0 && bin.limit < kCacheMaxLimit) cache->Grow(bin, bin.limit * 2);
        }
        if (bin.count > 0) {
            block = bin.slots[--bin.count];
            HandOut(block, size, pool.blockSize);
            return block;
        }
    }
    {
        GAllocatorLocker lock(mutex);
        if (cache) {
            CheckEpoch(*cache);
            GAllocatorThreadCache::Bin& bin = cache->bins[index];
            if (bin.count == 0) {
                void** slots = bin.slots;
                bin.count = TakeBlocks(pool, slots, std::max<uint32_t>(bin.limit / 2, 1));
                // The lowest address is handed out first.
                std::reverse(slots, slots + bin.count);
                if (bin.limit < kCacheMaxLimit) cache->Grow(bin, bin.limit * 2);
            }
            if (bin.count > 0) block = bin.slots[--bin.count];
        } else {
            TakeBlocks(pool, &block, 1);
        }
    }
    if (!block) {
        // Made outside the lock; if another thread made one meanwhile, the
        // spare chunk serves later requests and a compaction returns it unused.
        GAllocatorChunk* chunk = NewChunk(pool.blockSize);
        GAllocatorLocker lock(mutex);
        AddChunk(pool, chunk);
        GAllocatorThreadCache::Bin* bin = cache && cache == tCache ? &cache->bins[index] : nullptr;
        // A low-memory receiver run by the chunk's allocation may have filled the stack.
        const uint32_t want =
            bin ? std::min(std::max<uint32_t>(bin->limit / 2, 1), bin->capacity - bin->count) : 0;
        if (want > 0) {
            void** fresh = bin->slots + bin->count;
            const uint32_t got = TakeBlocks(pool, fresh, want);
            std::reverse(fresh, fresh + got);
            bin->count += got;
            block = bin->slots[--bin->count];
        } else {
            TakeBlocks(pool, &block, 1);
        }
    }
    HandOut(block, size, pool.blockSize);
    return block;
}

bool GAllocator::Imp::FreeToPool(void* ptr, uint64_t size) {
    const int index = PoolIndex(size);
    GAllocatorThreadCache* cache = CurrentCache();
    CheckNotFree(ptr, size);
    Poison(ptr, pools[index].blockSize);
    if (!cache) {
        {
            GAllocatorLocker lock(mutex);
            PutBlock(pools[index], ptr);
        }
        return AddFrees(1);
    }
    CheckEpochUnlocked(*cache);
    GAllocatorThreadCache::Bin& bin = cache->bins[index];
    if (bin.count >= bin.limit) {
        SpillBin(*cache, index, bin.limit / 2);
        if (bin.limit < kCacheMaxLimit) cache->Grow(bin, bin.limit * 2);
    }
    bin.slots[bin.count++] = ptr;
    return ReportFrees(*cache, 1);
}

void* GAllocator::Imp::AllocateMedium(uint64_t size) {
    const int index = MediumIndex(size);
    const uint64_t rounded = MediumSize(index);
    Transfer& t = medium[index];
    void* block = nullptr;
    if (GAllocatorThreadCache* cache = CurrentCache()) {
        CheckEpochUnlocked(*cache);
        GAllocatorThreadCache::Bin& bin = cache->medium[index];
        void** slots = bin.slots;
        if (bin.count == 0) {
            GSpinLocker locked(t.lock);
            bin.count = t.TakeLocked(slots, bin.limit / 2);
        }
        if (bin.count > 0) {
            block = slots[--bin.count];
            cache->mediumBytes += bin.count * rounded;
        }
    } else {
        GSpinLocker locked(t.lock);
        t.TakeLocked(&block, 1);
    }
    if (!block) block = SystemAllocate(rounded);
    HandOut(block, size, rounded);
    return block;
}

bool GAllocator::Imp::FreeMedium(void* ptr, uint64_t size) {
    const int index = MediumIndex(size);
    GAllocatorThreadCache* cache = CurrentCache();
    CheckNotFree(static_cast<char*>(ptr) + kLinkBytes, size);
    Poison(ptr, MediumSize(index));
    if (!cache) {
        {
            Transfer& t = medium[index];
            GSpinLocker locked(t.lock);
            t.PutLocked(&ptr, 1);
        }
        return AddFrees(1);
    }
    CheckEpochUnlocked(*cache);
    GAllocatorThreadCache::Bin& bin = cache->medium[index];
    if (cache->mediumBytes >= kMediumThreadBytes) TrimMedium(*cache);
    if (bin.count >= bin.limit) {
        FlushMedium(*cache, index, bin.limit / 2);
        cache->Grow(bin, std::min(bin.limit * 2, MediumMaxLimit(index)));
    }
    bin.slots[bin.count++] = ptr;
    cache->mediumBytes += MediumSize(index);
    return ReportFrees(*cache, 1);
}

std::atomic<GAllocator*> GAllocator::instance{nullptr};

GAllocator& GAllocator::MakeInstance() {
    static GAllocator* made = [] {
        auto* allocator = new GAllocator();
        instance.store(allocator, std::memory_order_release);
        return allocator;
    }();
    return *made;
}

GAllocator::GAllocator() : imp(new Imp()) {
    imp->transferStorage = static_cast<void**>(std::calloc(
        uint64_t{kTransferMax} * kPoolCount + uint64_t{kMediumTransferMax} * kMediumCount, sizeof(void*)));
    if (!imp->transferStorage) throw std::bad_alloc();
    for (int i = 0; i < kPoolCount; ++i) {
        const uint64_t size = static_cast<uint64_t>(i + 1) * 8;
        imp->pools[i].blockSize = size;
        imp->pools[i].divide = ((uint64_t{1} << 40) + size - 1) / size;
        imp->transfers[i].slots = imp->transferStorage + uint64_t{kTransferMax} * i;
        imp->transfers[i].capacity = kTransferMax;
    }
    for (int i = 0; i < kMediumCount; ++i) {
        imp->medium[i].slots =
            imp->transferStorage + uint64_t{kTransferMax} * kPoolCount + uint64_t{kMediumTransferMax} * i;
        imp->medium[i].capacity = kMediumTransferMax;
    }
    gReserve.store(new char[kReserveBytes]);
    imp->cacheKeyMade = pthread_key_create(&imp->cacheKey, &Imp::ReleaseThreadCache) == 0;
    imp->previousHandler = std::set_new_handler(GAllocatorNewHandler);
}

// The common case, a block of the calling thread's cache, makes no call: the
// rest is out of line.
void* GAllocator::Allocate(uint64_t size) {
    if (__builtin_expect(size - 1 < kPoolMax, 1)) {
        if (GAllocatorThreadCache* cache = tCache) {
            const int index = PoolIndex(size);
            GAllocatorThreadCache::Bin& bin = cache->bins[index];
            if (__builtin_expect(bin.count > 0, 1)) {
                void* block = bin.slots[--bin.count];
                HandOut(block, size, RoundUp8(size));
                return block;
            }
        }
        return imp->AllocateSlow(size);
    }
    if (size - 1 < kListMax && size != 0) {
        if (GAllocatorThreadCache* cache = tCache) {
            const int index = MediumIndex(size);
            GAllocatorThreadCache::Bin& bin = cache->medium[index];
            if (__builtin_expect(bin.count > 0, 1)) {
                void* block = bin.slots[--bin.count];
                cache->mediumBytes -= RoundUp8(size);
                HandOut(block, size, RoundUp8(size));
                return block;
            }
        }
        return imp->AllocateMedium(size);
    }
    return imp->AllocateLarger(size);
}

void GAllocator::Free(void* ptr, uint64_t size) {
    if (__builtin_expect(ptr != nullptr, 1)) {
        if (GAllocatorThreadCache* cache = tCache; __builtin_expect(cache && cache->credit > 0, 1)) {
            if (size - 1 < kPoolMax) {
                const int index = PoolIndex(size);
                GAllocatorThreadCache::Bin& bin = cache->bins[index];
                if (__builtin_expect(bin.count < bin.limit, 1)) {
                    CheckNotFree(ptr, size);
                    Poison(ptr, RoundUp8(size));
                    bin.slots[bin.count++] = ptr;
                    --cache->credit;
                    return;
                }
            } else if (size - 1 < kListMax && size != 0) {
                const int index = MediumIndex(size);
                GAllocatorThreadCache::Bin& bin = cache->medium[index];
                if (__builtin_expect(bin.count < bin.limit && cache->mediumBytes < kMediumThreadBytes, 1)) {
                    CheckNotFree(static_cast<char*>(ptr) + kLinkBytes, size);
                    Poison(ptr, RoundUp8(size));
                    bin.slots[bin.count++] = ptr;
                    cache->mediumBytes += RoundUp8(size);
                    --cache->credit;
                    return;
                }
            }
        }
    }
    FreeSlow(ptr, size);
}

void* GAllocator::Imp::AllocateLarger(uint64_t size) {
    // No caller asks for 0 bytes; serve it as 1.
    if (size == 0) return AllocateSlow(1);
    void* p = SystemAllocate(size);
    if (size >= kHugePage) {
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + size) & ~(kHugePage - 1);
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    return p;
}

void GAllocator::FreeSlow(void* ptr, uint64_t size) {
    if (!ptr) return;
    if (size == 0) size = 1;
    bool compact;
    if (size <= kPoolMax) {
        compact = imp->FreeToPool(ptr, size);
    } else if (size <= kListMax) {
        compact = imp->FreeMedium(ptr, size);
    } else {
        SystemFree(ptr);
        compact = imp->CountFree();
    }
    if (compact) Compact(-1);
}

int64_t GAllocator::Compact(int32_t limit) {
    int64_t released = 0;
    int64_t blocks = 0;
    // What is given back is unlinked under the lock and released after it.
    void* freedBlocks = nullptr;
    GAllocatorChunk* freedChunks = nullptr;
    {
        GAllocatorLocker lock(imp->mutex);
        // The calling thread's cached blocks count as free in the pools.
        if (GAllocatorThreadCache* cache = tCache) imp->DrainCache(*cache);
        bool stopped = limit != -1 && blocks >= limit;
        for (int index = kMediumCount - 1; !stopped && index >= 0; --index) {
            const uint64_t rounded = MediumSize(index);
            Transfer& t = imp->medium[index];
            GSpinLocker locked(t.lock);
            void* block;
            while (t.TakeLocked(&block, 1) == 1) {
                Unpoison(block, rounded);
                NextOf(block) = freedBlocks;
                freedBlocks = block;
                released += static_cast<int64_t>(rounded);
                ++blocks;
                if (limit != -1 && blocks >= limit) {
                    stopped = true;
                    break;
                }
            }
        }
        // Blocks on their way between threads are free in their chunks.
        if (!stopped) imp->DrainTransfers();
        if (!stopped) {
            for (GAllocatorPool& pool : imp->pools) {
                GAllocatorChunk** link = &pool.chunks;
                bool any = false;
                while (GAllocatorChunk* chunk = *link) {
                    if (chunk->freeBlocks != chunk->totalBlocks) {
                        link = &chunk->next;
                        continue;
                    }
                    *link = chunk->next;
                    for (uint64_t g = FirstGranule(chunk); g <= LastGranule(chunk); ++g) {
                        if (ChunkMapEntry* e = MapEntry(g, false)) {
                            for (GAllocatorChunk*& c : e->chunk)
                                if (c == chunk) c = nullptr;
                        }
                    }
                    chunk->next = freedChunks;
                    freedChunks = chunk;
                    released += static_cast<int64_t>(kChunkBytes);
                    any = true;
                }
                if (any) {
                    // The stack of chunks with free blocks, without the released ones.
                    pool.available = nullptr;
                    for (GAllocatorChunk* c = pool.chunks; c; c = c->next) {
                        if (c->freeBlocks == 0) continue;
                        c->nextAvailable = pool.available;
                        pool.available = c;
                    }
                }
            }
        }
    }
    while (void* block = freedBlocks) {
        freedBlocks = NextOf(block);
        SystemFree(block);
    }
    while (GAllocatorChunk* chunk = freedChunks) {
        freedChunks = chunk->next;
        Unpoison(chunk->memory, kChunkBytes);
        SystemFree(chunk->memory);
        SystemFree(chunk);
    }
    return released;
}

void GAllocator::CompactForIdle() { Compact(kIdleLimit); }

void GAllocator::SetMemoryReleased(bool released) { imp->memoryReleased.store(released); }

bool GAllocator::IsMemoryReleased() const { return imp->memoryReleased.load(); }

void GAllocator::SetSystemAllocHook(SystemAllocHook hook) {
    gSystemAllocHook.store(hook, std::memory_order_release);
}

void GAllocator::SetFreeCountForTesting(int32_t count) {
    GAllocatorLocker lock(imp->mutex);
    imp->freeCount.store(count, std::memory_order_relaxed);
    if (GAllocatorThreadCache* cache = tCache) {
        cache->credit = cache->granted = 0;
        imp->ReportFrees(*cache, 0);
    }
}

int32_t GAllocator::GetFreeCountForTesting() const {
    bool compact = false;
    if (GAllocatorThreadCache* cache = tCache) compact = imp->ReportFrees(*cache, 0);
    const int32_t count = imp->freeCount.load(std::memory_order_relaxed);
    if (compact) const_cast<GAllocator*>(this)->Compact(-1);
    return count;
}

bool GAllocator::IsReserveHeldForTesting() { return gReserve.load() != nullptr; }

GAllocator::PreviousHandler GAllocator::SetPreviousHandlerForTesting(PreviousHandler handler) {
    GAllocatorLocker lock(imp->mutex);
    PreviousHandler replaced = imp->previousHandler;
    imp->previousHandler = handler;
    return replaced;
}

int32_t GAllocator::GetCachedBlocksForTesting() {
    GAllocatorThreadCache* cache = tCache;
    if (!cache) return 0;
    int32_t n = 0;
    for (const auto& bin : cache->bins) n += static_cast<int32_t>(bin.count);
    for (const auto& bin : cache->medium) n += static_cast<int32_t>(bin.count);
    return n;
}

void GAllocatorNewHandler() {
    // The budget is given back on every way out.
    struct BudgetRestorer {
        ~BudgetRestorer() { gHandlerBudget.fetch_add(1); }
    } restorer;
    if (gHandlerBudget.fetch_sub(1) <= 0) throw GMemoryException();

    GAllocator& allocator = GAllocator::GetInstance();
    delete[] gReserve.exchange(nullptr);
    allocator.SetMemoryReleased(false);
    // Other threads give their cached blocks back at their next turn at the
    // lock; this thread's go back with the compaction below.
    gDrainEpoch.fetch_add(1, std::memory_order_relaxed);
    // Receivers that free caches run here, on this thread, and report it
    // with SetMemoryReleased(true).
    GSignal<GEmptyMessage>::Instance(kLowMemorySignal)->Send(GEmptyMessage());
    allocator.Compact(-1);

    std::new_handler previous;
    {
        GAllocatorLocker lock(allocator.imp->mutex);
        previous = allocator.imp->previousHandler;
    }
    bool recovered = false;
    if (previous) {
        try {
            previous();
            recovered = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!recovered && !allocator.IsMemoryReleased()) throw GMemoryException();

    // Taking the reserve again may fail in turn; the budget makes that a
    // GMemoryException instead of a second run of this handler.
    char* reserve = new char[kReserveBytes];
    delete[] gReserve.exchange(reserve);
}
