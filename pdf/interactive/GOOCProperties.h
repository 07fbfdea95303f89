#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GRefCount.h"
#include "pdf/content/GOReleasable.h"
#include "pdf/interactive/GOOCGroup.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectKey.h"

class GOOCConfigDict;
class GOOCMemberDict;
class GOOCProperties;
class GString;

// Told of the changes of one optional-content group.
class GOOCGroupImp {
public:
    GOOCGroupImp() = default;
    virtual ~GOOCGroupImp();
    GOOCGroupImp(const GOOCGroupImp&) = delete;
    GOOCGroupImp& operator=(const GOOCGroupImp&) = delete;

    // After the group's Name was written.
    virtual void NameChanged(const GString& name) = 0;
    // Before a configuration puts the group on or off.
    virtual void StateChanged(bool on) = 0;
};

// Writes the display order of one optional-content configuration.
class GOOCConfigDictImp {
public:
    GOOCConfigDictImp() = default;
    virtual ~GOOCConfigDictImp();
    GOOCConfigDictImp(const GOOCConfigDictImp&) = delete;
    GOOCConfigDictImp& operator=(const GOOCConfigDictImp&) = delete;

    // Appends the group to Order and reads the tree again.
    virtual void AddGroupToOrder(GOOCGroup* group) = 0;
    // Writes the tree into Order.
    virtual void WriteOrder() = 0;
};

// The edits of the optional-content properties that the document's
// implementation makes.
class GOOCPropertiesImp {
public:
    // Notes how many groups the properties' OCGs hold now.
    explicit GOOCPropertiesImp(GOOCProperties* properties);
    virtual ~GOOCPropertiesImp();
    GOOCPropertiesImp(const GOOCPropertiesImp&) = delete;
    GOOCPropertiesImp& operator=(const GOOCPropertiesImp&) = delete;

    GOOCProperties* GetProperties() const { return properties; }
    // True when OCGs held groups at binding and holds none now (or is gone).
    bool HasLostAllGroups() const;
    // Notes the count of OCGs now as the count at binding.
    void NoteBoundGroups();

    // Appends the dictionary to OCGs (the wrong-type error when OCGs is no
    // array), with addToOrder to the default configuration's Order; its
    // group.
    virtual GOOCGroup* AddGroup(const GADict& group, bool addToOrder) = 0;
    // A new indirect group dictionary (Type OCG, Name) added as AddGroup
    // does.
    virtual GOOCGroup* CreateGroup(const GString& name, bool addToOrder) = 0;
    // Drops the group from OCGs and from every configuration.
    virtual void RemoveGroup(GOOCGroup* group) = 0;

private:
    GOOCProperties* properties;
    int32_t loadedGroupCount;
};

// What makes the implementations of optional-content objects: the
// document layer's implementation factory.
class GOOCPropertiesImpMaker {
public:
    virtual std::unique_ptr<GOOCPropertiesImp> CreateOCPropertiesImp(GOOCProperties* properties) = 0;
    virtual std::unique_ptr<GOOCGroupImp> CreateOCGroupImp() = 0;
    virtual std::unique_ptr<GOOCConfigDictImp> CreateOCConfigDictImp(GOOCConfigDict* config) = 0;

protected:
    ~GOOCPropertiesImpMaker() = default;
};

// A cache key: an object by identity, holding a counted reference to it.
struct GOOCObjectKey {
    explicit GOOCObjectKey(const GAObject& object) : object(object), key(object) {}
    uint32_t Hash() const { return key.Hash(); }
    bool operator==(const GOOCObjectKey& other) const { return key == other.key; }

    GAObject object;
    GAObjectKey key;
};

// The optional-content properties of a document, over its OCProperties
// dictionary. They own the configurations, groups and membership
// dictionaries made through them, one per dictionary.
//
// Binding to an existing dictionary repairs it silently (OCGs and D are
// made when missing) without marking the document changed; this is the
// one change a read makes.
//
// The document's catalog keeps its properties until it drops its cached
// state (as at every save) unless they are locked. A host that keeps them
// across that holds them in a GRef: they are then released, and every
// operation on them, their configurations, groups and membership
// dictionaries fails with the object layer's 1000102.
class GOOCProperties : public GRefCount, public GOReleasable {
public:
    // Binds an existing OCProperties dictionary; a D or Configs entry that
    // is no dictionary fails with the wrong-type error.
    GOOCProperties(const GADoc& doc, const GADict& dict, GOOCPropertiesImpMaker& maker);
    // New properties: an indirect dictionary stored under the catalog's
    // OCProperties, with OCGs [] and D << /Name (Default) >>.
    GOOCProperties(const GADoc& doc, GOOCPropertiesImpMaker& maker);
    ~GOOCProperties();
    GOOCProperties(const GOOCProperties&) = delete;
    GOOCProperties& operator=(const GOOCProperties&) = delete;

    const GADoc& GetDoc() const { return doc; }
    const GADict& GetDict() const { return dict; }
    GOOCPropertiesImp* GetImp() const { return imp.get(); }
    GOOCPropertiesImpMaker& GetMaker() const { return maker; }
    bool HasLostAllGroups() const { return imp->HasLostAllGroups(); }

    // Configurations.
    GOOCConfigDict* GetDefaultConfig();
    void SetDefaultConfig(const GADict& config);
    void GetAlternateConfigs(GArray<GOOCConfigDict*>& configs);
    void GetAllConfigs(GArray<GOOCConfigDict*>& configs);
    GOOCConfigDict* AddAlternateConfig(const GADict& config);
    GOOCConfigDict* AddNewAlternateConfig();
    // True when there was a Configs entry.
    bool RemoveAlternateConfigs();

    // Group lookup. The number of entries of OCGs; 0 when it is no array.
    int32_t GetGroupCount() const;
    // Whether the object is a dictionary listed in OCGs. The members are
    // read again when OCGs is another array or has another count.
    bool IsListedGroup(const GAObject& object) const;
    // The group of a listed dictionary, made once; null otherwise (cached).
    GOOCGroup* GetGroup(const GADict& dict);
    // GetGroup for a dictionary, null for any other object.
    GOOCGroup* GetGroupOfObject(const GAObject& object);
    // One entry per element of array: its group or null.
    void GetGroups(GArray<GOOCGroup*>& groups, const GAObject& array);
    void GetAllGroups(GArray<GOOCGroup*>& groups);
    // The groups of OCGs whose name matches, in OCGs order.
    void FindGroups(GArray<GOOCGroup*>& groups, const GString& pattern, bool ignoreCase, bool contains,
                    bool negate, bool regex);
    // The first group named text; none: with create a new group put into
    // D's Order, else null.
    GOOCGroup* GetGroupByName(const GString& text, bool create);

    // Group edits, through the implementation.
    GOOCGroup* AddGroup(const GADict& group, bool addToOrder);
    GOOCGroup* CreateGroup(const GString& name, bool addToOrder);
    // The group leaves OCGs and every configuration; its dictionary then
    // has no group (GetGroup answers null), but the object stays alive
    // until the properties go.
    void RemoveGroup(GOOCGroup* group);

    // Membership dictionaries, made once per dictionary.
    GOOCMemberDict* GetMemberDict(const GADict& dict);
    // A new indirect Type OCMD dictionary, referenced from nowhere yet.
    GOOCMemberDict* CreateMemberDict();
    // The group or membership dictionary an optional-content reference
    // names; null for anything else.
    GOOCGroupBase* GetGroupBase(const GAObject& object);

    // The states of the default configuration.
    void GetDefaultGroupStates(GOOCGroupStates& states);

    // For the implementation: the group object of a dictionary just added
    // to OCGs (a cached null replaced).
    GOOCGroup* EnterGroup(const GADict& dict);
    // For the implementation: the dictionary's group is gone.
    void ForgetGroup(GOOCGroup* group);
    // The caches' keys taken anew from their objects: after a save that
    // numbered the document's objects anew, the objects kept answer to
    // their new numbers.
    void RenewKeys();

private:
    void LoadAlternateConfigs();

    GADoc doc;
    GADict dict;
    GOOCPropertiesImpMaker& maker;
    std::unique_ptr<GOOCConfigDict> defaultConfig;
    GArray<std::unique_ptr<GOOCConfigDict>> alternateConfigs;
    bool alternatesLoaded = false;
    // The members of OCGs, as of the array and count noted.
    mutable GHashMap<GOOCObjectKey, bool> listed;
    mutable GAObject listedArray;
    mutable int32_t listedCount = -1;
    GHashMap<GOOCObjectKey, GOOCGroup*> groupCache;
    GHashMap<GOOCObjectKey, GOOCMemberDict*> memberCache;
    // Every group and membership object made, alive until the properties go.
    GArray<std::unique_ptr<GOOCGroup>> ownedGroups;
    GArray<std::unique_ptr<GOOCMemberDict>> ownedMembers;
    std::unique_ptr<GOOCPropertiesImp> imp;
};
