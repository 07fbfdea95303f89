#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADictTable.h"
#include "pdf/objects/GAObjectNativeImp.h"

// The file-backed containers. An indirect element is held as a reference
// and read through the document's object factory on every read; a
// reference to no object becomes the null object when first read. Every
// change binds or unbinds the direct values involved, keeps the factory's
// container counts and marks the enclosing indirect object and the
// document.
class GAArrayNativeImp final : public GAArrayImp, public GAObjectNativeImp {
public:
    GAArrayNativeImp() = default;
    explicit GAArrayNativeImp(const GAObjectID& id) : GAObjectNativeImp(id) {}
    ~GAArrayNativeImp() override;

    void Put(int32_t index, const GAObject& value) override;
    void Insert(int32_t index, const GAObject& value) override;
    void Append(const GAObject& value) override;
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

    void DropContents() override;
    void SetObjectKey(const GAObjectID& id) override;
    bool IsUnreferenced() const override;
    bool IsSwappable() const override;
    void SetDocument(GANativeDocument* document) override;
    void SetParentKey(const GAObjectID& id) override;
    void Decrypt(const GANativeCipher& cipher) override;
    void Renumber(const GANativeRenumbering& numbers) override;
    void AccumulateHash(GAHashContext& context) override;
    int64_t WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                       const GANativeCipher* cipher) override;

    // For the parser: no binding, count or mark.
    void AppendRaw(GAObjectImp* value);
    // The element as stored (references unresolved).
    GAObjectImp* GetRaw(int32_t index) const { return elements[index].Get(); }

private:
    friend class GAArrayIteratorNativeImp;
    // The element resolved; a dangling reference is replaced by the null.
    GAObject Resolve(int32_t index) const;

    mutable GArray<GRef<GAObjectImp>> elements;
};

class GAArrayIteratorNativeImp final : public GAArrayIteratorImp {
public:
    GAArrayIteratorNativeImp(GAArrayNativeImp& array, bool backward);
    bool Next(GAObject& out) override;
    int32_t GetIndex() const override { return iterator.GetIndex(); }

private:
    GAArrayNativeImp& array;
    GArrayIterator<GRef<GAObjectImp>> iterator;
};

class GADictNativeImp final : public GADictImp, public GAObjectNativeImp {
public:
    using Table = GADictTable;

    GADictNativeImp() = default;
    explicit GADictNativeImp(const GAObjectID& id) : GAObjectNativeImp(id) {}
    ~GADictNativeImp() override;

    void Put(const GName& key, const GAObject& value) override;
    void Remove(const GName& key) override;
    void RemoveAll() override;
    GAObject Get(const GName& key) const override;
    bool Has(const GName& key) const override { return entries.Contains(key); }
    int32_t GetCount() const override { return entries.GetCount(); }
    GAObjectImp* GetObject() override { return this; }

    GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) override;
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                     GAConversionMap& converted) override;
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    uint32_t Hash(GAObjectHasher& hasher) override;
    GAObjectType GetType() const override { return kGADictType; }
    GADictImp* AsDict() override { return this; }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;

    void DropContents() override;
    void SetObjectKey(const GAObjectID& id) override;
    bool IsUnreferenced() const override;
    bool IsSwappable() const override;
    void SetDocument(GANativeDocument* document) override;
    void SetParentKey(const GAObjectID& id) override;
    void Decrypt(const GANativeCipher& cipher) override;
    void Renumber(const GANativeRenumbering& numbers) override;
    void AccumulateHash(GAHashContext& context) override;
    int64_t WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                       const GANativeCipher* cipher) override;

    // For the parser: a null value removes the key; no binding, count or mark.
    void SetRaw(const GName& key, GAObjectImp* value);
    const Table& GetEntries() const { return entries; }
    // The value at a used slot, resolved as Get does.
    GAObject ResolveSlot(int32_t slot) const;

private:
    mutable Table entries;
};

class GADictIteratorNativeImp final : public GADictIteratorImp {
public:
    explicit GADictIteratorNativeImp(const GADictNativeImp& dict) : dict(dict) {}
    bool NextKey(GName& key) override;
    bool NextValue(GAObject& value) override;
    bool Next(GName& key, GAObject& value) override;

private:
    int32_t Step();

    const GADictNativeImp& dict;
    int32_t index = -1;
};
