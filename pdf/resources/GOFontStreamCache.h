#pragma once

#include <cstdint>

#include "base/core/GHashMap.h"
#include "fonts/encodings/GFParsedStream.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectKey.h"

// The parsed font programs or CMaps of PDF objects (embedded font files, CMap
// streams or names), so that the font resources of one file parse it once.
// An entry stays in use while its parsed stream is held outside the cache;
// each Add moves the entries held by the cache alone to the idle ones, of
// which the kMaxIdle last used stay. The cache keeps its key objects alive.
//
// Used by one thread at a time, like the document whose objects it keeps.
class GOFontStreamCache {
public:
    static constexpr int32_t kMaxIdle = 10;

    GOFontStreamCache();
    ~GOFontStreamCache();
    GOFontStreamCache(const GOFontStreamCache&) = delete;
    GOFontStreamCache& operator=(const GOFontStreamCache&) = delete;

    // The stream kept for key into out, moving an idle entry back into use;
    // false with out untouched when there is none.
    bool Find(const GAObject& key, GFParsedStream& out);
    // Keeps stream under key (replacing the stream of a key in use) after
    // the sweep to the idle entries and the eviction of the oldest of them.
    void Add(const GAObject& key, const GFParsedStream& stream);
    // Takes key out of both sets; true when there was an entry.
    bool Remove(const GAObject& key);
    // Takes out every entry of an object of doc; true when there was one.
    bool PurgeDocument(const GADoc& doc);
    // Takes out the idle entries of doc and those in use that nothing outside
    // holds any more; true when there was one.
    bool PurgeIdle(const GADoc& doc);

    int32_t GetInUseCount() const { return inUse.GetCount(); }
    int32_t GetIdleCount() const { return idle.GetCount(); }

private:
    struct Entry {
        GAObject key;
        GFParsedStream stream;
        // The use counter when the entry was last added or found.
        uint32_t stamp = 0;
    };
    using Map = GHashMap<GAObjectKey, Entry>;

    uint32_t AgeOf(const Entry& entry) const;
    void SweepToIdle();
    void EvictIdle();
    // Removes the entries of doc that keep answers true for.
    template <class Keep>
    static bool RemoveOf(Map& map, const GADoc& doc, Keep&& drop);

    Map inUse;
    Map idle;
    uint32_t useCounter = 0;
};
