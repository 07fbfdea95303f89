#pragma once

#include <cstdint>
#include <memory>

#include "pdf/objects/GABool.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAString.h"

class GADict;
class GADoc;
class GAStream;

class GAArrayImp {
public:
    virtual ~GAArrayImp();
    // Replaces the element at index (the array pads with nulls up to it).
    virtual void Put(int32_t index, const GAObject& value) = 0;
    // Inserts before index; past the end, appends.
    virtual void Insert(int32_t index, const GAObject& value) = 0;
    virtual void Append(const GAObject& value) = 0;
    // An index outside the array does nothing.
    virtual void Remove(int32_t index) = 0;
    // Removes the first element that is value's implementation.
    virtual void RemoveObject(const GAObject& value) = 0;
    virtual void RemoveAll() = 0;
    virtual int32_t GetCount() const = 0;
    // The shared null for an index outside the array.
    virtual GAObject Get(int32_t index) const = 0;
    virtual GAObjectImp* GetObject() = 0;
};

// The handle of a PDF array.
class GAArray : public GAObject {
public:
    GAArray() noexcept = default;
    // A new empty array made by the document's object factory.
    GAArray(const GADoc& doc, GAObjectStorage storage);
    explicit GAArray(GAArrayImp* imp);
    // GAExWrongObjectType when the object is not an array.
    GAArray(const GAObject& other);

    int32_t GetCount() const { return Imp()->GetCount(); }
    GAObject Get(int32_t index) const { return Imp()->Get(index); }
    // Typed elements; GAExWrongObjectType on another kind.
    GABool GetBool(int32_t index) const;
    GANumber GetNumber(int32_t index) const;
    GAName GetName(int32_t index) const;
    GAString GetString(int32_t index) const;
    GAArray GetArray(int32_t index) const;
    GADict GetDict(int32_t index) const;
    GAStream GetStream(int32_t index) const;

    // Past the end, both pad with nulls and append, so the value stands at
    // index afterwards. A negative index does nothing.
    void Put(int32_t index, const GAObject& value);
    void Insert(int32_t index, const GAObject& value);
    void Append(const GAObject& value) { Imp()->Append(value); }
    void Remove(int32_t index) { Imp()->Remove(index); }
    void RemoveObject(const GAObject& value) { Imp()->RemoveObject(value); }
    void RemoveAll() { Imp()->RemoveAll(); }

private:
    GAArrayImp* Imp() const { return object->AsArray(); }
};

class GAArrayIteratorImp {
public:
    virtual ~GAArrayIteratorImp();
    virtual bool Next(GAObject& out) = 0;
    virtual int32_t GetIndex() const = 0;
};

// Walks an array forward or backward; stays usable while the array changes.
class GAArrayIterator {
public:
    explicit GAArrayIterator(const GAArray& array, bool backward = false);
    virtual ~GAArrayIterator();
    GAArrayIterator(const GAArrayIterator&) = delete;
    GAArrayIterator& operator=(const GAArrayIterator&) = delete;

    // Steps one element and delivers it; false past either end.
    bool Next(GAObject& out) { return imp->Next(out); }
    // The index of the element stepped on, -1 off the elements or after the
    // element was removed.
    int32_t GetIndex() const { return imp->GetIndex(); }

private:
    // Declared first so the implementation goes before the array it walks.
    GAArray array;
    std::unique_ptr<GAArrayIteratorImp> imp;
};
