#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/objects/GAObjectID.h"
#include "pdf/objects/GAObjectImp.h"

class GAObjectNativeImp;

// The loaded-object table of a file-backed document: one reference to every
// indirect object in memory, keyed by number and generation, with what is
// kept beside it per object: the container references of new objects, the
// new objects nothing refers to (the discard candidates), explicit
// compression choices, the streams that borrow another stream's data, and
// where a loaded stream's data starts in the file.
class GANativeLoadedObjects {
public:
    GANativeLoadedObjects() = default;
    GANativeLoadedObjects(const GANativeLoadedObjects&) = delete;
    GANativeLoadedObjects& operator=(const GANativeLoadedObjects&) = delete;

    // Number and generation only: how the table keys objects.
    static GAObjectID Plain(const GAObjectID& id) { return GAObjectID(id.GetNumber(), id.generation); }

    // Lookups take a plain id.
    const GRef<GAObjectImp>* Find(const GAObjectID& id) const { return loaded.Find(id); }
    int32_t GetCount() const { return loaded.GetCount(); }
    template <class F>
    void ForEach(F&& f) {
        loaded.ForEach(std::forward<F>(f));
    }
    // ForEach for a walk that reads every object: the objects a few entries
    // ahead are brought into the cache meanwhile. f must not change the
    // table.
    template <class F>
    void ForEachAhead(F&& f) {
        GHashMap<GAObjectID, GRef<GAObjectImp>>::EnumerationScope scope(loaded);
        // The slots fetched and not yet visited, oldest at next % kAhead.
        int32_t waiting[kAhead];
        int32_t next = 0;
        int32_t queued = 0;
        const int32_t capacity = loaded.GetCapacity();
        for (int32_t slot = 0; slot < capacity; ++slot) {
            if (!loaded.IsOccupied(slot)) continue;
            __builtin_prefetch(loaded.GetValueAt(slot).Get());
            if (queued == kAhead) {
                const int32_t due = waiting[next];
                waiting[next] = slot;
                next = (next + 1) % kAhead;
                f(loaded.GetKeyAt(due), loaded.GetValueAt(due));
            } else {
                waiting[queued++] = slot;
            }
        }
        for (int32_t n = 0; n < queued; ++n) {
            const int32_t due = waiting[(next + n) % kAhead];
            f(loaded.GetKeyAt(due), loaded.GetValueAt(due));
        }
    }

    // Room for expected objects while the table is still empty, so that
    // filling it does not grow it step by step.
    void Reserve(int32_t expected) {
        if (loaded.IsEmpty() && expected > loaded.GetCapacity())
            loaded = GHashMap<GAObjectID, GRef<GAObjectImp>>(expected);
    }

    // An object read from the file or the temporary store.
    void Enter(const GAObjectID& id, const GRef<GAObjectImp>& object) { loaded.Set(id, object); }
    // A new indirect object: no container refers to it yet.
    void EnterNew(const GAObjectID& id, GAObjectNativeImp* object);
    // Removes an object from every table; the table's reference goes last,
    // once the tables are consistent again.
    void Remove(const GAObjectID& id);
    // Empties every table, releasing the objects after the tables are empty.
    void Clear();
    // Remove of every object at once: the tables are emptied, then the
    // objects released in the order of their addresses.
    void RemoveAll();

    // Container references of new indirect objects; -1 for an object
    // without an entry.
    void AddContainerRef(const GAObjectID& id);
    void DropContainerRef(const GAObjectID& id);
    int32_t GetCreationState(const GAObjectImp* object) const {
        const int32_t* count = containerRefs.Find(object);
        return count ? *count : -1;
    }

    // The next candidate that only the table holds, searching on from where
    // the last search stopped; null when there is none.
    GAObjectNativeImp* FindDiscardable();
    int32_t GetCandidateCount() const { return candidates.GetCount(); }

    const bool* FindCompression(const GAObjectID& id) const { return compression.Find(id); }
    void SetCompression(const GAObjectID& id, bool value) { compression.Set(id, value); }
    void ForgetCompression(const GAObjectID& id) { compression.Remove(id); }

    // Sorts values (addresses) ascending; spare holds as many values.
    static void SortByAddress(std::vector<uintptr_t>& values, std::vector<uintptr_t>& spare);

    GSet<GAObjectImp*>& GetMemoryStreams() { return memoryStreams; }
    // A stream that borrows data, with the other documents its holder chain
    // passes through when it is made (the chain only ever gets shorter).
    void AddMemoryStream(GAObjectImp* stream, const GArray<const GAObjectImp*>& lenders);
    void RemoveMemoryStream(GAObjectImp* stream);
    // The borrowing streams whose chain passed through the document. Any
    // thread may ask: another document's close is announced on its own
    // thread, and the answer comes from the lenders under their lock alone.
    GArray<GAObjectImp*> GetBorrowersOf(const GAObjectImp* document) const;

    void SetStreamDataOffset(const GAObjectID& id, int64_t offset) { streamData.Set(id, offset); }
    int64_t GetStreamDataOffset(const GAObjectID& id) const {
        const int64_t* data = streamData.Find(id);
        return data ? *data : -1;
    }

private:
    // How many objects ForEachAhead fetches before it needs them.
    static constexpr int32_t kAhead = 16;

    void AddCandidate(GAObjectNativeImp* object);
    void RemoveCandidate(const GAObjectImp* object);

    GHashMap<GAObjectID, GRef<GAObjectImp>> loaded;
    GHashMap<const GAObjectImp*, int32_t> containerRefs;
    // The discard candidates, their places in the list, and where the next
    // search starts.
    GArray<GAObjectNativeImp*> candidates;
    GHashMap<const GAObjectImp*, int32_t> candidateSlots;
    int32_t discardCursor = 0;
    GHashMap<GAObjectID, bool> compression;
    GSet<GAObjectImp*> memoryStreams;
    mutable std::mutex lendersLock;
    std::unordered_map<const GAObjectImp*, std::vector<const GAObjectImp*>> lenders;
    // Stream data of loaded streams (file offsets).
    GHashMap<GAObjectID, int64_t> streamData;
};
