#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAObjectInlineImp.h"

class GAArrayIteratorInlineImp;

// An in-memory array: each element holds one reference. Indexes outside the
// array read as the null object and remove nothing.
class GAArrayInlineImp final : public GAArrayImp, public GAObjectInlineImp {
public:
    explicit GAArrayInlineImp(GAObjectImp* doc) : GAObjectInlineImp(doc) {}
    ~GAArrayInlineImp() override;

    void Put(int32_t index, const GAObject& value) override;
    void Insert(int32_t index, const GAObject& value) override;
    void Append(const GAObject& value) override;
    // Append to an array no reader has met yet, as a parser fills the one
    // it made: no change is noted.
    void Fill(const GAObject& value);
    void Remove(int32_t index) override;
    void RemoveObject(const GAObject& value) override;
    void RemoveAll() override;
    int32_t GetCount() const override { return elements.GetCount(); }
    GAObject Get(int32_t index) const override;
    GAObjectImp* GetObject() override { return this; }

    GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) override;
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                     GAConversionMap& converted) override;
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    uint32_t Hash(GAObjectHasher& hasher) override;
    GAObjectType GetType() const override { return kGAArrayType; }
    GAArrayImp* AsArray() override { return this; }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;

    const GArray<GRef<GAObjectImp>>& GetElements() const { return elements; }

private:
    friend class GAArrayIteratorInlineImp;

    GArray<GRef<GAObjectImp>> elements;
    // The live iterators, newest first; RemoveObject looks under them first.
    GAArrayIteratorInlineImp* iterators = nullptr;
};

// Rides the element array's live-iterator list, so it stays on its element
// (or beside a removed one) while the array changes, and stops once the
// array is gone.
class GAArrayIteratorInlineImp final : public GAArrayIteratorImp {
public:
    GAArrayIteratorInlineImp(GAArrayInlineImp& array, bool backward);
    ~GAArrayIteratorInlineImp() override;

    bool Next(GAObject& out) override;
    int32_t GetIndex() const override { return iterator.GetIndex(); }

private:
    friend class GAArrayInlineImp;

    GArrayIterator<GRef<GAObjectImp>> iterator;
    // Null once the array is gone.
    GAArrayInlineImp* array;
    GAArrayIteratorInlineImp* next;
};
