#include "base/core/GName.h"

#include <cstdlib>
#include <memory>

#include "base/core/GHashMap.h"
#include "base/platform/PUNIXMutex.h"

namespace {

struct GNameTable {
    GRecursiveMutex mutex;
    GHashMap<GBuffer, GNameEntry*> entries{5};
};

GNameTable* gTable = nullptr;

// Runs after every static object made after the table has been destroyed.
void FreeTable() {
    GNameTable* table = gTable;
    gTable = nullptr;
    if (!table) return;
    table->entries.ForEach([](const GBuffer&, GNameEntry*& entry) {
        delete entry;
        entry = nullptr;
    });
    delete table;
}

GNameTable& Table() {
    // Concurrent first uses wait for the one that makes the table.
    static GNameTable* table = [] {
        gTable = new GNameTable();
        std::atexit(FreeTable);
        return gTable;
    }();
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
    if (entry && entry->text == text) return;
    GNameTable& table = Table();
    GMutexLocker lock(table.mutex);
    if (GNameEntry** found = table.entries.Find(text)) {
        entry = *found;
        return;
    }
    std::unique_ptr<GNameEntry> made(new GNameEntry{OwnedCopy(text), text.Hash()});
    table.entries.Set(OwnedCopy(text), made.get());
    entry = made.release();
}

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
