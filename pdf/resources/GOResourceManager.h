#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "base/core/GHashMap.h"
#include "base/core/GMaybeOwned.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectKey.h"

class GOColorSpaceResource;
class GOExtGStateResource;
class GOPropertiesResource;
class GOResource;

// The resources of a container, over its Resources dictionary or over a
// document in which the dictionary is made on demand, with an optional
// chain of parent managers (the inherited resources of a page). A manager
// without a dictionary of its own reads the inherited one, and the
// dictionary it makes on demand starts as a copy of that: inherited
// Resources serve other pages too, so they are never changed through a
// page.
class GOResourceManager {
public:
    explicit GOResourceManager(const GADict& resources);
    explicit GOResourceManager(const GADoc& doc);
    ~GOResourceManager();
    GOResourceManager(const GOResourceManager&) = delete;
    GOResourceManager& operator=(const GOResourceManager&) = delete;

    void SetParent(std::unique_ptr<GOResourceManager> parent);
    // A parent that someone else keeps (a page's manager for a form's);
    // null cuts the manager from its parent.
    void SetBorrowedParent(GOResourceManager* parent);
    GOResourceManager* GetParent() const { return parent.Get(); }
    const GADoc& GetDocument() const { return doc; }
    // The dictionary, made (and the manager marked changed) when missing: a
    // copy of the inherited one, or empty.
    GADict GetResourcesDict();
    bool HasResourcesDict() const { return resources.IsValid(); }
    // The dictionary lookups read: this one, else the nearest inherited one;
    // invalid without either.
    GADict GetVisibleResourcesDict() const;
    // The dictionary may serve others as well (an indirect Resources shared
    // by pages, or one whose categories are shared): the first change works
    // on a copy of it, which IsModified then reports.
    void SetCopyOnChange(bool value) { copyOnChange = value; }
    // Works over dict from now on: the modified flag cleared, the names used
    // forgotten.
    void SetResourcesDict(const GADict& dict);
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

    // The seven resource categories; a lookup that finds nothing in one
    // throws kMissingResource + the category.
    enum Category : int32_t {
        kExtGState = 0,
        kColorSpace = 1,
        kXObject = 2,
        kFont = 3,
        kProperties = 4,
        kShading = 5,
        kPattern = 6,
        kCategoryCount = 7,
    };
    static constexpr int32_t kMissingResource = 1111000;
    static constexpr int32_t kCannotMakeExtGState = 1111007;
    // The dictionary key of a category.
    static const GName& CategoryKey(Category category);
    // The category a resource is named in; -1 for none.
    static int32_t CategoryOf(const GOResource& resource);

    // The entry of a category, here or inherited, recorded as used;
    // GOSimpleException kMissingResource + category when absent.
    GAObject GetEntry(Category category, const GName& name);
    // DeviceGray, DeviceRGB and DeviceCMYK give the document's device
    // spaces, other names the ColorSpace entries.
    GRef<GOColorSpaceResource> GetColorSpace(const GName& name);
    GRef<GOExtGStateResource> GetExtGState(const GName& name);
    GRef<GOPropertiesResource> GetProperties(const GName& name);

    // The name of a resource in its category: the name it has in the
    // visible dictionary, or else a new one (the category's prefix and the lowest
    // free number: GS1, CS1, ...) under which it is added. The name is
    // recorded as used. A direct object is added as a copy (it may sit in
    // the dictionary a private copy was made from), which later calls for
    // the resource find. GOSimpleException 1111001 for a resource of no
    // category.
    GName GetName(GOResource* resource);
    // A new ExtGState dictionary of the document and its resource;
    // kCannotMakeExtGState when the object layer fails.
    GRef<GOExtGStateResource> NewExtGState();
    // Copies the entries of the seven categories of another Resources
    // dictionary, sharing their values; names already here stay.
    void AddResourcesFrom(const GADict& other);

    // Forgets the names used so far.
    void BeginUsageTracking();
    // Removes the entries of every category not used since the tracking
    // began, unless all are kept.
    void RemoveUnusedResources();
    void SetKeepAll(bool value) { keepAll = value; }

private:
    GRef<GOColorSpaceResource> GetDefault(const GName& name) const;
    void MarkUsed(Category category, const GName& name);
    // The dictionary, made when missing and made private when it is to be
    // copied on change, ready to be changed.
    GADict& Writable();

    GADoc doc;
    GADict resources;
    GMaybeOwned<GOResourceManager> parent;
    bool modified = false;
    bool keepAll = false;
    bool copyOnChange = false;
    std::set<std::pair<int32_t, std::string>> used;
    // The copies GetName added of direct objects, by the original's key; the
    // original is held, as its key is its address.
    struct Placed {
        GAObject original;
        GAObject copy;
    };
    GHashMap<GAObjectKey, Placed> placed;
};
