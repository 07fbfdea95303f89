#include "pdf/objects/GADictInlineImp.h"

#include <algorithm>

#include "base/core/GArray.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAInlineContainers.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GATraversalStep.h"

GADictInlineImp::~GADictInlineImp() {
    GAInlineContainers::DestructionScope scope;
    entries.ForEach([](const GName&, GRef<GAObjectImp>& value) { GAInlineContainers::ReleaseMember(value); });
}

void GADictInlineImp::Put(const GName& key, const GAObject& value) {
    // A removal notes itself, when it removes anything.
    if (value.IsValid() && value.GetImp()->GetType() != kGANullType) GAChangeCount::NoteEntry(key);
    Fill(key, value);
}

void GADictInlineImp::Fill(const GName& key, const GAObject& value) {
    // An empty handle counts as the null object.
    if (!value.IsValid() || value.GetImp()->GetType() == kGANullType) {
        Remove(key);
        return;
    }
    GRef<GAObjectImp> stored(value.GetImp());
    if (GRef<GAObjectImp>* existing = entries.Find(key)) {
        existing->Swap(stored);
        return;
    }
    entries.Set(key, std::move(stored));
}

void GADictInlineImp::Remove(const GName& key) {
    GRef<GAObjectImp>* existing = entries.Find(key);
    if (!existing) return;
    GAChangeCount::NoteEntry(key);
    // The value goes once the table is consistent again.
    GRef<GAObjectImp> removed = std::move(*existing);
    entries.Remove(key);
}

void GADictInlineImp::RemoveAll() {
    if (GAChangeCount::HoldsTreeKey(*this))
        GAChangeCount::Note();
    else
        GAChangeCount::NoteOutsideTrees();
    // Take the values out first: releasing one may run code that looks at
    // this dictionary.
    GArray<GRef<GAObjectImp>> removed;
    removed.Reserve(entries.GetCount());
    entries.ForEach([&](const GName&, GRef<GAObjectImp>& value) { removed.Append(std::move(value)); });
    entries.RemoveAll();
}

GAObject GADictInlineImp::Get(const GName& key) const {
    if (const GRef<GAObjectImp>* value = entries.Find(key)) return GAObject(*value);
    return GANull();
}

GRef<GAObjectImp> GADictInlineImp::Clone(GACloneStrategy& strategy, const GADoc& target) {
    return GAInlineContainers::Clone(this, strategy, target);
}

GRef<GAObjectImp> GADictInlineImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                  GAConversionMap& converted) {
    if (const GRef<GAObjectImp>* done = converted.Find(this)) return *done;
    GAInlineContainers::ConversionDepthScope depth;
    GADict copy(target.GetObjectFactory().CreateDict(kGADirect));
    converted.Set(this, GRef<GAObjectImp>(copy.GetImp()));
    GArray<int32_t> slots;
    entries.GetSlotsInOrder(slots);
    for (int32_t slot : slots) {
        const GRef<GAObjectImp>& value = entries.GetValueAt(slot);
        copy.Put(entries.GetKeyAt(slot), GAObject(value->ConvertStorage(kGADirect, target, converted)));
    }
    return GRef<GAObjectImp>(copy.GetImp());
}

bool GADictInlineImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentDict(GADict(static_cast<GADictImp*>(this)), other);
}

uint32_t GADictInlineImp::Hash(GAObjectHasher& hasher) {
    uint32_t hash = static_cast<uint32_t>(entries.GetCount()) * 1234598863u;
    if (hasher.depth <= 0) return hash;
    GAHashDepthScope scope(hasher);
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot) {
        if (!entries.IsOccupied(slot)) continue;
        hash += entries.GetKeyAt(slot).Hash() ^ hasher.Hash(GAObject(entries.GetValueAt(slot)));
    }
    return hash;
}

void GADictInlineImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendContainerSteps(steps, GATraversalCode::kEndDict, GATraversalCode::kDictEntries,
                           GATraversalCode::kBeginDict, this, GAObject(this));
}

int32_t GANextDictSlot(const GADictInlineImp::Table& table, int32_t& index) {
    const int32_t capacity = table.GetCapacity();
    int32_t slot = index + 1;
    while (slot < capacity && !table.IsOccupied(slot)) ++slot;
    if (slot >= capacity) {
        index = std::max(capacity, index + 1);
        return -1;
    }
    index = slot;
    return slot;
}

int32_t GADictIteratorInlineImp::Step() { return GANextDictSlot(table, index); }

bool GADictIteratorInlineImp::NextKey(GName& key) {
    const int32_t slot = Step();
    if (slot < 0) return false;
    key = table.GetKeyAt(slot);
    return true;
}

bool GADictIteratorInlineImp::NextValue(GAObject& value) {
    const int32_t slot = Step();
    if (slot < 0) return false;
    value = GAObject(table.GetValueAt(slot));
    return true;
}

bool GADictIteratorInlineImp::Next(GName& key, GAObject& value) {
    const int32_t slot = Step();
    if (slot < 0) return false;
    key = table.GetKeyAt(slot);
    value = GAObject(table.GetValueAt(slot));
    return true;
}
