/*
 * Resolves resource names for a content and finds or makes names for resources that are to be
 * written into it. Reads climb the parent managers through Lookup, while edits go through
 * Writable, which first puts a private dictionary in place where one is needed. Lookups by name
 * and GetName record what they touch in a shared set of used names. RemoveUnusedResources deletes
 * the rest, so it makes sense only after the whole content has passed through this manager since
 * BeginUsageTracking.
 */
#include "pdf/resources/GOResourceManager.h"

#include <string>
#include <vector>

#include "pdf/content/GOExtGStateResource.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kColorSpaceKey("ColorSpace");
const GName kDefaultCMYK("DefaultCMYK");
const GName kDefaultRGB("DefaultRGB");
const GName kDefaultGray("DefaultGray");

}  // namespace

GOResourceManager::GOResourceManager(const GADict& resources)
    : doc(resources.GetDoc()), resources(resources) {}

GOResourceManager::GOResourceManager(const GADoc& doc) : doc(doc) {}

GOResourceManager::~GOResourceManager() = default;

void GOResourceManager::SetParent(std::unique_ptr<GOResourceManager> value) {
    parent = GMaybeOwned<GOResourceManager>(std::move(value));
}

void GOResourceManager::SetBorrowedParent(GOResourceManager* value) {
    // The borrowed manager is not owned here and must outlive this one, or be replaced first; null
    // clears the parent.
    parent = value != nullptr ? GMaybeOwned<GOResourceManager>(*value) : GMaybeOwned<GOResourceManager>();
}

void GOResourceManager::SetResourcesDict(const GADict& dict) {
    resources = dict;
    modified = false;
    // The used names and the placed copies describe the entries of the previous dictionary, so
    // they go with it.
    used.clear();
    placed.RemoveAll();
}

GADict GOResourceManager::GetResourcesDict() {
    // Asking for the dictionary can create it: a manager without one gets its own here and counts
    // as modified from then on.
    if (!resources.IsValid()) Writable();
    return resources;
}

GADict GOResourceManager::GetVisibleResourcesDict() const {
    int depth = 0;
    // The depth limit ends the walk even if the parents form a loop; this manager and up to
    // kMaxParents above it are visited.
    for (const GOResourceManager* manager = this; manager != nullptr && depth <= kMaxParents;
         manager = manager->parent.Get(), ++depth) {
        // The nearest valid dictionary hides the ones above it as a whole, even if it is empty.
        // Lookup differs: it falls back to the parents entry by entry.
        if (manager->resources.IsValid()) return manager->resources;
    }
    return GADict();
}

GAObject GOResourceManager::Lookup(const GName& category, const GName& name) const {
    int depth = 0;
    for (const GOResourceManager* manager = this; manager != nullptr && depth <= kMaxParents;
         manager = manager->parent.Get(), ++depth) {
        if (!manager->resources.IsValid()) continue;
        const GAObject group = manager->resources.Get(category);
        // A category that is absent or not a dictionary sends the search on to the parent, and so
        // does a null entry below. If this manager has only F1 and its parent has F2, both names
        // resolve.
        if (group.GetType() != kGADictType) continue;
        const GAObject entry = GADict(group).Get(name);
        if (entry.GetType() != kGANullType) return entry;
    }
    return GAObject();
}

GRef<GOColorSpaceResource> GOResourceManager::GetDefault(const GName& name) const {
    const GAObject entry = Lookup(kColorSpaceKey, name);
    // A missing default is an ordinary case and gives null, where GetEntry would throw.
    if (!entry.IsValid()) return nullptr;
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) return factory->GetColorSpace(entry);
    return GMakeRef<GOColorSpaceResource>(entry);
}

GRef<GOColorSpaceResource> GOResourceManager::GetDefaultCMYK() const { return GetDefault(kDefaultCMYK); }
GRef<GOColorSpaceResource> GOResourceManager::GetDefaultRGB() const { return GetDefault(kDefaultRGB); }
GRef<GOColorSpaceResource> GOResourceManager::GetDefaultGray() const { return GetDefault(kDefaultGray); }

void GOResourceManager::SetDefaultColorSpace(const GName& name, GOColorSpaceResource* space) {
    if (space == nullptr) {
        // The visible dictionary is checked first, so removing a default that is not there makes
        // no private copy.
        const GADict visible = GetVisibleResourcesDict();
        if (!visible.IsValid()) return;
        const GAObject seen = visible.Get(kColorSpaceKey);
        if (seen.GetType() != kGADictType || !GADict(seen).Has(name)) return;
        // The category is read again from Writable, because the dictionary seen above may belong
        // to a parent or may just have been replaced by a copy.
        const GAObject group = Writable().Get(kColorSpaceKey);
        if (group.GetType() == kGADictType) GADict(group).Remove(name);
        return;
    }
    GADict group = GAGetOrCreateDict(Writable(), kColorSpaceKey, kGADirect);
    group.Put(name, space->GetObject());
    modified = true;
}

namespace {

// Indexed by Category, so the order must follow that enumeration. The same index serves for the
// used names, the prefixes and the error codes.
const GName kCategoryKeys[GOResourceManager::kCategoryCount] = {
    GName("ExtGState"),  GName("ColorSpace"), GName("XObject"), GName("Font"),
    GName("Properties"), GName("Shading"),    GName("Pattern"),
};

std::string Text(const GName& name) {
    const GBuffer& text = name.GetText();
    return std::string(text.GetData(), size_t(text.GetLength()));
}

// The prefix of new names in a resource's category.
const char* PrefixOf(const GOResource& resource, int32_t category) {
    switch (category) {
        case GOResourceManager::kExtGState:
            return "GS";
        case GOResourceManager::kColorSpace:
            return "CS";
        case GOResourceManager::kXObject:
            return resource.GetKindSet().Contains(GOObjectKind::kImageResource) ? "Im" : "Fm";
        case GOResourceManager::kFont:
            return "F";
        case GOResourceManager::kProperties:
            return "MC";
        case GOResourceManager::kShading:
            return "Sh";
        default:
            return "P";
    }
}

bool IsCategoryKey(const GName& key) {
    for (const GName& category : kCategoryKeys)
        if (category == key) return true;
    return false;
}

// A direct value has one place: a value to be put elsewhere is copied
// (shallow); an indirect one is shared.
GAObject Placeable(GAObject value, const GADoc& doc) {
    if (!value.IsIndirect()) {
        GAShallowCloneStrategy shallow;
        value.Clone(shallow, doc);
    }
    return value;
}

// Whether a change of dict could reach someone else: the dictionary, or one
// of its categories, is indirect.
bool MayBeShared(const GADict& dict) {
    // Two levels are enough, since edits here add or remove entries of the dictionary and its
    // categories and do not write inside the values. An indirect font inside a direct Font
    // category therefore does not count as shared.
    if (dict.IsIndirect()) return true;
    GADictIterator entries(dict);
    GName key;
    GAObject value;
    while (entries.Next(key, value))
        if (value.IsIndirect() && IsCategoryKey(key)) return true;
    return false;
}

// A copy of dict that changes without changing dict: the dictionary and
// its category dictionaries are new direct ones that share every indirect
// value.
GADict PrivateCopy(const GADict& dict, const GADoc& doc) {
    GADict copy(doc, kGADirect);
    GADictIterator entries(dict);
    GName key;
    GAObject value;
    while (entries.Next(key, value)) {
        // Other keys, and categories that are not dictionaries, are carried over as single values:
        // an indirect one stays shared, a direct one is copied.
        if (value.GetType() != kGADictType || !IsCategoryKey(key)) {
            copy.Put(key, Placeable(value, doc));
            continue;
        }
        // An indirect Font category holding F1 and F2 becomes a new direct dictionary with the
        // same two names, still pointing to the same indirect fonts.
        GADict group(doc, kGADirect);
        GADictIterator members{GADict(value)};
        GName name;
        GAObject member;
        while (members.Next(name, member)) group.Put(name, Placeable(member, doc));
        copy.Put(key, group);
    }
    return copy;
}

}  // namespace

GADict& GOResourceManager::Writable() {
    // Call this before each edit and work on what it returns: a handle taken from resources
    // earlier may still refer to the dictionary that was replaced.
    if (!resources.IsValid()) {
        const GADict inherited = GetVisibleResourcesDict();
        // Starting from the inherited entries matters because GetVisibleResourcesDict stops at
        // this manager once it has a dictionary; an empty one would hide the parent's names from
        // it.
        resources = inherited.IsValid() ? PrivateCopy(inherited, doc) : GADict(doc, kGADirect);
        modified = true;
        copyOnChange = false;
    } else if (copyOnChange) {
        // Cleared whether or not a copy follows, so the check for sharing runs once and later
        // edits reuse the same dictionary.
        copyOnChange = false;
        if (MayBeShared(resources)) {
            resources = PrivateCopy(resources, doc);
            modified = true;
        }
    }
    return resources;
}

const GName& GOResourceManager::CategoryKey(Category category) { return kCategoryKeys[category]; }

int32_t GOResourceManager::CategoryOf(const GOResource& resource) {
    // The first match wins, so the order of the tests decides for a resource of several kinds. An
    // answer of -1 means that the resource cannot be named, which GetName turns into an exception.
    const GOObjectKindSet& kinds = resource.GetKindSet();
    if (kinds.Contains(GOObjectKind::kExtGStateResource)) return kExtGState;
    if (kinds.Contains(GOObjectKind::kTilingPatternResource)) return kPattern;
    if (kinds.Contains(GOObjectKind::kShadingResource)) return kShading;
    if (kinds.Contains(GOObjectKind::kXObjectResource) || kinds.Contains(GOObjectKind::kFormResource) ||
        kinds.Contains(GOObjectKind::kImageResource))
        return kXObject;
    if (kinds.Contains(GOObjectKind::kFontResource)) return kFont;
    if (kinds.Contains(GOObjectKind::kPropertiesResource)) return kProperties;
    // A tiling space's array is private: the space is named by its pattern.
    if (kinds.Contains(GOObjectKind::kTilingColorSpace)) return -1;
    if (kinds.Contains(GOObjectKind::kColorSpaceResource)) {
        // A pattern is a dictionary or a stream; colour spaces are names and
        // arrays.
        const int32_t type = resource.GetObject().GetType();
        return type == kGADictType || type == kGAStreamType ? kPattern : kColorSpace;
    }
    return -1;
}

// The category is part of the key because one name can stand in several: using F1 as a font does
// not keep an F1 in XObject. Marking a name twice changes nothing.
void GOResourceManager::MarkUsed(Category category, const GName& name) { used.emplace(category, Text(name)); }

GAObject GOResourceManager::GetEntry(Category category, const GName& name) {
    const GAObject entry = Lookup(CategoryKey(category), name);
    if (!entry.IsValid() || entry.GetType() == kGANullType)
        throw GOSimpleException(kMissingResource + category);
    // Marked also when a parent supplied the entry.
    MarkUsed(category, name);
    return entry;
}

GRef<GOColorSpaceResource> GOResourceManager::GetColorSpace(const GName& name) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory != nullptr) {
        // Device families and Pattern are settled before the dictionaries are read, so an entry
        // with such a name is neither consulted nor marked as used. Other names, and all names
        // when there is no factory, go through GetEntry.
        const int32_t family = GOColorSpaceResource::FamilyOfName(name.GetText());
        if (GRef<GODeviceColorSpace> device = factory->GetDeviceSpace(doc, family)) return device;
        if (name == GName("Pattern")) return factory->GetColorSpace(GAName(doc, name.GetText(), kGADirect));
    }
    const GAObject entry = GetEntry(kColorSpace, name);
    if (factory == nullptr) return GMakeRef<GOColorSpaceResource>(entry);
    return factory->GetColorSpace(entry);
}

GRef<GOExtGStateResource> GOResourceManager::GetExtGState(const GName& name) {
    const GAObject entry = GetEntry(kExtGState, name);
    // An entry of the wrong type is reported with the same code as a missing one.
    if (entry.GetType() != kGADictType) throw GOSimpleException(kMissingResource + kExtGState);
    return GOObjectFactory::GetInstance()->GetExtGState(GADict(entry));
}

GRef<GOPropertiesResource> GOResourceManager::GetProperties(const GName& name) {
    const GAObject entry = GetEntry(kProperties, name);
    if (entry.GetType() != kGADictType) throw GOSimpleException(kMissingResource + kProperties);
    return GOObjectFactory::GetInstance()->GetPropertiesResource(GADict(entry));
}

GName GOResourceManager::GetName(GOResource* resource) {
    const int32_t category = resource != nullptr ? CategoryOf(*resource) : -1;
    // A null resource and one without a category end in the same exception.
    if (category < 0) throw GOSimpleException(kMissingResource + kColorSpace);
    const Category which = Category(category);
    const GAObject object = resource->GetObject();
    const GAObjectKey key(object);
    // A direct object is copied when it is placed, so its own key would not match the entry. The
    // record leads from the original to that copy: naming the same direct colour space again finds
    // CS1 instead of adding CS2.
    const Placed* copied = placed.Find(key);
    const GAObjectKey copyKey = copied != nullptr ? GAObjectKey(copied->copy) : GAObjectKey();
    // The search reads without calling Writable, so reusing an existing name leaves the dictionary
    // untouched and unmodified.
    const GADict visible = GetVisibleResourcesDict();
    const GAObject seen = visible.IsValid() ? visible.Get(CategoryKey(which)) : GAObject();
    if (seen.IsValid() && seen.GetType() == kGADictType) {
        GADictIterator entries{GADict(seen)};
        GName name;
        GAObject value;
        while (entries.Next(name, value)) {
            const GAObjectKey found(value);
            if (found == key || (copied != nullptr && found == copyKey)) {
                MarkUsed(which, name);
                return name;
            }
        }
    }
    // From here the dictionary changes. The names are tested in the group that receives the entry,
    // which may be a fresh private copy.
    GADict group = GAGetOrCreateDict(Writable(), CategoryKey(which), kGADirect);
    const std::string prefix = PrefixOf(*resource, category);
    // Counting starts at 1 on each call and takes the first gap: with Im1 and Im3 present, the
    // next image becomes Im2.
    for (int32_t number = 1;; ++number) {
        const GName name((prefix + std::to_string(number)).c_str());
        if (group.Has(name)) continue;
        const GAObject value = Placeable(object, doc);
        group.Put(name, value);
        // An indirect object is put in as it is and found by its own key, so only direct ones need
        // a record.
        if (!object.IsIndirect()) placed.Set(key, Placed{object, value});
        modified = true;
        MarkUsed(which, name);
        return name;
    }
}

GRef<GOExtGStateResource> GOResourceManager::NewExtGState() {
    try {
        // Made indirect so that GetName can place it without copying: the resource and the entry
        // then share one dictionary.
        GADict dict(doc, kGAIndirect);
        dict.Put(GName("Type"), GAName(doc, GBuffer("ExtGState"), kGADirect));
        return GOObjectFactory::GetInstance()->GetExtGState(dict);
    } catch (const GAException&) {
        throw GOSimpleException(kCannotMakeExtGState);
    }
}

void GOResourceManager::AddResourcesFrom(const GADict& other) {
    if (!other.IsValid()) return;
    for (const GName& category : kCategoryKeys) {
        const GAObject from = other.Get(category);
        // Skipping an empty category also avoids calling Writable, which could make a private copy
        // for nothing.
        if (from.GetType() != kGADictType || GADict(from).GetCount() == 0) continue;
        GADict into = GAGetOrCreateDict(Writable(), category, kGADirect);
        GADictIterator entries{GADict(from)};
        GName name;
        GAObject value;
        while (entries.Next(name, value)) {
            // Names already present win. With F1 here and F1 and F2 in the other dictionary, F1
            // keeps its meaning and only F2 is added.
            if (into.Has(name)) continue;
            into.Put(name, Placeable(value, doc));
            modified = true;
        }
    }
}

// Starts a new round: until names are marked again, every entry counts as unused.
void GOResourceManager::BeginUsageTracking() { used.clear(); }

void GOResourceManager::RemoveUnusedResources() {
    // Only this manager's own dictionary is trimmed; inherited entries stay as they are.
    if (keepAll || !resources.IsValid()) return;
    for (int32_t category = 0; category < kCategoryCount; ++category) {
        const GAObject group = resources.Get(kCategoryKeys[category]);
        if (group.GetType() != kGADictType) continue;
        GADict dict(group);
        // Names are collected first and removed after the iterator is gone, so the dictionary does
        // not change while it is being walked.
        std::vector<GName> unused;
        {
            GADictIterator entries(dict);
            GName name;
            while (entries.NextKey(name)) {
                if (used.count({category, Text(name)}) == 0) unused.push_back(name);
            }
        }
        // With nothing to remove, Writable is not called and a shared dictionary stays shared.
        if (unused.empty()) continue;
        // Writable may have just replaced resources by a copy, so the category is fetched again;
        // removing from dict could then change the shared original.
        const GAObject own = Writable().Get(kCategoryKeys[category]);
        if (own.GetType() != kGADictType) continue;
        for (const GName& name : unused) GADict(own).Remove(name);
        modified = true;
    }
}
