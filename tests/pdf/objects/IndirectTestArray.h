#pragma once

// An indirect array for the walks' and comparisons' tests: an in-memory
// array that answers as an object with a number of its own, so graphs with
// cycles through indirect objects can be built before file-backed objects
// exist.

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GASelfContainedObjectImp.h"
#include "pdf/objects/GATraversalStep.h"

namespace gatest {

class TestIndirectArrayImp final : public GAArrayImp, public GASelfContainedObjectImp {
public:
    TestIndirectArrayImp(const GADoc& d, int32_t n) : doc(d), inner(d, kGAInline), number(n) {}

    void Put(int32_t index, const GAObject& value) override { inner.Put(index, value); }
    void Insert(int32_t index, const GAObject& value) override { inner.Insert(index, value); }
    void Append(const GAObject& value) override { inner.Append(value); }
    void Remove(int32_t index) override { inner.Remove(index); }
    void RemoveObject(const GAObject& value) override { inner.RemoveObject(value); }
    void RemoveAll() override { inner.RemoveAll(); }
    int32_t GetCount() const override { return inner.GetCount(); }
    GAObject Get(int32_t index) const override { return inner.Get(index); }
    GAObjectImp* GetObject() override { return this; }

    GAObjectStorage GetStorage() const override { return kGAIndirect; }
    bool IsIndirect() const override { return true; }
    bool IsDirect() const override { return false; }
    int32_t GetObjectNumber() const override { return number; }
    GAObjectType GetType() const override { return kGAArrayType; }
    GADoc GetDoc() const override { return doc; }
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override {
        return strategy.IsEquivalentArray(GAArray(static_cast<GAArrayImp*>(this)), other);
    }
    uint32_t Hash(GAObjectHasher&) override { return 0; }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override {
        GAAppendContainerSteps(steps, GATraversalCode::kEndArray, GATraversalCode::kArrayElements,
                               GATraversalCode::kBeginArray, this, GAObject(this));
    }
    GAArrayImp* AsArray() override { return this; }

    // Drops the members, so arrays that hold each other can be freed.
    void Clear() { inner.RemoveAll(); }

private:
    GADoc doc;
    GAArray inner;
    int32_t number;
};

inline GAArray MakeIndirectArray(const GADoc& doc, int32_t number) {
    return GAArray(static_cast<GAArrayImp*>(new TestIndirectArrayImp(doc, number)));
}

// Empties the arrays given, ending the cycles among them.
inline void BreakCycles(std::initializer_list<GAArray> arrays) {
    for (GAArray a : arrays) static_cast<TestIndirectArrayImp*>(a.GetImp()->AsArray())->Clear();
}

}  // namespace gatest
