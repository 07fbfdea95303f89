#include "pdf/objects/GANativeContainers.h"

#include <algorithm>
#include <utility>

#include "base/core/GBuffer.h"
#include "base/io/GOutStream.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAEscapeText.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAInlineContainers.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GATraversalStep.h"
#include "pdf/objects/GAValueWalk.h"

namespace {

bool IsReference(const GAObjectImp* imp) { return imp && imp->GetType() == kGAReferenceType; }

GAObjectNativeImp* AsReference(GAObjectImp* imp) {
    return IsReference(imp) ? static_cast<GAObjectNativeImp*>(static_cast<GANativeIndirectReference*>(imp))
                            : nullptr;
}

// What a container of the key stores for value (the null for an empty handle).
GRef<GAObjectImp> Prepare(const GAObject& value, const GAObjectID& container) {
    GAObjectImp* imp = value.IsValid() ? value.GetImp() : GAObjectNativeImp::GetSharedNull();
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(imp)) {
        if (imp->GetType() != kGANullType) return native->PrepareForContainer(container);
    }
    return GRef<GAObjectImp>(imp);
}

// The factory's count of a new target rises or drops with a slot.
void CountUp(GANativeObjectStore& store, GAObjectImp* element) {
    if (GAObjectNativeImp* ref = AsReference(element)) store.AddContainerRef(ref->GetObjectID());
}

void CountDown(GANativeObjectStore& store, GAObjectImp* element) {
    if (GAObjectNativeImp* ref = AsReference(element)) store.DropContainerRef(ref->GetObjectID());
}

// An element leaves its slot: its target's count drops and it is unbound.
void Leave(GANativeObjectStore* store, GAObjectImp* element) {
    if (store) CountDown(*store, element);
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(element)) native->ReleaseFromContainer();
}

// The loaded target of a reference; null when there is none.
GAObjectImp* Target(GAObjectNativeImp& owner, GAObjectImp* element) {
    GAObjectNativeImp* ref = AsReference(element);
    if (!ref) return element;
    GAObjectImp* target =
        owner.GetNativeFactory().Load(static_cast<GANativeIndirectReference*>(ref)->GetTarget());
    if (!target || target->GetType() == kGANullType) return nullptr;
    return target;
}

int64_t WriteElement(GOutStream& out, GAObjectImp* element, const GANativeRenumbering* renumbering,
                     const GANativeCipher* cipher) {
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(element))
        return native->WriteObject(out, renumbering, cipher);
    if (!element || element->GetType() == kGANullType)
        return GANativeTokens::Write(out, GANativeTokens::kNull);
    // Values of other kinds are written through a file-backed copy.
    throw GAExWrongObjectType();
}

void AccumulateElement(GAObjectImp* element, GAHashContext& context) {
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(element)) {
        native->AccumulateHash(context);
    } else if (element) {
        GAObjectHasher hasher;
        context.Combine(element->Hash(hasher));
    }
}

bool ElementUnreferenced(const GAObjectImp* element) {
    if (!element || IsReference(element) || element->GetType() == kGANullType) return true;
    const GAObjectNativeImp* native = GAObjectNativeImp::From(element);
    return native ? native->IsUnreferenced() : element->GetRefCount() == 1;
}

bool ElementSwappable(const GAObjectImp* element) {
    if (!element) return true;
    // The shared null has holders besides the container (its handles are
    // not counted), so the container stays.
    if (element->GetType() == kGANullType) return false;
    const GAObjectNativeImp* native = GAObjectNativeImp::From(element);
    return native ? native->IsSwappable() : element->GetRefCount() < 2;
}

void ElementToDocument(GAObjectImp* element, GANativeDocument* document) {
    if (!element || element->GetType() == kGANullType) return;
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(element)) native->SetDocument(document);
}

void ElementToParent(GAObjectImp* element, const GAObjectID& key) {
    if (!element || IsReference(element) || element->GetType() == kGANullType) return;
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(element)) native->SetParentKey(key);
}

void ElementDecrypt(GAObjectImp* element, const GANativeCipher& cipher) {
    if (!element || IsReference(element)) return;
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(element)) native->Decrypt(cipher);
}

// The element, renumbered in place (a direct container) or replaced (a
// reference).
void ElementRenumber(GRef<GAObjectImp>& element, const GANativeRenumbering& numbers) {
    if (IsReference(element.Get())) {
        element = static_cast<GANativeIndirectReference*>(element.Get())->Renumbered(numbers);
    } else if (element && element->GetType() != kGANullType) {
        if (GAObjectNativeImp* native = GAObjectNativeImp::From(element.Get())) native->Renumber(numbers);
    }
}

void ElementDrop(GAObjectImp* element) {
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(element)) native->DropContents();
}

}  // namespace

// Arrays.
GAArrayNativeImp::~GAArrayNativeImp() {
    GAInlineContainers::DestructionScope scope;
    GANativeDocument* doc = GetNativeDocument();
    const bool unbound = GetBoundNumber() == 0 && IsDirect();
    GANativeObjectStore* store = nullptr;
    if (unbound && doc) {
        try {
            store = &doc->GetNativeStore();
        } catch (const GAException&) {
        }
    }
    for (int32_t i = elements.GetCount(); i-- > 0;) {
        if (unbound && doc) Leave(store, elements[i].Get());
        GAInlineContainers::ReleaseMember(elements[i]);
    }
}

void GAArrayNativeImp::Put(int32_t index, const GAObject& value) {
    GANativeObjectStore& store = GetNativeFactory();
    if (index < 0 || index >= elements.GetCount()) return;
    GRef<GAObjectImp> stored = Prepare(value, GetObjectID());
    GRef<GAObjectImp> old = std::move(elements[index]);
    Leave(&store, old.Get());
    CountUp(store, stored.Get());
    elements[index] = std::move(stored);
    MarkModified();
}

void GAArrayNativeImp::Insert(int32_t index, const GAObject& value) {
    GANativeObjectStore& store = GetNativeFactory();
    if (index < 0) return;
    if (index > elements.GetCount()) index = elements.GetCount();
    GRef<GAObjectImp> stored = Prepare(value, GetObjectID());
    CountUp(store, stored.Get());
    elements.InsertAt(index, stored);
    MarkModified();
}

void GAArrayNativeImp::Append(const GAObject& value) { Insert(elements.GetCount(), value); }

void GAArrayNativeImp::Remove(int32_t index) {
    if (index < 0 || index >= elements.GetCount()) return;
    GANativeObjectStore& store = GetNativeFactory();
    GRef<GAObjectImp> removed = std::move(elements[index]);
    Leave(&store, removed.Get());
    elements.RemoveAt(index);
    MarkModified();
}

void GAArrayNativeImp::RemoveObject(const GAObject& value) {
    const GAObjectImp* wanted = value.GetImp();
    const int32_t count = elements.GetCount();
    for (int32_t i = 0; i < count && i < elements.GetCount(); ++i) {
        if (Get(i).GetImp() == wanted) {
            Remove(i);
            return;
        }
    }
}

void GAArrayNativeImp::RemoveAll() {
    GANativeObjectStore& store = GetNativeFactory();
    for (int32_t i = elements.GetCount(); i-- > 0;) Leave(&store, elements[i].Get());
    while (elements.GetCount() > 0) {
        GRef<GAObjectImp> element = std::move(elements[elements.GetCount() - 1]);
        elements.RemoveLast();
    }
    MarkModified();
}

GAObject GAArrayNativeImp::Resolve(int32_t index) const {
    GAObjectImp* element = elements[index].Get();
    if (!IsReference(element)) return GAObject(element);
    GAObjectImp* target = Target(const_cast<GAArrayNativeImp&>(*this), element);
    if (target) return GAObject(target);
    elements[index] = GRef<GAObjectImp>(GetSharedNull());
    return GANull();
}

GAObject GAArrayNativeImp::Get(int32_t index) const {
    if (index < 0 || index >= elements.GetCount()) return GANull();
    return Resolve(index);
}

GRef<GAObjectImp> GAArrayNativeImp::Clone(GACloneStrategy& strategy, const GADoc& target) {
    if (GRef<GAObjectImp> known = GAObjectNativeImp::KnownCopy(this, strategy, target)) return known;
    GAArray copy(target.GetObjectFactory().CreateArray(GetStorage()));
    strategy.Register(GAObject(this), copy);
    GAArrayIteratorNativeImp walk(*this, false);
    GAObject element;
    int32_t at = 0;
    while (walk.Next(element)) {
        GAObject stored;
        switch (strategy.DecideElement(element)) {
            case 0:
                stored = element;
                stored.Clone(strategy, target);
                break;
            case 1:
                stored = element;
                if (!stored.IsIndirect()) stored.Clone(strategy, target);
                break;
            case 3:
                stored = strategy.ReplaceElement(element);
                strategy.Register(element, stored);
                break;
            default:
                continue;
        }
        copy.Put(at++, stored);
    }
    return GRef<GAObjectImp>(copy.GetImp());
}

GRef<GAObjectImp> GAArrayNativeImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                   GAConversionMap& converted) {
    if (converted.Find(this)) throw GAExWrongObjectType();
    GAInlineContainers::ConversionDepthScope depth;
    GAArray copy(target.GetObjectFactory().CreateInlineArray());
    converted.Set(this, GRef<GAObjectImp>(copy.GetImp()));
    for (int32_t i = 0; i < elements.GetCount(); ++i) {
        GAObject element = Get(i);
        copy.Append(GAObject(element.GetImp()->ConvertStorage(kGAInline, target, converted)));
    }
    return GRef<GAObjectImp>(copy.GetImp());
}

bool GAArrayNativeImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentArray(GAArray(static_cast<GAArrayImp*>(this)), other);
}

uint32_t GAArrayNativeImp::Hash(GAObjectHasher& hasher) {
    uint32_t hash = static_cast<uint32_t>(elements.GetCount()) * 1234598863u;
    if (hasher.depth <= 0) return hash;
    GAHashDepthScope scope(hasher);
    for (int32_t i = 0; i < elements.GetCount(); ++i) {
        hash += hasher.Hash(Get(i)) ^ (static_cast<uint32_t>(i) * 1500450271u);
    }
    return hash;
}

void GAArrayNativeImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendContainerSteps(steps, GATraversalCode::kEndArray, GATraversalCode::kArrayElements,
                           GATraversalCode::kBeginArray, this, GAObject(this));
}

void GAArrayNativeImp::DropContents() {
    GANativeDocument* doc = GetNativeDocument();
    GANativeObjectStore* store = doc ? &doc->GetNativeStore() : nullptr;
    for (int32_t i = elements.GetCount(); i-- > 0;) {
        Leave(store, elements[i].Get());
        ElementDrop(elements[i].Get());
    }
    while (elements.GetCount() > 0) {
        GRef<GAObjectImp> element = std::move(elements[elements.GetCount() - 1]);
        elements.RemoveLast();
    }
}

void GAArrayNativeImp::SetObjectKey(const GAObjectID& id) {
    GAObjectNativeImp::SetObjectKey(id);
    for (int32_t i = 0; i < elements.GetCount(); ++i) ElementToParent(elements[i].Get(), id);
}

bool GAArrayNativeImp::IsUnreferenced() const {
    if (GetRefCount() != 1) return false;
    for (int32_t i = 0; i < elements.GetCount(); ++i)
        if (!ElementUnreferenced(elements[i].Get())) return false;
    return true;
}

bool GAArrayNativeImp::IsSwappable() const {
    if (IsDirect() && GetRefCount() > 1) return false;
    for (int32_t i = elements.GetCount(); i-- > 0;)
        if (!ElementSwappable(elements[i].Get())) return false;
    return true;
}

void GAArrayNativeImp::SetDocument(GANativeDocument* document) {
    GAObjectNativeImp::SetDocument(document);
    for (int32_t i = 0; i < elements.GetCount(); ++i) ElementToDocument(elements[i].Get(), document);
}

void GAArrayNativeImp::SetParentKey(const GAObjectID& id) {
    GAObjectNativeImp::SetParentKey(id);
    for (int32_t i = 0; i < elements.GetCount(); ++i) ElementToParent(elements[i].Get(), id);
}

void GAArrayNativeImp::Decrypt(const GANativeCipher& cipher) {
    for (int32_t i = 0; i < elements.GetCount(); ++i) ElementDecrypt(elements[i].Get(), cipher);
}

void GAArrayNativeImp::Renumber(const GANativeRenumbering& numbers) {
    for (int32_t i = 0; i < elements.GetCount(); ++i) ElementRenumber(elements[i], numbers);
}

void GAArrayNativeImp::AccumulateHash(GAHashContext& context) {
    context.Combine(static_cast<uint32_t>(elements.GetCount()) * 1234598863u);
    for (int32_t i = 0; i < elements.GetCount(); ++i) AccumulateElement(elements[i].Get(), context);
}

int64_t GAArrayNativeImp::WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                                     const GANativeCipher* cipher) {
    int64_t n = GANativeTokens::Write(out, GANativeTokens::kArrayStart);
    for (int32_t i = 0; i < elements.GetCount(); ++i)
        n += WriteElement(out, elements[i].Get(), renumbering, cipher);
    return n + GANativeTokens::Write(out, GANativeTokens::kArrayEnd);
}

void GAArrayNativeImp::AppendRaw(GAObjectImp* value) {
    elements.Append(GRef<GAObjectImp>(value ? value : GetSharedNull()));
}

GAArrayIteratorNativeImp::GAArrayIteratorNativeImp(GAArrayNativeImp& walked, bool backward)
    : array(walked), iterator(walked.elements, backward) {}

bool GAArrayIteratorNativeImp::Next(GAObject& out) {
    GRef<GAObjectImp> element;
    if (!iterator.Next(element)) return false;
    if (!IsReference(element.Get())) {
        out = GAObject(std::move(element));
        return true;
    }
    GAObjectImp* target = Target(array, element.Get());
    if (!target) {
        // A reference to no object: the array keeps the null from now on.
        const int32_t index = iterator.GetIndex();
        out = GANull();
        if (index >= 0) array.Put(index, out);
        return true;
    }
    out = GAObject(target);
    return true;
}

// Dictionaries.
GADictNativeImp::~GADictNativeImp() {
    GAInlineContainers::DestructionScope scope;
    GANativeDocument* doc = GetNativeDocument();
    const bool unbound = GetBoundNumber() == 0 && IsDirect();
    GANativeObjectStore* store = nullptr;
    if (unbound && doc) {
        try {
            store = &doc->GetNativeStore();
        } catch (const GAException&) {
        }
    }
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot) {
        if (!entries.IsOccupied(slot)) continue;
        if (unbound && doc) Leave(store, entries.GetValueAt(slot).Get());
        GAInlineContainers::ReleaseMember(entries.GetValueAt(slot));
    }
}

void GADictNativeImp::Put(const GName& key, const GAObject& value) {
    GANativeObjectStore& store = GetNativeFactory();
    GRef<GAObjectImp> stored = Prepare(value, GetObjectID());
    const bool present = stored && stored->GetType() != kGANullType;
    if (GRef<GAObjectImp>* old = entries.Find(key)) {
        GRef<GAObjectImp> gone = std::move(*old);
        if (!present) entries.Remove(key);
        Leave(&store, gone.Get());
        // A replaced value keeps its key's place in the written order.
        if (present) {
            CountUp(store, stored.Get());
            *entries.Find(key) = std::move(stored);
        }
        MarkEntriesModified(GAChangeCount::IsTreeKey(key));
        return;
    }
    if (present) {
        CountUp(store, stored.Get());
        entries.Set(key, std::move(stored));
    }
    MarkEntriesModified(GAChangeCount::IsTreeKey(key));
}

void GADictNativeImp::Remove(const GName& key) {
    GRef<GAObjectImp>* old = entries.Find(key);
    if (!old) return;
    GANativeObjectStore& store = GetNativeFactory();
    GRef<GAObjectImp> gone = std::move(*old);
    entries.Remove(key);
    Leave(&store, gone.Get());
    MarkEntriesModified(GAChangeCount::IsTreeKey(key));
}

void GADictNativeImp::RemoveAll() {
    const bool treeKeys = GAChangeCount::HoldsTreeKey(*this);
    GANativeObjectStore& store = GetNativeFactory();
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot)
        if (entries.IsOccupied(slot)) Leave(&store, entries.GetValueAt(slot).Get());
    Table gone;
    std::swap(gone, entries);
    MarkEntriesModified(treeKeys);
}

GAObject GADictNativeImp::ResolveSlot(int32_t slot) const {
    GRef<GAObjectImp>& value = entries.GetValueAt(slot);
    if (!IsReference(value.Get())) return GAObject(value);
    GAObjectImp* target = Target(const_cast<GADictNativeImp&>(*this), value.Get());
    if (target) return GAObject(target);
    value = GRef<GAObjectImp>(GetSharedNull());
    return GANull();
}

GAObject GADictNativeImp::Get(const GName& key) const {
    const int32_t slot = entries.FindSlot(key);
    if (slot < 0) return GANull();
    return ResolveSlot(slot);
}

GRef<GAObjectImp> GADictNativeImp::Clone(GACloneStrategy& strategy, const GADoc& target) {
    if (GRef<GAObjectImp> known = GAObjectNativeImp::KnownCopy(this, strategy, target)) return known;
    GADict copy(target.GetObjectFactory().CreateDict(GetStorage()));
    strategy.Register(GAObject(this), copy);
    // The copy takes the keys in the order they came in here.
    auto walk = GAIterateDictInOrder(GADict(static_cast<GADictImp*>(this)), false);
    GName key;
    GAObject value;
    while (walk->Next(key, value)) {
        GAObject stored;
        switch (strategy.DecideEntry(key, value)) {
            case 0:
                stored = value;
                stored.Clone(strategy, target);
                break;
            case 1:
                stored = value;
                if (!stored.IsIndirect()) stored.Clone(strategy, target);
                break;
            case 3:
                stored = strategy.ReplaceEntry(key, value);
                strategy.Register(value, stored);
                break;
            default:
                continue;
        }
        copy.Put(key, stored);
    }
    return GRef<GAObjectImp>(copy.GetImp());
}

GRef<GAObjectImp> GADictNativeImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                  GAConversionMap& converted) {
    if (converted.Find(this)) throw GAExWrongObjectType();
    GAInlineContainers::ConversionDepthScope depth;
    GADict copy(target.GetObjectFactory().CreateInlineDict());
    converted.Set(this, GRef<GAObjectImp>(copy.GetImp()));
    GArray<int32_t> slots;
    entries.GetSlotsInOrder(slots);
    for (int32_t slot : slots) {
        GAObject value = ResolveSlot(slot);
        copy.Put(entries.GetKeyAt(slot),
                 GAObject(value.GetImp()->ConvertStorage(kGAInline, target, converted)));
    }
    return GRef<GAObjectImp>(copy.GetImp());
}

bool GADictNativeImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentDict(GADict(static_cast<GADictImp*>(this)), other);
}

uint32_t GADictNativeImp::Hash(GAObjectHasher& hasher) {
    uint32_t hash = static_cast<uint32_t>(entries.GetCount()) * 1234598863u;
    if (hasher.depth <= 0) return hash;
    GAHashDepthScope scope(hasher);
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot) {
        if (!entries.IsOccupied(slot)) continue;
        hash += entries.GetKeyAt(slot).Hash() ^ hasher.Hash(ResolveSlot(slot));
    }
    return hash;
}

void GADictNativeImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendContainerSteps(steps, GATraversalCode::kEndDict, GATraversalCode::kDictEntries,
                           GATraversalCode::kBeginDict, this, GAObject(this));
}

void GADictNativeImp::DropContents() {
    GANativeDocument* doc = GetNativeDocument();
    GANativeObjectStore* store = doc ? &doc->GetNativeStore() : nullptr;
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot) {
        if (!entries.IsOccupied(slot)) continue;
        Leave(store, entries.GetValueAt(slot).Get());
        ElementDrop(entries.GetValueAt(slot).Get());
    }
    Table gone;
    std::swap(gone, entries);
}

void GADictNativeImp::SetObjectKey(const GAObjectID& id) {
    GAObjectNativeImp::SetObjectKey(id);
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot)
        if (entries.IsOccupied(slot)) ElementToParent(entries.GetValueAt(slot).Get(), id);
}

bool GADictNativeImp::IsUnreferenced() const {
    if (GetRefCount() != 1) return false;
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot)
        if (entries.IsOccupied(slot) && !ElementUnreferenced(entries.GetValueAt(slot).Get())) return false;
    return true;
}

bool GADictNativeImp::IsSwappable() const {
    if (IsDirect() && GetRefCount() > 1) return false;
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot)
        if (entries.IsOccupied(slot) && !ElementSwappable(entries.GetValueAt(slot).Get())) return false;
    return true;
}

void GADictNativeImp::SetDocument(GANativeDocument* document) {
    GAObjectNativeImp::SetDocument(document);
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot)
        if (entries.IsOccupied(slot)) ElementToDocument(entries.GetValueAt(slot).Get(), document);
}

void GADictNativeImp::SetParentKey(const GAObjectID& id) {
    GAObjectNativeImp::SetParentKey(id);
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot)
        if (entries.IsOccupied(slot)) ElementToParent(entries.GetValueAt(slot).Get(), id);
}

void GADictNativeImp::Decrypt(const GANativeCipher& cipher) {
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot) {
        if (!entries.IsOccupied(slot)) continue;
        GANativeKeyPath::Scope path(entries.GetKeyAt(slot));
        ElementDecrypt(entries.GetValueAt(slot).Get(), cipher);
    }
}

void GADictNativeImp::Renumber(const GANativeRenumbering& numbers) {
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot)
        if (entries.IsOccupied(slot)) ElementRenumber(entries.GetValueAt(slot), numbers);
}

void GADictNativeImp::AccumulateHash(GAHashContext& context) {
    context.Combine(static_cast<uint32_t>(entries.GetCount()) * 1234598863u);
    struct Entry {
        GBuffer key;
        uint32_t hash;
        GAObjectImp* value;
    };
    GArray<Entry> sorted;
    for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot) {
        if (!entries.IsOccupied(slot)) continue;
        const GName& key = entries.GetKeyAt(slot);
        sorted.Append(Entry{key.GetText(), key.Hash(), entries.GetValueAt(slot).Get()});
    }
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    for (const Entry& entry : sorted) {
        context.Combine(entry.hash);
        AccumulateElement(entry.value, context);
    }
}

int64_t GADictNativeImp::WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                                    const GANativeCipher* cipher) {
    using namespace GANativeTokens;
    int64_t n = Write(out, kDictStart);
    GBuffer escaped;
    GArray<int32_t> slots;
    entries.GetSlotsInOrder(slots);
    for (int32_t slot : slots) {
        const GName& key = entries.GetKeyAt(slot);
        n += Write(out, kNameStart);
        GAEscapeText(key.GetText(), escaped);
        n += Write(out, escaped);
        n += Write(out, kNameEnd);
        GANativeKeyPath::Scope path(key);
        n += WriteElement(out, entries.GetValueAt(slot).Get(), renumbering, cipher);
    }
    return n + Write(out, kDictEnd);
}

void GADictNativeImp::SetRaw(const GName& key, GAObjectImp* value) {
    if (!value || value->GetType() == kGANullType) {
        entries.Remove(key);
        return;
    }
    entries.Set(key, GRef<GAObjectImp>(value));
}

int32_t GADictIteratorNativeImp::Step() { return GANextDictSlot(dict.GetEntries(), index); }

bool GADictIteratorNativeImp::NextKey(GName& key) {
    const int32_t slot = Step();
    if (slot < 0) return false;
    key = dict.GetEntries().GetKeyAt(slot);
    return true;
}

bool GADictIteratorNativeImp::NextValue(GAObject& value) {
    const int32_t slot = Step();
    if (slot < 0) return false;
    value = dict.ResolveSlot(slot);
    return true;
}

bool GADictIteratorNativeImp::Next(GName& key, GAObject& value) {
    const int32_t slot = Step();
    if (slot < 0) return false;
    key = dict.GetEntries().GetKeyAt(slot);
    value = dict.ResolveSlot(slot);
    return true;
}
