#include "fonts/encodings/GFCachePSMF.h"

#include <mutex>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/objects/GFFileManager.h"

GFCachePSMF::~GFCachePSMF() = default;

namespace {

struct Entry {
    GRef<const GFFileInfo> key;
    GFParsedStream stream;
    uint64_t stamp = 0;
};

using Table = GHashMap<const GFFileInfo*, Entry>;

}  // namespace

struct GFCachePSMFDefault::Tables {
    mutable std::mutex lock;
    Table active;
    Table idle;
    uint64_t useCounter = 0;
};

GFCachePSMFDefault::GFCachePSMFDefault() : tables(std::make_unique<Tables>()) {}

GFCachePSMFDefault::~GFCachePSMFDefault() = default;

bool GFCachePSMFDefault::Find(const GFFileInfo& key, GFParsedStream& out) {
    std::lock_guard<std::mutex> guard(tables->lock);
    if (Entry* entry = tables->active.Find(&key)) {
        entry->stamp = tables->useCounter++;
        out = entry->stream;
        return true;
    }
    if (Entry* entry = tables->idle.Find(&key)) {
        Entry moved = *entry;
        moved.stamp = tables->useCounter++;
        tables->idle.Remove(&key);
        out = tables->active.Set(&key, moved).stream;
        return true;
    }
    return false;
}

void GFCachePSMFDefault::Add(const GRef<const GFFileInfo>& key, const GFParsedStream& stream) {
    if (!key) return;
    std::lock_guard<std::mutex> guard(tables->lock);
    GArray<const GFFileInfo*> unused;
    tables->active.ForEach([&](const GFFileInfo* const& k, Entry& entry) {
        if (!entry.stream.IsEmpty() && entry.stream.GetUseCount() == 1) unused.Append(k);
    });
    for (int32_t i = unused.GetCount(); i-- > 0;) {
        const GFFileInfo* k = unused[i];
        Entry moved = *tables->active.Find(k);
        tables->active.Remove(k);
        tables->idle.Set(k, moved);
    }
    while (tables->idle.GetCount() > kIdleLimit) {
        const GFFileInfo* oldest = nullptr;
        uint64_t oldestAge = 0;
        tables->idle.ForEach([&](const GFFileInfo* const& k, const Entry& entry) {
            const uint64_t age = tables->useCounter - entry.stamp;
            if (!oldest || age > oldestAge) {
                oldest = k;
                oldestAge = age;
            }
        });
        tables->idle.Remove(oldest);
    }
    tables->idle.Remove(key.Get());
    Entry entry{key, stream, tables->useCounter++};
    tables->active.Set(key.Get(), entry);
}

void GFCachePSMFDefault::Clear() {
    std::lock_guard<std::mutex> guard(tables->lock);
    tables->active.RemoveAll();
    tables->idle.RemoveAll();
    tables->useCounter = 0;
}

int32_t GFCachePSMFDefault::GetActiveCount() const {
    std::lock_guard<std::mutex> guard(tables->lock);
    return tables->active.GetCount();
}

int32_t GFCachePSMFDefault::GetIdleCount() const {
    std::lock_guard<std::mutex> guard(tables->lock);
    return tables->idle.GetCount();
}

bool GFCachePSMFDefault::IsIdle(const GFFileInfo& key) const {
    std::lock_guard<std::mutex> guard(tables->lock);
    return tables->idle.Contains(&key);
}
