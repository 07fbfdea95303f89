/*
 * Manages the document's OCProperties dictionary and hands out one object for each group,
 * membership dictionary and configuration. Groups and membership dictionaries are found through
 * caches keyed by their underlying object, and are kept in owning lists so that pointers given out
 * stay valid while this object lives. A dictionary becomes a group through GetGroup when OCGs
 * lists it, which IsListedGroup answers from a set rebuilt on demand. Adding, creating and
 * removing groups is left to the implementation from the maker; EnterGroup, ForgetGroup and
 * RenewKeys bring the caches in line with such changes.
 */
#include "pdf/interactive/GOOCProperties.h"

#include <utility>

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/interactive/GOOCConfigDict.h"
#include "pdf/interactive/GOOCMemberDict.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kOCProperties("OCProperties");
const GName kOCGs("OCGs");
const GName kD("D");
const GName kConfigs("Configs");
const GName kName("Name");
const GName kType("Type");
const GBuffer kOCGName("OCG");
const GBuffer kOCMDName("OCMD");

bool IsOfType(const GAObject& value, GAObjectType type) { return value.IsValid() && value.GetType() == type; }

void CreateDefaultConfigDict(GADict properties) {
    const GADoc doc = properties.GetDoc();
    GADict config(doc, kGAIndirect);
    config.Put(kName, GAString(doc, GString("Default"), kGADirect));
    properties.Put(kD, config);
}

// Ends a keep-modified scope however the scope is left.
class KeepModified {
public:
    // The parameter hides the member and has been moved from by now, so the call must go through
    // this->doc.
    explicit KeepModified(GADoc doc) : doc(std::move(doc)) { this->doc.BeginKeepModified(); }
    ~KeepModified() { doc.EndKeepModified(); }
    KeepModified(const KeepModified&) = delete;
    KeepModified& operator=(const KeepModified&) = delete;

private:
    GADoc doc;
};

// The cache with every key taken anew from its object.
template <class V>
void RenewCacheKeys(GHashMap<GOOCObjectKey, V>& cache) {
    // A second map is filled because a key whose identity has changed could not be found at its
    // old place.
    GHashMap<GOOCObjectKey, V> renewed;
    cache.ForEach([&](const GOOCObjectKey& key, V& value) { renewed.Set(GOOCObjectKey(key.object), value); });
    cache = std::move(renewed);
}

}  // namespace

GOOCGroupImp::~GOOCGroupImp() = default;
GOOCConfigDictImp::~GOOCConfigDictImp() = default;

// Asks properties for its group count, so the dictionary member must be set before the maker is
// called.
GOOCPropertiesImp::GOOCPropertiesImp(GOOCProperties* properties)
    : properties(properties), loadedGroupCount(properties->GetGroupCount()) {}

GOOCPropertiesImp::~GOOCPropertiesImp() = default;

bool GOOCPropertiesImp::HasLostAllGroups() const {
    // True after a drop to none, not for a document that had none to begin with: 3 noted and 0 now
    // gives true, 0 noted and 0 now gives false.
    return loadedGroupCount > 0 && properties->GetGroupCount() == 0;
}

void GOOCPropertiesImp::NoteBoundGroups() { loadedGroupCount = properties->GetGroupCount(); }

GOOCProperties::GOOCProperties(const GADoc& doc, const GADict& dict, GOOCPropertiesImpMaker& maker)
    : doc(doc), dict(dict), maker(maker) {
    imp = maker.CreateOCPropertiesImp(this);
    {
        // Covers the entries added to an existing dictionary, and ends at the brace before the
        // configurations are read.
        KeepModified scope(doc);
        // The parameter dict is const and hides the member, so edits go through this->dict.
        GAGetOrCreateArray(this->dict, kOCGs, kGADirect);
        imp->NoteBoundGroups();
        // A D entry of the wrong type is replaced just like a missing one; GetDefaultConfig
        // depends on a dictionary being there.
        if (!IsOfType(this->dict.Get(kD), kGADictType)) CreateDefaultConfigDict(this->dict);
    }
    GArray<GOOCConfigDict*> configs;
    // The list is not used. The call builds the configurations now, so an error in one of them
    // ends construction instead of turning up later.
    GetAllConfigs(configs);
}

GOOCProperties::GOOCProperties(const GADoc& doc, GOOCPropertiesImpMaker& maker)
    : doc(doc), dict(doc, kGAIndirect), maker(maker) {
    doc.GetRoot().Put(kOCProperties, dict);
    dict.Put(kOCGs, GAArray(doc, kGADirect));
    CreateDefaultConfigDict(dict);
    // Made once OCGs is in place and empty, so the implementation starts with a count of 0.
    imp = maker.CreateOCPropertiesImp(this);
    GArray<GOOCConfigDict*> configs;
    GetAllConfigs(configs);
}

GOOCProperties::~GOOCProperties() {
    // Configurations first: their trees point at groups.
    while (alternateConfigs.GetCount() > 0) alternateConfigs.RemoveLast();
    defaultConfig.reset();
}

GOOCConfigDict* GOOCProperties::GetDefaultConfig() {
    CheckKept(this);
    if (!defaultConfig) defaultConfig = std::make_unique<GOOCConfigDict>(this, dict.GetDict(kD));
    return defaultConfig.get();
}

void GOOCProperties::SetDefaultConfig(const GADict& config) {
    CheckKept(this);
    dict.Put(kD, config);
    auto made = std::make_unique<GOOCConfigDict>(this, config);
    // Destroys the former configuration object; pointers obtained earlier from GetDefaultConfig
    // must not be used after this.
    defaultConfig = std::move(made);
}

void GOOCProperties::LoadAlternateConfigs() {
    if (alternatesLoaded) return;
    const GAObject configs = dict.Get(kConfigs);
    if (IsOfType(configs, kGAArrayType)) {
        const GAArray list(configs);
        for (int32_t i = 0; i < list.GetCount(); ++i)
            alternateConfigs.Append(std::make_unique<GOOCConfigDict>(this, list.GetDict(i)));
    }
    // Set for a missing Configs as well, so the key is not looked up again on later calls.
    alternatesLoaded = true;
}

void GOOCProperties::GetAlternateConfigs(GArray<GOOCConfigDict*>& configs) {
    CheckKept(this);
    configs = GArray<GOOCConfigDict*>();
    LoadAlternateConfigs();
    for (const auto& config : alternateConfigs) configs.Append(config.get());
}

void GOOCProperties::GetAllConfigs(GArray<GOOCConfigDict*>& configs) {
    CheckKept(this);
    GArray<GOOCConfigDict*> alternates;
    GOOCConfigDict* first = GetDefaultConfig();
    // The default configuration comes first in the result, followed by the alternates in the order
    // of Configs.
    GetAlternateConfigs(alternates);
    configs = GArray<GOOCConfigDict*>();
    configs.Append(first);
    configs.Append(alternates);
}

GOOCConfigDict* GOOCProperties::AddAlternateConfig(const GADict& config) {
    CheckKept(this);
    // Must come before the append below: a later load would otherwise find the new dictionary in
    // Configs and make a second object for it.
    LoadAlternateConfigs();
    // Built before Configs is changed, so a constructor that throws leaves the array as it was.
    auto made = std::make_unique<GOOCConfigDict>(this, config);
    GAGetOrCreateArray(dict, kConfigs, kGADirect).Append(config);
    GOOCConfigDict* raw = made.get();
    alternateConfigs.Append(std::move(made));
    return raw;
}

GOOCConfigDict* GOOCProperties::AddNewAlternateConfig() {
    CheckKept(this);
    return AddAlternateConfig(GADict(doc, kGAIndirect));
}

bool GOOCProperties::RemoveAlternateConfigs() {
    CheckKept(this);
    // Reports whether the key was there, so an empty Configs array also gives true.
    const bool had = dict.Has(kConfigs);
    while (alternateConfigs.GetCount() > 0) alternateConfigs.RemoveLast();
    // Nothing is left to load. The objects destroyed above make earlier pointers to alternate
    // configurations invalid.
    alternatesLoaded = true;
    dict.Remove(kConfigs);
    return had;
}

// Counts array elements as they stand, repeats included; an OCGs that is no array counts as 0.
int32_t GOOCProperties::GetGroupCount() const {
    CheckKept(this);
    const GAObject groups = dict.Get(kOCGs);
    return IsOfType(groups, kGAArrayType) ? GAArray(groups).GetCount() : 0;
}

bool GOOCProperties::IsListedGroup(const GAObject& object) const {
    CheckKept(this);
    if (!IsOfType(object, kGADictType)) return false;
    const GAObject groups = dict.Get(kOCGs);
    if (!IsOfType(groups, kGAArrayType)) return false;
    const GAArray list(groups);
    // The set is rebuilt when OCGs is another array or its length differs. A change that keeps the
    // length goes unnoticed here, so code making one has to set listedCount to -1, as EnterGroup
    // and RenewKeys do.
    if (!listedArray.IsSame(groups) || listedCount != list.GetCount()) {
        listed.RemoveAll();
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            const GAObject member = list.Get(i);
            if (member.IsValid()) listed.Set(GOOCObjectKey(member), true);
        }
        listedArray = groups;
        listedCount = list.GetCount();
    }
    return listed.Contains(GOOCObjectKey(object));
}

GOOCGroup* GOOCProperties::GetGroup(const GADict& group) {
    CheckKept(this);
    const GOOCObjectKey key(group);
    // A hit may be null, meaning the dictionary is known not to be a group. Listing it later does
    // not change that entry by itself; EnterGroup does.
    if (GOOCGroup** hit = groupCache.Find(key)) return *hit;
    GOOCGroup* made = nullptr;
    if (IsListedGroup(group)) {
        ownedGroups.Append(std::make_unique<GOOCGroup>(this, group));
        // The list owns through unique_ptr, so this address stays the same when the list grows.
        made = ownedGroups[ownedGroups.GetCount() - 1].get();
    }
    groupCache.Set(key, made);
    return made;
}

GOOCGroup* GOOCProperties::EnterGroup(const GADict& group) {
    // No array has this count, so the next IsListedGroup call rebuilds its set.
    listedCount = -1;
    const GOOCObjectKey key(group);
    GOOCGroup** hit = groupCache.Find(key);
    // A null entry is no answer here: it records that the dictionary was not a group, and is
    // overwritten below.
    if (hit != nullptr && *hit != nullptr) return *hit;
    // A removed group's object comes back rather than a second one.
    for (const auto& owned : ownedGroups) {
        if (GOPageTree::IsSameObject(owned->GetDict(), group)) {
            groupCache.Set(key, owned.get());
            return owned.get();
        }
    }
    ownedGroups.Append(std::make_unique<GOOCGroup>(this, group));
    GOOCGroup* made = ownedGroups[ownedGroups.GetCount() - 1].get();
    groupCache.Set(key, made);
    return made;
}

void GOOCProperties::ForgetGroup(GOOCGroup* group) {
    // The null entry makes GetGroup return null without asking the list. The object stays in
    // ownedGroups, so held pointers remain valid and EnterGroup can bring it back.
    groupCache.Set(GOOCObjectKey(group->GetDict()), nullptr);
}

void GOOCProperties::RenewKeys() {
    // The listed set is keyed the same way as the caches, so it is marked for rebuilding along
    // with them.
    listedCount = -1;
    RenewCacheKeys(groupCache);
    RenewCacheKeys(memberCache);
}

GOOCGroup* GOOCProperties::GetGroupOfObject(const GAObject& object) {
    CheckKept(this);
    return IsOfType(object, kGADictType) ? GetGroup(GADict(object)) : nullptr;
}

void GOOCProperties::GetGroups(GArray<GOOCGroup*>& groups, const GAObject& array) {
    CheckKept(this);
    groups = GArray<GOOCGroup*>();
    if (!IsOfType(array, kGAArrayType)) return;
    const GAArray list(array);
    // A dictionary that is not a listed group leaves a null in the result, so positions match
    // those of the array and callers must test each pointer.
    for (int32_t i = 0; i < list.GetCount(); ++i) groups.Append(GetGroup(list.GetDict(i)));
}

void GOOCProperties::GetAllGroups(GArray<GOOCGroup*>& groups) {
    CheckKept(this);
    GetGroups(groups, dict.Get(kOCGs));
}

void GOOCProperties::FindGroups(GArray<GOOCGroup*>& found, const GString& pattern, bool ignoreCase,
                                bool contains, bool negate, bool regex) {
    CheckKept(this);
    GArray<GOOCGroup*> all;
    GetAllGroups(all);
    found = GArray<GOOCGroup*>();
    for (GOOCGroup* group : all)
        if (group != nullptr && group->NameMatches(pattern, ignoreCase, contains, negate, regex))
            found.Append(group);
}

GOOCGroup* GOOCProperties::GetGroupByName(const GString& text, bool create) {
    CheckKept(this);
    GArray<GOOCGroup*> all;
    GetAllGroups(all);
    // The first match in OCGs order wins when several groups share a name.
    for (GOOCGroup* group : all)
        if (group != nullptr && group->GetName() == text) return group;
    return create ? CreateGroup(text, true) : nullptr;
}

GOOCGroup* GOOCProperties::AddGroup(const GADict& group, bool addToOrder) {
    CheckKept(this);
    return imp->AddGroup(group, addToOrder);
}

GOOCGroup* GOOCProperties::CreateGroup(const GString& name, bool addToOrder) {
    CheckKept(this);
    return imp->CreateGroup(name, addToOrder);
}

void GOOCProperties::RemoveGroup(GOOCGroup* group) {
    CheckKept(this);
    // Null is accepted and does nothing.
    if (group != nullptr) imp->RemoveGroup(group);
}

GOOCMemberDict* GOOCProperties::GetMemberDict(const GADict& member) {
    CheckKept(this);
    const GOOCObjectKey key(member);
    if (GOOCMemberDict** hit = memberCache.Find(key)) return *hit;
    // If the constructor throws, neither the list nor the cache has an entry, so a later call
    // tries the dictionary again.
    ownedMembers.Append(std::make_unique<GOOCMemberDict>(this, member));
    GOOCMemberDict* made = ownedMembers[ownedMembers.GetCount() - 1].get();
    memberCache.Set(key, made);
    return made;
}

GOOCMemberDict* GOOCProperties::CreateMemberDict() {
    CheckKept(this);
    GADict member(doc, kGAIndirect);
    member.Put(kType, GAName(doc, kOCMDName, kGADirect));
    // With no P, OCGs or VE yet there is no tree, so the new dictionary is visible until
    // SetMembership or SetExpression gives it operands.
    return GetMemberDict(member);
}

GOOCGroupBase* GOOCProperties::GetGroupBase(const GAObject& object) {
    CheckKept(this);
    if (!IsOfType(object, kGADictType)) return nullptr;
    const GOOCObjectKey key(object);
    // The caches are asked before Type is read, so an object already known is returned without
    // looking into its dictionary.
    if (GOOCGroup** hit = groupCache.Find(key)) return *hit;
    if (GOOCMemberDict** hit = memberCache.Find(key)) return *hit;
    const GADict found(object);
    const GAObject type = found.Get(kType);
    if (!IsOfType(type, kGANameType)) return nullptr;
    const GBuffer name = GAName(type).GetBytes();
    // The Type alone is not enough: GetGroup still gives null for a group that OCGs does not list.
    if (name == kOCGName) return GetGroup(found);
    if (name == kOCMDName) return GetMemberDict(found);
    return nullptr;
}

void GOOCProperties::GetDefaultGroupStates(GOOCGroupStates& states) {
    CheckKept(this);
    GetDefaultConfig()->GetGroupStates(states);
}
