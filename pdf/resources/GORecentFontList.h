#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/objects/GADoc.h"

class GOFontResource;
class GOObject;

// The font resources whose fonts were loaded last, the latest first: at most
// kMaxFonts. A font that falls out of the list, or is taken out of it,
// releases its font data, which it loads again when it is next used.
//
// Used by one thread at a time, like the document whose fonts it keeps.
class GORecentFontList {
public:
    static constexpr int32_t kMaxFonts = 50;

    GORecentFontList();
    ~GORecentFontList();
    GORecentFontList(const GORecentFontList&) = delete;
    GORecentFontList& operator=(const GORecentFontList&) = delete;

    // Moves font to the front, or puts it there; when the list was full the
    // last font releases its data and leaves.
    void Add(GOFontResource* font);
    // Whether object is a font resource of the list; false for other objects.
    bool Contains(const GOObject* object) const;
    // A font resource releases its data and leaves the list; other objects
    // are passed over.
    void Remove(GOObject* object);
    // Every font of an object of doc releases its data and leaves.
    void PurgeDocument(const GADoc& doc);
    // Empties the list, releasing nothing.
    void RemoveAll();

    int32_t GetCount() const { return fonts.GetCount(); }

private:
    GArray<GRef<GOFontResource>> fonts;
};
