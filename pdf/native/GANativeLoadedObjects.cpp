/*
 * Keeps the table of loaded objects and its side tables in step, for the housekeeper and the
 * object factory. An object enters as new, with a container count of 0 and a place among the
 * discard candidates, or as read, with neither. The count moves it out of the candidates at 1 and
 * back at 0. Removal takes the object out of the tables first and releases its reference last, so
 * a destructor that calls back finds no half-removed entry. Only the lenders have a lock, because
 * other threads may ask for them.
 */
#include "pdf/native/GANativeLoadedObjects.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "pdf/objects/GAObjectNativeImp.h"

void GANativeLoadedObjects::EnterNew(const GAObjectID& id, GAObjectNativeImp* object) {
    loaded.Set(id, GRef<GAObjectImp>(object));
    containerRefs.Set(object, 0);
    AddCandidate(object);
}

void GANativeLoadedObjects::Remove(const GAObjectID& raw) {
    const GAObjectID id = Plain(raw);
    GRef<GAObjectImp>* slot = loaded.Find(id);
    if (!slot) return;
    // Moved out before the entry goes, because the slot is gone after loaded.Remove. The local
    // reference then ends with the function, after the side tables. The compression choice is left
    // in place, so an object that is read again keeps it.
    GRef<GAObjectImp> object = std::move(*slot);
    loaded.Remove(id);
    streamData.Remove(id);
    containerRefs.Remove(object.Get());
    RemoveCandidate(object.Get());
    RemoveMemoryStream(object.Get());
}

void GANativeLoadedObjects::Clear() {
    // Declared before the lock and therefore destroyed after it: the objects are released when
    // lendersLock is free again.
    GHashMap<GAObjectID, GRef<GAObjectImp>> gone;
    std::swap(gone, loaded);
    containerRefs.RemoveAll();
    candidates.SetSize(0);
    candidateSlots.RemoveAll();
    memoryStreams.RemoveAll();
    std::lock_guard<std::mutex> hold(lendersLock);
    lenders.clear();
}

void GANativeLoadedObjects::AddMemoryStream(GAObjectImp* stream,
                                            const GArray<const GAObjectImp*>& documents) {
    memoryStreams.Insert(stream);
    if (documents.IsEmpty()) return;
    // The copy is made before the lock is taken, which keeps the allocation of the list out of the
    // time other threads wait.
    std::vector<const GAObjectImp*> list(documents.begin(), documents.end());
    std::lock_guard<std::mutex> hold(lendersLock);
    lenders[stream] = std::move(list);
}

void GANativeLoadedObjects::RemoveMemoryStream(GAObjectImp* stream) {
    memoryStreams.Remove(stream);
    std::lock_guard<std::mutex> hold(lendersLock);
    lenders.erase(stream);
}

GArray<GAObjectImp*> GANativeLoadedObjects::GetBorrowersOf(const GAObjectImp* document) const {
    GArray<GAObjectImp*> out;
    std::lock_guard<std::mutex> hold(lendersLock);
    for (const auto& [stream, documents] : lenders)
        if (std::find(documents.begin(), documents.end(), document) != documents.end())
            out.Append(const_cast<GAObjectImp*>(stream));
    return out;
}

void GANativeLoadedObjects::RemoveAll() {
    // Both buffers first: once the references are taken out of the table
    // nothing may throw before they are released.
    std::vector<uintptr_t> gone;
    std::vector<uintptr_t> spare;
    gone.reserve(static_cast<size_t>(loaded.GetCount()));
    spare.resize(static_cast<size_t>(loaded.GetCount()));
    loaded.ForEach([&](const GAObjectID&, GRef<GAObjectImp>& object) {
        // Leak hands over the reference without releasing it, and Adopt below takes it back
        // without counting it again. The entries left in the table are empty, so Clear releases
        // nothing.
        gone.push_back(reinterpret_cast<uintptr_t>(object.Leak()));
    });
    streamData.RemoveAll();
    Clear();
    // Released in the order of their memory, which is near the order they
    // were read in: a destructor then mostly meets memory the last one
    // brought in.
    SortByAddress(gone, spare);
    for (uintptr_t object : gone) {
        const GRef<GAObjectImp> last = GRef<GAObjectImp>::Adopt(reinterpret_cast<GAObjectImp*>(object));
    }
}

void GANativeLoadedObjects::SortByAddress(std::vector<uintptr_t>& values, std::vector<uintptr_t>& spare) {
    const size_t n = values.size();
    if (n < 64) {
        std::sort(values.begin(), values.end());
        return;
    }
    // Least significant digit first over the bits in which the addresses
    // differ from the lowest, 11 bits a pass.
    const uintptr_t low = *std::min_element(values.begin(), values.end());
    // Collects the bits that occur in any distance from the lowest address. With distances 0, 0x40
    // and 0x8000 it is 0x8040: first is 6, end is 16, and one pass over bits 6 to 16 sorts
    // everything.
    uintptr_t differ = 0;
    for (uintptr_t v : values) differ |= v - low;
    if (differ == 0) return;
    constexpr int kDigitBits = 11;
    constexpr size_t kDigits = size_t{1} << kDigitBits;
    const int first = std::countr_zero(differ);
    const int end = std::bit_width(differ);
    std::array<uint32_t, kDigits> counts;
    for (int shift = first; shift < end; shift += kDigitBits) {
        std::fill(counts.begin(), counts.end(), 0);
        for (uintptr_t v : values) ++counts[((v - low) >> shift) & (kDigits - 1)];
        uint32_t at = 0;
        // Turns the counts into start positions: 2, 0, 3 become 0, 2, 2.
        for (uint32_t& count : counts) at += std::exchange(count, at);
        // Equal digits keep their order, which is what lets a later pass build on the earlier
        // ones. The swap then puts the result back into values after each pass, whether their
        // number is odd or even.
        for (uintptr_t v : values) spare[counts[((v - low) >> shift) & (kDigits - 1)]++] = v;
        values.swap(spare);
    }
}

// Direct objects and objects that were read from the file have no count and are passed over. The
// step from 0 to 1 ends the candidacy; further references only count.
void GANativeLoadedObjects::AddContainerRef(const GAObjectID& id) {
    if ((id.key & GAObjectNativeImp::kDirectBit) != 0) return;
    const GRef<GAObjectImp>* object = loaded.Find(Plain(id));
    if (!object) return;
    if (int32_t* count = containerRefs.Find(object->Get())) {
        if (++*count == 1) RemoveCandidate(object->Get());
    }
}

void GANativeLoadedObjects::DropContainerRef(const GAObjectID& id) {
    if ((id.key & GAObjectNativeImp::kDirectBit) != 0) return;
    const GRef<GAObjectImp>* object = loaded.Find(Plain(id));
    if (!object) return;
    if (int32_t* count = containerRefs.Find(object->Get())) {
        if (--*count == 0) AddCandidate(GAObjectNativeImp::From(object->Get()));
    }
}

GAObjectNativeImp* GANativeLoadedObjects::FindDiscardable() {
    // Only a candidate can go, and only when nothing but the table holds it.
    for (int32_t seen = 0; seen < candidates.GetCount(); ++seen, ++discardCursor) {
        // The list may have shrunk since the last search: a cursor of 9 with 5 candidates starts
        // over at 0. On a hit the cursor stays, so the candidate that RemoveCandidate moves into
        // the freed place is looked at next.
        if (discardCursor >= candidates.GetCount()) discardCursor = 0;
        if (candidates[discardCursor]->GetRefCount() == 1) return candidates[discardCursor];
    }
    return nullptr;
}

void GANativeLoadedObjects::AddCandidate(GAObjectNativeImp* object) {
    // Null and an object already listed are ignored, so each candidate has exactly one place.
    if (!object || candidateSlots.Find(object)) return;
    candidateSlots.Set(object, candidates.GetCount());
    candidates.Append(object);
}

void GANativeLoadedObjects::RemoveCandidate(const GAObjectImp* object) {
    const int32_t* found = candidateSlots.Find(object);
    if (!found) return;
    // The last candidate takes the place of the one that leaves.
    const int32_t slot = *found;
    const int32_t last = candidates.GetCount() - 1;
    // Removing B from A, B, C, D puts D in place 1 and records that place. This keeps removal at
    // constant cost, but the order of the candidates is not kept.
    if (slot != last) {
        candidates[slot] = candidates[last];
        candidateSlots.Set(candidates[slot], slot);
    }
    candidates.SetSize(last);
    candidateSlots.Remove(object);
}
