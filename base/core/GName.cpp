#include "base/core/GName.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GRecursiveMutex.h"

namespace {

// One interned text.
struct GNameEntry : GNameEntryHead {
    GBuffer text;
};

const GNameEntry* Entry(const GNameEntryHead* head) { return static_cast<const GNameEntry*>(head); }

struct GNameTable {
    GRecursiveMutex mutex;
    GHashMap<GBuffer, GNameEntry*> entries{5};
};

std::atomic<GNameTable*> gTable{nullptr};
// Counts the tables freed, so that a thread's cache drops what a freed table held.
std::atomic<uint32_t> gTableGeneration{0};

// The entries a thread last found, by hash: a name parsed again is found
// without the table's lock. Entries never change, so a hit needs no lock.
struct GNameCache {
    static constexpr uint32_t kSlots = 512;
    uint32_t generation = 0;
    const GNameEntry* slots[kSlots] = {};
};
thread_local GNameCache tCache;

// Runs after every static object made after the table has been destroyed.
void FreeTable() {
    GNameTable* table = gTable.exchange(nullptr);
    if (!table) return;
    gTableGeneration.fetch_add(1);
    table->entries.ForEach([](const GBuffer&, GNameEntry*& entry) {
        delete entry;
        entry = nullptr;
    });
    delete table;
}

GNameTable& Table() {
    // Concurrent first uses wait for the one that makes the table.
    static const bool made = [] {
        gTable.store(new GNameTable());
        std::atexit(FreeTable);
        return true;
    }();
    (void)made;
    GNameTable* table = gTable.load();
    if (!table) {
        // A name made after the at-exit cleanup (by a static object destroyed
        // later) gets a fresh table that lives until the process ends.
        auto* fresh = new GNameTable();
        if (gTable.compare_exchange_strong(table, fresh))
            table = fresh;
        else
            delete fresh;
    }
    return *table;
}

// An owned copy: a borrowed caller's buffer may go away at any time.
GBuffer OwnedCopy(const GBuffer& text) {
    GBuffer copy;
    copy.Reserve(text.GetLength());
    copy.Append(text.GetData(), text.GetLength());
    return copy;
}

}  // namespace

GName::GName(const char* text) : entry(nullptr) {
    GBuffer borrowed;
    borrowed.AttachCString(text ? text : "");
    Assign(borrowed);
}

void GName::Assign(const GBuffer& text) {
    if (entry && Entry(entry)->text == text) return;
    GNameTable& table = Table();
    const uint32_t hash = text.Hash();
    GNameCache& cache = tCache;
    const uint32_t generation = gTableGeneration.load();
    if (cache.generation != generation) {
        for (const GNameEntry*& slot : cache.slots) slot = nullptr;
        cache.generation = generation;
    }
    const GNameEntry*& cached = cache.slots[hash % GNameCache::kSlots];
    if (cached != nullptr && cached->hash == hash && cached->text == text) {
        entry = cached;
        return;
    }
    GMutexLocker lock(table.mutex);
    if (GNameEntry** found = table.entries.Find(text)) {
        entry = *found;
        cached = *found;
        return;
    }
    std::unique_ptr<GNameEntry> made(new GNameEntry{{hash}, OwnedCopy(text)});
    // The key borrows the entry's own copy: entries live as long as the table.
    GBuffer key;
    key.Attach(made->text.GetData(), made->text.GetLength());
    table.entries.Set(key, made.get());
    cached = made.get();
    entry = made.release();
}

const GBuffer& GName::GetText() const { return entry ? Entry(entry)->text : GBuffer::kEmpty; }

int32_t GName::GetTableCount() {
    GNameTable& table = Table();
    GMutexLocker lock(table.mutex);
    return table.entries.GetCount();
}

int32_t GName::GetTableCapacity() {
    GNameTable& table = Table();
    GMutexLocker lock(table.mutex);
    return table.entries.GetCapacity();
}
