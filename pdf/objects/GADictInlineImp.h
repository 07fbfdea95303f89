#pragma once

#include <cstdint>

#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADictTable.h"
#include "pdf/objects/GAObjectInlineImp.h"

// An in-memory dictionary: an open-addressing table of interned keys (7
// slots at first, growing at three quarters) that also keeps the order the
// keys came in; each value holds one reference and is never the null
// object.
class GADictInlineImp final : public GADictImp, public GAObjectInlineImp {
public:
    using Table = GADictTable;

    explicit GADictInlineImp(GAObjectImp* doc) : GAObjectInlineImp(doc) {}
    ~GADictInlineImp() override;

    void Put(const GName& key, const GAObject& value) override;
    // Put into a dictionary no reader has met yet, as a parser fills the
    // one it made: nothing anyone kept can change, so no change is noted.
    void Fill(const GName& key, const GAObject& value);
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

    const Table& GetEntries() const { return entries; }
    int32_t GetCapacity() const { return entries.GetCapacity(); }

private:
    Table entries;
};

// Moves index to the next used slot of the table and answers it; past the
// last one, -1 (index then stays past the end).
int32_t GANextDictSlot(const GADictInlineImp::Table& table, int32_t& index);

// Visits the table's slots in order; removals do not move entries, so it
// survives them. Used only while the dictionary lives.
class GADictIteratorInlineImp final : public GADictIteratorImp {
public:
    explicit GADictIteratorInlineImp(const GADictInlineImp& dict) : table(dict.GetEntries()) {}

    bool NextKey(GName& key) override;
    bool NextValue(GAObject& value) override;
    bool Next(GName& key, GAObject& value) override;

private:
    // The next used slot after the current one, or -1.
    int32_t Step();

    const GADictInlineImp::Table& table;
    int32_t index = -1;
};
