/*
 * Keeps parsed font streams in two maps keyed by PDF object, one for entries in use and one for
 * idle entries. Find serves from either map and moves an idle hit back into use, while Add first
 * sweeps unreferenced entries to the idle map and trims it, then stores. A counter shared by Find
 * and Add stamps the entries, and its distance from a stamp gives the age that eviction goes by.
 */
#include "pdf/resources/GOFontStreamCache.h"

#include <vector>

namespace {

// The document of an object; null for an object of none.
const void* DocOf(const GAObject& object) {
    const GADoc doc = object.GetDoc();
    return doc.IsValid() ? doc.GetDocImp() : nullptr;
}

// Only the cache holds the stream.
bool HeldByCacheAlone(const GFParsedStream& stream) { return stream.GetUseCount() <= 1; }

}  // namespace

GOFontStreamCache::GOFontStreamCache() = default;

GOFontStreamCache::~GOFontStreamCache() {
    idle.RemoveAll();
    inUse.RemoveAll();
}

uint32_t GOFontStreamCache::AgeOf(const Entry& entry) const {
    // The counter may have wrapped round below the stamp.
    return useCounter >= entry.stamp ? useCounter - entry.stamp : 0xFFFFFFFFu - entry.stamp + useCounter;
}

bool GOFontStreamCache::Find(const GAObject& key, GFParsedStream& out) {
    const GAObjectKey id(key);
    if (Entry* found = inUse.Find(id)) {
        found->stamp = useCounter++;
        out = found->stream;
        return true;
    }
    Entry* waiting = idle.Find(id);
    if (waiting == nullptr) return false;
    // Copied before the removal, because waiting points into the idle map and would not outlast
    // Remove.
    Entry back = *waiting;
    back.stamp = useCounter++;
    idle.Remove(id);
    out = inUse.Set(id, back).stream;
    return true;
}

void GOFontStreamCache::SweepToIdle() {
    std::vector<GAObjectKey> unused;
    inUse.ForEach([&](const GAObjectKey& id, const Entry& entry) {
        // A use count of 1 is the map's own reference, so a stream that a caller still holds stays
        // in use. Keys are gathered first so that the map does not change during its own walk.
        if (!entry.stream.IsEmpty() && entry.stream.GetUseCount() == 1) unused.push_back(id);
    });
    for (auto it = unused.rbegin(); it != unused.rend(); ++it) {
        idle.Set(*it, *inUse.Find(*it));
        inUse.Remove(*it);
    }
}

void GOFontStreamCache::EvictIdle() {
    while (idle.GetCount() > kMaxIdle) {
        bool have = false;
        GAObjectKey oldest;
        uint32_t oldestAge = 0;
        idle.ForEach([&](const GAObjectKey& id, const Entry& entry) {
            const uint32_t age = AgeOf(entry);
            // Ties go to the entry met first.
            if (!have || age > oldestAge || oldestAge == 0) {
                have = true;
                oldest = id;
                oldestAge = age;
            }
        });
        idle.Remove(oldest);
    }
}

void GOFontStreamCache::Add(const GAObject& key, const GFParsedStream& stream) {
    // The sweep runs first so that the entries it makes idle count towards the limit: 8 idle and 4
    // swept give 12, and two of them go.
    SweepToIdle();
    EvictIdle();
    const GAObjectKey id(key);
    const uint32_t stamp = useCounter++;
    if (Entry* found = inUse.Find(id)) {
        found->stream = stream;
        found->stamp = stamp;
        return;
    }
    inUse.Set(id, Entry{key, stream, stamp});
}

bool GOFontStreamCache::Remove(const GAObject& key) {
    const GAObjectKey id(key);
    // Both removals run before the results are joined, since a direct || would skip the idle map
    // after a hit.
    const bool used = inUse.Remove(id);
    const bool waiting = idle.Remove(id);
    return used || waiting;
}

template <class Keep>
bool GOFontStreamCache::RemoveOf(Map& map, const GADoc& doc, Keep&& drop) {
    // An invalid doc gives null, which matches the entries whose key object belongs to no
    // document.
    const void* of = doc.IsValid() ? doc.GetDocImp() : nullptr;
    std::vector<GAObjectKey> gone;
    map.ForEach([&](const GAObjectKey& id, const Entry& entry) {
        if (DocOf(entry.key) == of && drop(entry)) gone.push_back(id);
    });
    for (const GAObjectKey& id : gone) map.Remove(id);
    return !gone.empty();
}

bool GOFontStreamCache::PurgeDocument(const GADoc& doc) {
    const auto all = [](const Entry&) { return true; };
    const bool used = RemoveOf(inUse, doc, all);
    const bool waiting = RemoveOf(idle, doc, all);
    return used || waiting;
}

bool GOFontStreamCache::PurgeIdle(const GADoc& doc) {
    const bool used = RemoveOf(inUse, doc, [](const Entry& entry) { return HeldByCacheAlone(entry.stream); });
    const bool waiting = RemoveOf(idle, doc, [](const Entry&) { return true; });
    return used || waiting;
}
