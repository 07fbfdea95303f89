#pragma once

#include <atomic>
#include <cstdint>

class GAObjectImp;
class GANativeLoadedObjects;
class GAXRef;

// Keeps the memory of a file-backed document's objects bounded. Every
// factory operation runs Tick first: now and then a new object nothing refers
// to is deleted, and every collect interval the loaded-object table is
// walked, dropping unchanged objects nobody holds (they read again from the
// file) and writing changed ones to the temporary store. Housekeeping runs
// only while enabled is above 0, so never inside another factory operation.
class GANativeHousekeeper {
public:
    // Neither the objects nor the table are owned; a read-only document has
    // nowhere to write changes, so they stay in memory.
    GANativeHousekeeper(GANativeLoadedObjects& objects, GAXRef& table, bool writable);
    GANativeHousekeeper(const GANativeHousekeeper&) = delete;
    GANativeHousekeeper& operator=(const GANativeHousekeeper&) = delete;

    // Process-wide intervals (1,000 and 1,000 at start), which any thread may
    // set while other threads' documents read them.
    static int32_t GetCollectInterval() { return collectInterval.load(std::memory_order_relaxed); }
    static void SetCollectInterval(int32_t value) {
        collectInterval.store(value < 1 ? 1 : value, std::memory_order_relaxed);
    }
    static int32_t GetDiscardInterval() { return discardInterval.load(std::memory_order_relaxed); }
    static void SetDiscardInterval(int32_t value) {
        discardInterval.store(value < 1 ? 1 : value, std::memory_order_relaxed);
    }

    // The step every create and load runs first; deleting one new object
    // nothing refers to; writing a changed one to the temporary store and
    // dropping it; dropping everything only the table holds.
    void Tick(bool force) {
        if (enabled <= 0) return;
        // Most steps only count: no call for them.
        if (!force && discardCounter + 1 < GetDiscardInterval() && collectCounter + 1 < CollectDue()) {
            ++discardCounter;
            ++collectCounter;
            return;
        }
        Step(force);
    }
    bool DiscardOne();
    void SwapOut(GAObjectImp* object);
    void Purge();
    // A full collection whatever the counters say.
    void Collect();
    // Objects a parse made count towards the next full collection.
    void CountCreated(int32_t count) { collectCounter += count; }
    bool IsEnabled() const { return enabled > 0; }
    // Full collections run so far.
    int64_t GetCollectionCount() const { return collections; }

    // Lowers the enabled counter for a scope: no housekeeping inside.
    class Pause {
    public:
        explicit Pause(GANativeHousekeeper& h) : housekeeper(h) { --housekeeper.enabled; }
        ~Pause() { ++housekeeper.enabled; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        GANativeHousekeeper& housekeeper;
    };

private:
    // A step that may discard or collect.
    void Step(bool force);
    // The steps between two full collections: the interval, and at least
    // as many as the objects the last one kept, so that a table of many
    // held objects is walked once per as many steps as it holds, not over
    // and over.
    int32_t CollectDue() const {
        const int32_t interval = GetCollectInterval();
        return kept > interval ? kept : interval;
    }

    // A full collection every 1,000 steps keeps a walk of a large file near
    // the memory of a small one and is faster than rarer ones (the table
    // stays small); the discard search looks only through new objects no
    // container refers to.
    static inline std::atomic<int32_t> collectInterval{1000};
    static inline std::atomic<int32_t> discardInterval{1000};

    GANativeLoadedObjects& objects;
    GAXRef& table;
    bool writable;
    int32_t collectCounter = 0;
    int32_t discardCounter = 0;
    int32_t enabled = 1;
    int32_t kept = 0;
    int64_t collections = 0;
};
