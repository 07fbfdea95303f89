#pragma once

#include <memory>

#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GOColorSpaceResource;

// The resources of a container, over its Resources dictionary or over a
// document in which the dictionary is made on demand, with an optional
// chain of parent managers (the inherited resources of a page).
class GOResourceManager {
public:
    explicit GOResourceManager(const GADict& resources);
    explicit GOResourceManager(const GADoc& doc);
    ~GOResourceManager();
    GOResourceManager(const GOResourceManager&) = delete;
    GOResourceManager& operator=(const GOResourceManager&) = delete;

    void SetParent(std::unique_ptr<GOResourceManager> parent);
    GOResourceManager* GetParent() const { return parent.get(); }
    const GADoc& GetDocument() const { return doc; }
    // The dictionary, made (and the manager marked changed) when missing.
    GADict GetResourcesDict();
    bool HasResourcesDict() const { return resources.IsValid(); }
    bool IsModified() const { return modified; }
    void ResetModified() { modified = false; }

    // The ColorSpace entries DefaultCMYK, DefaultRGB and DefaultGray, here or
    // inherited; null when absent.
    GRef<GOColorSpaceResource> GetDefaultCMYK() const;
    GRef<GOColorSpaceResource> GetDefaultRGB() const;
    GRef<GOColorSpaceResource> GetDefaultGray() const;
    // Stores the space's object under the name in ColorSpace (made when
    // missing); null removes the name.
    void SetDefaultColorSpace(const GName& name, GOColorSpaceResource* space);

    // The entry of a category (ColorSpace, Properties, ...), here or
    // inherited; the null object when absent. A parent chain is followed at
    // most kMaxParents deep.
    GAObject Lookup(const GName& category, const GName& name) const;

    static constexpr int kMaxParents = 1024;

private:
    GRef<GOColorSpaceResource> GetDefault(const GName& name) const;

    GADoc doc;
    GADict resources;
    std::unique_ptr<GOResourceManager> parent;
    bool modified = false;
};
