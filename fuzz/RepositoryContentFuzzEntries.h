#pragma once

// The content repository's fuzz entry: the bytes are the content of page
// index 1 of a new two-page document. The repository lists, retrieves and
// removes what it finds there, stores a retrieved group under a fresh ID
// and takes it out again. A group stored under a fresh ID must be listed
// once per object and gone after its removal; content that does not parse
// may throw the engine's exceptions.

#include <cstddef>
#include <cstdint>

#include "base/core/GException.h"
#include "pdf/content/GOObjectList.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmContentRepository.h"

namespace vandrelfuzz {

inline bool FuzzRepositoryContent(const uint8_t* data, size_t size) {
    constexpr int32_t kMaxGroups = 8;
    GODocument document(1);
    document.InsertNewPage(0, GRect{0, 0, 500, 500});
    document.InsertNewPage(0, GRect{0, 0, 500, 500});
    {
        GRef<GOPage> page = document.GetPage(1);
        GADict dict = page->GetDict();
        const GADoc doc = dict.GetDoc();
        dict.Put(GName("Contents"),
                 GAStream(doc, GADict(doc, kGADirect), GBuffer(data, static_cast<int>(size)),
                          GArray<GAFilter>(), false));
    }
    try {
        GmContentRepository repository(document, GRect{0, 0, 500, 500}, false, true);
        GArray<GBuffer> ids;
        repository.GetUniqueIDs(ids);
        GOObjectList group;
        for (int32_t i = 0; i < ids.GetCount() && i < kMaxGroups; ++i) {
            if (!repository.Contains(ids[i])) return false;
            GOObjectList found;
            repository.Retrieve(ids[i], found);
            if (i == 0) repository.Retrieve(ids[i], document.GetGADoc(), group);
        }
        if (ids.GetCount() > 0) {
            GBuffer renewed(ids[0]);
            repository.RenewID(renewed);
            repository.Remove(ids[0]);
        }
        GBuffer fresh("fuzz");
        repository.MakeUniqueID(fresh);
        repository.Store(fresh, group);
        GArray<GBuffer> all;
        repository.GetIDs(all);
        int32_t listed = 0;
        for (int32_t i = 0; i < all.GetCount(); ++i)
            if (all[i] == fresh) ++listed;
        if (listed != group.GetCount()) return false;
        repository.Remove(fresh);
        if (repository.Contains(fresh)) return false;
    } catch (const GException&) {
        // Content the interpreter or the generator refuses.
    }
    return true;
}

}  // namespace vandrelfuzz
