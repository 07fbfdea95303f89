#pragma once

#include <cstdint>
#include <memory>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GOOCProperties;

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

private:
    GOOCProperties* properties;
    int32_t loadedGroupCount;
};

// What makes the implementations of optional-content properties: the
// document layer's implementation factory.
class GOOCPropertiesImpMaker {
public:
    virtual std::unique_ptr<GOOCPropertiesImp> CreateOCPropertiesImp(GOOCProperties* properties) = 0;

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
