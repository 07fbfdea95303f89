#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAString.h"

class GADoc;
class GAStream;

class GADictImp {
public:
    virtual ~GADictImp();
    // A value of type null removes the key instead.
    virtual void Put(const GName& key, const GAObject& value) = 0;
    virtual void Remove(const GName& key) = 0;
    virtual void RemoveAll() = 0;
    // The shared null for an absent key.
    virtual GAObject Get(const GName& key) const = 0;
    virtual bool Has(const GName& key) const = 0;
    virtual int32_t GetCount() const = 0;
    virtual GAObjectImp* GetObject() = 0;
};

// The handle of a PDF dictionary; keys are interned names.
class GADict : public GAObject {
public:
    GADict() noexcept = default;
    // A new empty dictionary made by the document's object factory.
    GADict(const GADoc& doc, GAObjectStorage storage);
    explicit GADict(GADictImp* imp);
    // GAExWrongObjectType when the object is not a dictionary.
    GADict(const GAObject& other);

    void Put(const GName& key, const GAObject& value) { Imp()->Put(key, value); }
    void Remove(const GName& key) { Imp()->Remove(key); }
    void RemoveAll() { Imp()->RemoveAll(); }
    GAObject Get(const GName& key) const { return Imp()->Get(key); }
    bool Has(const GName& key) const { return Imp()->Has(key); }
    int32_t GetCount() const { return Imp()->GetCount(); }

    // Typed values; GAExWrongObjectType on another kind, an absent key
    // (the null object) included.
    GABool GetBool(const GName& key) const;
    GANumber GetNumber(const GName& key) const;
    GAName GetName(const GName& key) const;
    GAString GetString(const GName& key) const;
    GAArray GetArray(const GName& key) const;
    GADict GetDict(const GName& key) const;
    GAStream GetStream(const GName& key) const;

private:
    GADictImp* Imp() const { return object->AsDict(); }
};

class GADictIteratorImp {
public:
    virtual ~GADictIteratorImp();
    virtual bool NextKey(GName& key) = 0;
    virtual bool NextValue(GAObject& value) = 0;
    virtual bool Next(GName& key, GAObject& value) = 0;
};

// Walks a dictionary's entries in the implementation's order.
class GADictIterator {
public:
    explicit GADictIterator(const GADict& dict);
    virtual ~GADictIterator();
    GADictIterator(const GADictIterator&) = delete;
    GADictIterator& operator=(const GADictIterator&) = delete;

    bool NextKey(GName& key) { return imp->NextKey(key); }
    bool NextValue(GAObject& value) { return imp->NextValue(value); }
    bool Next(GName& key, GAObject& value) { return imp->Next(key, value); }

private:
    GADict dict;
    std::unique_ptr<GADictIteratorImp> imp;
};
