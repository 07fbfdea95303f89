#pragma once

#include <cstdint>
#include <memory>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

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
    // After a configuration put the group on or off.
    virtual void StateChanged(bool on) = 0;
};

// Writes the display order of one optional-content configuration.
class GOOCConfigDictImp {
public:
    GOOCConfigDictImp() = default;
    virtual ~GOOCConfigDictImp();
    GOOCConfigDictImp(const GOOCConfigDictImp&) = delete;
    GOOCConfigDictImp& operator=(const GOOCConfigDictImp&) = delete;

    // The configuration's dictionary.
    virtual const GADict& GetDict() const = 0;
    // Appends the group to Order (a new direct array when Order is none).
    virtual void AppendToOrder(const GADict& group) = 0;
};

// The state the optional-content properties' implementations share.
class GOOCPropertiesImp {
public:
    // Notes how many groups the properties' OCGs hold now.
    explicit GOOCPropertiesImp(GOOCProperties* properties);
    virtual ~GOOCPropertiesImp();
    GOOCPropertiesImp(const GOOCPropertiesImp&) = delete;
    GOOCPropertiesImp& operator=(const GOOCPropertiesImp&) = delete;

    GOOCProperties* GetProperties() const { return properties; }
    // True when OCGs held groups at construction and holds none now (or is
    // gone).
    bool HasLostAllGroups() const;

    // Appends the group to OCGs, which must be an array (else the object
    // layer's wrong-type error), and with addToOrder to the default
    // configuration's Order; the group.
    virtual GADict AddGroup(const GADict& group, bool addToOrder) = 0;
    // A new indirect group dictionary (Type OCG, Name) added as AddGroup
    // does.
    virtual GADict CreateGroup(const GString& name, bool addToOrder) = 0;
    // Drops the group from OCGs (which stays, also empty) and from every
    // configuration, the default one first: from ON and OFF (an array left
    // empty goes), Order, Locked, RBGroups and the usage applications' OCGs.
    virtual void RemoveGroup(const GADict& group) = 0;

private:
    GOOCProperties* properties;
    int32_t loadedGroupCount;
};

// What makes the implementations of optional-content properties: the
// document layer's implementation factory.
class GOOCPropertiesImpMaker {
public:
    virtual std::unique_ptr<GOOCPropertiesImp> CreateOCPropertiesImp(GOOCProperties* properties) = 0;
    virtual std::unique_ptr<GOOCGroupImp> CreateOCGroupImp() = 0;
    // Over a configuration dictionary (the D entry or one of Configs).
    virtual std::unique_ptr<GOOCConfigDictImp> CreateOCConfigDictImp(const GADict& config) = 0;

protected:
    ~GOOCPropertiesImpMaker() = default;
};

// The optional-content properties of a document, over its OCProperties
// dictionary. The implementation comes from the maker, which the document
// hands over.
class GOOCProperties {
public:
    // Over an existing OCProperties dictionary.
    GOOCProperties(const GADoc& doc, const GADict& dict, GOOCPropertiesImpMaker& maker);
    // A new, empty dictionary with an empty OCGs array; not in the catalog.
    GOOCProperties(const GADoc& doc, GOOCPropertiesImpMaker& maker);
    ~GOOCProperties();
    GOOCProperties(const GOOCProperties&) = delete;
    GOOCProperties& operator=(const GOOCProperties&) = delete;

    const GADoc& GetDoc() const { return doc; }
    const GADict& GetDict() const { return dict; }
    GOOCPropertiesImp* GetImp() const { return imp.get(); }

    // The number of entries of OCGs; 0 when it is no array.
    int32_t GetGroupCount() const;

private:
    GADoc doc;
    GADict dict;
    std::unique_ptr<GOOCPropertiesImp> imp;
};
