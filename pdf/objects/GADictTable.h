#pragma once

#include <cstdint>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "pdf/objects/GAObjectImp.h"

// The entries of a dictionary: an open-addressing table of interned keys
// for look-up and iteration in slot order, each entry stamped with the
// place its key took when it came in, which is the order the file writer
// follows. A key keeps its place while its value is replaced; removed and
// put again, it comes last.
class GADictTable {
public:
    using Value = GRef<GAObjectImp>;

    GADictTable() = default;

    Value* Find(const GName& key) {
        Entry* entry = map.Find(key);
        return entry ? &entry->value : nullptr;
    }
    const Value* Find(const GName& key) const {
        const Entry* entry = map.Find(key);
        return entry ? &entry->value : nullptr;
    }
    void Set(const GName& key, Value value) {
        if (Entry* entry = map.Find(key)) {
            entry->value = std::move(value);
            return;
        }
        map.Set(key, Entry{std::move(value), next++});
    }
    bool Remove(const GName& key) { return map.Remove(key); }
    void RemoveAll() {
        map.RemoveAll();
        next = 0;
    }

    int32_t FindSlot(const GName& key) const { return map.FindSlot(key); }
    bool Contains(const GName& key) const { return map.Contains(key); }
    int32_t GetCount() const { return map.GetCount(); }
    int32_t GetCapacity() const { return map.GetCapacity(); }
    bool IsOccupied(int32_t slot) const { return map.IsOccupied(slot); }
    const GName& GetKeyAt(int32_t slot) const { return map.GetKeyAt(slot); }
    Value& GetValueAt(int32_t slot) const { return const_cast<Entry&>(map.GetValueAt(slot)).value; }

    // Visits the entries in slot order.
    template <class F>
    void ForEach(F&& f) {
        map.ForEach([&](const GName& key, Entry& entry) { f(key, entry.value); });
    }

    // The used slots in the order their keys came in.
    void GetSlotsInOrder(GArray<int32_t>& slots) const;

private:
    struct Entry {
        Value value;
        uint64_t order = 0;
    };

    GHashMap<GName, Entry> map;
    uint64_t next = 0;
};
