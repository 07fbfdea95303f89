#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The process-wide small-object allocator. Blocks of 1 to 128 bytes come from
// pooled 1 MiB chunks, 129 to 2048 bytes from per-size free lists, larger ones
// from the system. Callers give a block back with the size they asked for.
// Made on first use, never destroyed; its constructor installs the process's
// out-of-memory handler (GAllocatorNewHandler).
//
// Each thread keeps a cache of free blocks per size up to 2048 bytes and
// allocates and frees them without any lock. A cache that overflows or runs
// dry trades whole batches with shared stores of its size, each under a short
// lock of its own: pool blocks that threads hand each other wait there as
// arrays of pointers and reach the pools (under the allocator's lock) only
// when the store is full or empty; medium blocks wait as linked batches.
// Frees are counted without a lock. A cache goes back when its thread ends;
// Compact first gives back the calling thread's cache.
class GAllocator {
public:
    // Inline: every allocation of a GFastAllocatable object goes through it.
    static GAllocator& GetInstance() {
        GAllocator* allocator = instance.load(std::memory_order_acquire);
        if (__builtin_expect(allocator != nullptr, 1)) return *allocator;
        return MakeInstance();
    }

    void* Allocate(uint64_t size);
    void Free(void* ptr, uint64_t size);

    // Gives free memory back to the system; limit -1 means all. Returns bytes released.
    int64_t Compact(int32_t limit);
    void CompactForIdle();

    void SetMemoryReleased(bool released);
    bool IsMemoryReleased() const;

    // Test seam: replaces the system allocation under chunks, medium and large
    // blocks. A hook that answers null plays an exhausted system: the
    // out-of-memory handler runs and the request is tried again, as operator
    // new does. Memory it hands out is given back with free(). Null restores
    // the system allocator.
    using SystemAllocHook = void* (*)(uint64_t size);
    static void SetSystemAllocHook(SystemAllocHook hook);

    // Test seam: the count of frees that brings the periodic full compaction.
    void SetFreeCountForTesting(int32_t count);
    int32_t GetFreeCountForTesting() const;

    // Test seam: whether the out-of-memory handler's reserve is held.
    static bool IsReserveHeldForTesting();
    // Test seam: replaces the handler the out-of-memory handler calls after
    // its own steps (the one installed before the allocator's); returns the
    // one it replaces.
    using PreviousHandler = void (*)();
    PreviousHandler SetPreviousHandlerForTesting(PreviousHandler handler);
    // Test seam: the free blocks the calling thread's cache holds.
    static int32_t GetCachedBlocksForTesting();

private:
    GAllocator();
    ~GAllocator() = delete;
    // Made on first use; concurrent first uses are safe.
    __attribute__((noinline, cold)) static GAllocator& MakeInstance();
    static std::atomic<GAllocator*> instance;
    __attribute__((noinline)) void FreeSlow(void* ptr, uint64_t size);
    struct Imp;
    Imp* imp;

    friend void GAllocatorNewHandler();
};

// The out-of-memory handler: frees the reserve, sends the low-memory signal
// (102), compacts, and throws GMemoryException unless memory was released.
void GAllocatorNewHandler();

// Base class whose derived classes take their instances from GAllocator.
class GFastAllocatable {
public:
    static void* operator new(std::size_t size) { return GAllocator::GetInstance().Allocate(size); }
    static void operator delete(void* ptr, std::size_t size) { GAllocator::GetInstance().Free(ptr, size); }
};
