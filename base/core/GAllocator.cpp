#include "base/core/GAllocator.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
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

namespace {

constexpr uint64_t kChunkBytes = 1048576;
constexpr uint64_t kPoolMax = 128;
constexpr uint64_t kListMax = 2048;
constexpr uint64_t kReserveBytes = 10485760;
constexpr int32_t kFreesPerCompaction = 10000000;
constexpr int32_t kIdleLimit = 1000;
constexpr int32_t kLowMemorySignal = 102;

// Free blocks inside pools and on the free lists are poisoned under the
// address sanitizer, so a use after free of a pooled block is still caught;
// the bytes past the size asked for stay poisoned while the block is out.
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

inline void HandOut(void* block, uint64_t size, uint64_t blockSize) {
    Poison(block, blockSize);
    Unpoison(block, size);
}

inline void*& NextOf(void* block) { return *static_cast<void**>(block); }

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

}  // namespace

struct GAllocatorChunk {
    char* memory;
    void* freeHead;
    uint64_t blockSize;
    uint32_t freeBlocks;
    uint32_t totalBlocks;
    GAllocatorChunk* next;

    bool Contains(const void* p) const {
        auto a = reinterpret_cast<uintptr_t>(p);
        auto base = reinterpret_cast<uintptr_t>(memory);
        return a >= base && a - base < kChunkBytes;
    }
};

struct GAllocatorPool {
    uint64_t blockSize = 0;
    GAllocatorChunk* chunks = nullptr;
    GAllocatorChunk* current = nullptr;
    GAllocatorChunk* lookup = nullptr;
};

struct GAllocator::Imp {
    // Recursive: the out-of-memory handler and the idle compaction may come
    // back here on a thread that holds it. No system allocation or release is
    // made while it is held, so the handler never runs under it.
    GRecursiveMutex mutex;
    // Pool of the rounded size s at index s / 8 - 1 (8 to 128 bytes).
    GAllocatorPool pools[kPoolMax / 8];
    // Free list of the rounded size r at index r / 8 (only 136 to 2048 used).
    void* freeLists[kListMax / 8 + 1] = {};
    std::atomic<bool> memoryReleased{false};
    // Counted under the lock the free holds anyway.
    int32_t freeCount = 0;
    std::new_handler previousHandler = nullptr;

    void* AllocateFromPool(uint64_t size);
    // Both answer whether this free is the one that brings the full compaction.
    bool FreeToPool(void* ptr, uint64_t size);
    bool CountFree();
};

namespace {

inline uint64_t RoundUp8(uint64_t size) { return (size + 7) & ~uint64_t(7); }

// A new chunk with its free list threaded through the blocks in address order.
GAllocatorChunk* NewChunk(uint64_t blockSize) {
    auto* chunk = static_cast<GAllocatorChunk*>(SystemAllocate(sizeof(GAllocatorChunk)));
    char* memory;
    try {
        memory = static_cast<char*>(SystemAllocate(kChunkBytes));
    } catch (...) {
        SystemFree(chunk);
        throw;
    }
    const auto total = static_cast<uint32_t>(kChunkBytes / blockSize);
    for (uint32_t i = 0; i + 1 < total; ++i) NextOf(memory + i * blockSize) = memory + (i + 1) * blockSize;
    NextOf(memory + (total - 1) * blockSize) = nullptr;
    Poison(memory, kChunkBytes);
    chunk->memory = memory;
    chunk->freeHead = memory;
    chunk->blockSize = blockSize;
    chunk->freeBlocks = total;
    chunk->totalBlocks = total;
    chunk->next = nullptr;
    return chunk;
}

inline void* PopBlock(GAllocatorChunk* chunk, uint64_t size) {
    void* block = chunk->freeHead;
    Unpoison(block, sizeof(void*));
    chunk->freeHead = NextOf(block);
    --chunk->freeBlocks;
    HandOut(block, size, chunk->blockSize);
    return block;
}

}  // namespace

void* GAllocator::Imp::AllocateFromPool(uint64_t size) {
    const uint64_t blockSize = RoundUp8(size);
    GAllocatorPool& pool = pools[blockSize / 8 - 1];
    {
        GMutexLocker lock(mutex);
        GAllocatorChunk* chunk = pool.current;
        if (!chunk || chunk->freeBlocks == 0) {
            chunk = pool.chunks;
            while (chunk && chunk->freeBlocks == 0) chunk = chunk->next;
            pool.current = chunk;
        }
        if (chunk) return PopBlock(chunk, size);
    }
    // Made outside the lock; if another thread made one meanwhile, the spare
    // chunk serves later requests and a compaction returns it when unused.
    GAllocatorChunk* chunk = NewChunk(blockSize);
    GMutexLocker lock(mutex);
    chunk->next = pool.chunks;
    pool.chunks = chunk;
    pool.current = chunk;
    return PopBlock(chunk, size);
}

bool GAllocator::Imp::FreeToPool(void* ptr, uint64_t size) {
    const uint64_t blockSize = RoundUp8(size);
    GAllocatorPool& pool = pools[blockSize / 8 - 1];
    GMutexLocker lock(mutex);
    GAllocatorChunk* chunk = pool.lookup;
    if (!chunk || !chunk->Contains(ptr)) {
        for (chunk = pool.chunks; chunk; chunk = chunk->next) {
            pool.lookup = chunk;
            if (chunk->Contains(ptr)) break;
        }
    }
    // A pointer in no chunk of the pool was freed with the wrong size or never
    // came from here: leave it rather than corrupt a free list.
    assert(chunk && "GAllocator::Free: block not in the pool of its size");
    if (!chunk) return false;
    CheckNotFree(ptr, size);
    Unpoison(ptr, blockSize);
    NextOf(ptr) = chunk->freeHead;
    chunk->freeHead = ptr;
    ++chunk->freeBlocks;
    Poison(ptr, blockSize);
    return CountFree();
}

bool GAllocator::Imp::CountFree() {
    // The 10,000,001st free (and every 10,000,001st after it) compacts fully.
    if (freeCount++ < kFreesPerCompaction) return false;
    freeCount = 0;
    return true;
}

GAllocator& GAllocator::GetInstance() {
    // Made on first use; a function-local static keeps concurrent first uses safe.
    static GAllocator* instance = new GAllocator();
    return *instance;
}

GAllocator::GAllocator() : imp(new Imp()) {
    for (uint64_t i = 0; i < kPoolMax / 8; ++i) imp->pools[i].blockSize = (i + 1) * 8;
    gReserve.store(new char[kReserveBytes]);
    imp->previousHandler = std::set_new_handler(GAllocatorNewHandler);
}

void* GAllocator::Allocate(uint64_t size) {
    // No caller asks for 0 bytes; serve it as 1.
    if (size == 0) size = 1;
    if (size <= kPoolMax) return imp->AllocateFromPool(size);
    if (size <= kListMax) {
        const uint64_t rounded = RoundUp8(size);
        {
            GMutexLocker lock(imp->mutex);
            void*& head = imp->freeLists[rounded / 8];
            if (void* block = head) {
                Unpoison(block, sizeof(void*));
                head = NextOf(block);
                HandOut(block, size, rounded);
                return block;
            }
        }
        void* block = SystemAllocate(rounded);
        HandOut(block, size, rounded);
        return block;
    }
    return SystemAllocate(size);
}

void GAllocator::Free(void* ptr, uint64_t size) {
    if (!ptr) return;
    if (size == 0) size = 1;
    bool compact;
    if (size <= kPoolMax) {
        compact = imp->FreeToPool(ptr, size);
    } else if (size <= kListMax) {
        const uint64_t rounded = RoundUp8(size);
        GMutexLocker lock(imp->mutex);
        // The link word of a listed block stays readable: the leak checker
        // follows the list through it, and these blocks are the system's.
        CheckNotFree(static_cast<char*>(ptr) + sizeof(void*), size);
        Unpoison(ptr, rounded);
        void*& head = imp->freeLists[rounded / 8];
        NextOf(ptr) = head;
        head = ptr;
        Poison(static_cast<char*>(ptr) + sizeof(void*), rounded - sizeof(void*));
        compact = imp->CountFree();
    } else {
        SystemFree(ptr);
        GMutexLocker lock(imp->mutex);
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
        GMutexLocker lock(imp->mutex);
        bool stopped = limit != -1 && blocks >= limit;
        for (uint64_t rounded = kListMax; !stopped && rounded >= 8; rounded -= 8) {
            void*& head = imp->freeLists[rounded / 8];
            while (head) {
                void* block = head;
                Unpoison(block, sizeof(void*));
                head = NextOf(block);
                NextOf(block) = freedBlocks;
                freedBlocks = block;
                Unpoison(block, rounded);
                released += static_cast<int64_t>(rounded);
                ++blocks;
                if (limit != -1 && blocks >= limit) {
                    stopped = true;
                    break;
                }
            }
        }
        if (!stopped) {
            for (GAllocatorPool& pool : imp->pools) {
                GAllocatorChunk** link = &pool.chunks;
                while (GAllocatorChunk* chunk = *link) {
                    if (chunk->freeBlocks != chunk->totalBlocks) {
                        link = &chunk->next;
                        continue;
                    }
                    *link = chunk->next;
                    chunk->next = freedChunks;
                    freedChunks = chunk;
                    released += static_cast<int64_t>(kChunkBytes);
                    pool.current = nullptr;
                    pool.lookup = nullptr;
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
    GMutexLocker lock(imp->mutex);
    imp->freeCount = count;
}

int32_t GAllocator::GetFreeCountForTesting() const {
    GMutexLocker lock(imp->mutex);
    return imp->freeCount;
}

bool GAllocator::IsReserveHeldForTesting() { return gReserve.load() != nullptr; }

GAllocator::PreviousHandler GAllocator::SetPreviousHandlerForTesting(PreviousHandler handler) {
    GMutexLocker lock(imp->mutex);
    PreviousHandler replaced = imp->previousHandler;
    imp->previousHandler = handler;
    return replaced;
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
    // Receivers that free caches run here, on this thread, and report it
    // with SetMemoryReleased(true).
    GSignal<GEmptyMessage>::Instance(kLowMemorySignal)->Send(GEmptyMessage());
    allocator.Compact(-1);

    bool recovered = false;
    if (std::new_handler previous = allocator.imp->previousHandler) {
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
