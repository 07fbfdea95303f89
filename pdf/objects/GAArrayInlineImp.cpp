/*
 * Keeps an array's elements as counted references in one growable list, where an empty handle is
 * stored as the shared null. Methods that change the list note it in GAChangeCount, except Fill,
 * which appends silently. Live iterators are chained through the array by bare pointers, so both
 * sides must unlink: the array clears their back pointers when it goes, and an iterator takes
 * itself out of the chain.
 */
#include "pdf/objects/GAArrayInlineImp.h"

#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAInlineContainers.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GATraversalStep.h"

namespace {

// What an element slot holds for value: an empty handle stores the null object.
GRef<GAObjectImp> Stored(const GAObject& value) {
    if (value.IsValid()) return GRef<GAObjectImp>(value.GetImp());
    return GRef<GAObjectImp>(GAGetSharedNull()->GetObject());
}

}  // namespace

GAArrayInlineImp::~GAArrayInlineImp() {
    // Iterators may outlive the array; a null back pointer keeps their destructors from touching
    // the chain that is gone.
    for (GAArrayIteratorInlineImp* it = iterators; it; it = it->next) it->array = nullptr;
    GAInlineContainers::DestructionScope scope;
    // From the last to the first.
    for (int32_t i = elements.GetCount(); i-- > 0;) GAInlineContainers::ReleaseMember(elements[i]);
}

void GAArrayInlineImp::Put(int32_t index, const GAObject& value) {
    if (index < 0) return;
    GAChangeCount::Note();
    // The padding runs up to and including index, so the assignment below has a slot to fill: with
    // 2 elements and index 4, nulls go to 2, 3 and 4, then slot 4 takes the value.
    if (index >= elements.GetCount()) {
        const GANull null;
        while (index >= elements.GetCount()) elements.Append(GRef<GAObjectImp>(null.GetImp()));
    }
    // Assignment takes the new reference before it releases the old one.
    elements[index] = Stored(value);
}

void GAArrayInlineImp::Insert(int32_t index, const GAObject& value) {
    if (index < 0) return;
    // An index past the end is pulled back to it without padding: 9 in an array of 3 becomes 3.
    // GAArray::Insert pads before it gets that far.
    if (index > elements.GetCount()) index = elements.GetCount();
    GAChangeCount::Note();
    elements.InsertAt(index, Stored(value));
}

void GAArrayInlineImp::Append(const GAObject& value) {
    GAChangeCount::Note();
    Fill(value);
}

void GAArrayInlineImp::Fill(const GAObject& value) { elements.Append(Stored(value)); }

void GAArrayInlineImp::Remove(int32_t index) {
    if (index < 0 || index >= elements.GetCount()) return;
    GAChangeCount::Note();
    // The element goes after the array is consistent again.
    GRef<GAObjectImp> removed = std::move(elements[index]);
    elements.RemoveAt(index);
}

// Compares identity, not equivalence, and removes one occurrence at most. If the object occurs
// several times, the one an iterator stands on goes first: with the same object at 0 and 2 and an
// iterator on 2, slot 2 is removed.
void GAArrayInlineImp::RemoveObject(const GAObject& value) {
    const GAObjectImp* target = value.GetImp();
    // A caller removing the element it iterates over is served without a scan.
    for (GAArrayIteratorInlineImp* it = iterators; it; it = it->next) {
        const int32_t at = it->GetIndex();
        if (at >= 0 && at < elements.GetCount() && elements[at].Get() == target) {
            Remove(at);
            return;
        }
    }
    for (int32_t i = 0; i < elements.GetCount(); ++i) {
        if (elements[i].Get() == target) {
            Remove(i);
            return;
        }
    }
}

void GAArrayInlineImp::RemoveAll() {
    GAChangeCount::Note();
    for (int32_t i = elements.GetCount(); i-- > 0;) {
        // The reference is moved out and its slot removed before the element is released at the
        // end of the pass, so the array has no emptied slot at that moment.
        GRef<GAObjectImp> element = std::move(elements[i]);
        elements.RemoveLast();
    }
}

GAObject GAArrayInlineImp::Get(int32_t index) const {
    if (index < 0 || index >= elements.GetCount()) return GANull();
    return GAObject(elements[index]);
}

GRef<GAObjectImp> GAArrayInlineImp::Clone(GACloneStrategy& strategy, const GADoc& target) {
    return GAInlineContainers::Clone(this, strategy, target);
}

GRef<GAObjectImp> GAArrayInlineImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                   GAConversionMap& converted) {
    // An array reached a second time yields the copy already made, so shared arrays stay shared.
    if (const GRef<GAObjectImp>* done = converted.Find(this)) return *done;
    GAInlineContainers::ConversionDepthScope depth;
    GAArray copy(target.GetObjectFactory().CreateArray(kGADirect));
    // Set before the elements are converted; an array that contains itself would otherwise recurse
    // without end.
    converted.Set(this, GRef<GAObjectImp>(copy.GetImp()));
    for (int32_t i = 0; i < elements.GetCount(); ++i) {
        copy.Append(GAObject(elements[i]->ConvertStorage(kGADirect, target, converted)));
    }
    return GRef<GAObjectImp>(copy.GetImp());
}

bool GAArrayInlineImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentArray(GAArray(static_cast<GAArrayImp*>(this)), other);
}

uint32_t GAArrayInlineImp::Hash(GAObjectHasher& hasher) {
    // With the depth used up, the count alone makes the hash, which also ends the descent into
    // arrays that contain themselves.
    uint32_t hash = static_cast<uint32_t>(elements.GetCount()) * 1234598863u;
    if (hasher.depth <= 0) return hash;
    GAHashDepthScope scope(hasher);
    for (int32_t i = 0; i < elements.GetCount(); ++i) {
        // The index is mixed in so that order matters. Two elements give 2 * 1234598863 + h0 + (h1
        // ^ 1500450271), wrapping at 32 bits.
        hash += hasher.Hash(GAObject(elements[i])) ^ (static_cast<uint32_t>(i) * 1500450271u);
    }
    return hash;
}

void GAArrayInlineImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendContainerSteps(steps, GATraversalCode::kEndArray, GATraversalCode::kArrayElements,
                           GATraversalCode::kBeginArray, this, GAObject(this));
}

GAArrayIteratorInlineImp::GAArrayIteratorInlineImp(GAArrayInlineImp& walked, bool backward)
    : iterator(walked.elements, backward), array(&walked), next(walked.iterators) {
    // The new iterator becomes the head of the chain; next took the former head in the initializer
    // list, before this line overwrites it.
    walked.iterators = this;
}

GAArrayIteratorInlineImp::~GAArrayIteratorInlineImp() {
    if (!array) return;
    // Walks the links rather than the iterators, so the head is unlinked in the same way as any
    // later entry.
    for (GAArrayIteratorInlineImp** link = &array->iterators; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
}

bool GAArrayIteratorInlineImp::Next(GAObject& out) {
    GRef<GAObjectImp> element;
    // At the end out keeps what it held before.
    if (!iterator.Next(element)) return false;
    out = GAObject(std::move(element));
    return true;
}
