#pragma once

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

    // Process-wide intervals (10,000 and 1,000 at start).
    static int32_t GetCollectInterval();
    static void SetCollectInterval(int32_t value);
    static int32_t GetDiscardInterval();
    static void SetDiscardInterval(int32_t value);

    // The step every create and load runs first; deleting one new object
    // nothing refers to; writing a changed one to the temporary store and
    // dropping it; dropping everything only the table holds.
    void Tick(bool force);
    bool DiscardOne();
    void SwapOut(GAObjectImp* object);
    void Purge();
    // A full collection whatever the counters say.
    void Collect();
    // Objects a parse made count towards the next full collection.
    void CountCreated(int32_t count) { collectCounter += count; }
    bool IsEnabled() const { return enabled > 0; }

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
    GANativeLoadedObjects& objects;
    GAXRef& table;
    bool writable;
    int32_t collectCounter = 0;
    int32_t discardCounter = 0;
    int32_t enabled = 1;
};
