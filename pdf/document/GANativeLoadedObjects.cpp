/*
 * Keeps the tables of a document's loaded objects and decides which new object may be discarded.
 * An object enters through EnterNew with no container references and so starts as a candidate;
 * AddContainerRef and DropContainerRef move it out of and back into the candidate list as its
 * count leaves and reaches 0. FindDiscardable searches that list from a cursor kept between calls.
 * The tables describe the same objects, so a removal has to clear them together.
 */
#include "pdf/document/GANativeLoadedObjects.h"

#include <algorithm>
#include <functional>

#include "pdf/objects/GAObjectNativeImp.h"

void GANativeLoadedObjects::EnterNew(const GAObjectID& id, GAObjectNativeImp* object) {
    loaded.Set(id, GRef<GAObjectImp>(object));
    containerRefs.Set(object, 0);
    AddCandidate(object);
}

// The reference is moved out of the slot first, so the object outlives the clean-up and its
// destructor runs when the tables no longer name it.
void GANativeLoadedObjects::Remove(const GAObjectID& raw) {
    const GAObjectID id = Plain(raw);
    GRef<GAObjectImp>* slot = loaded.Find(id);
    if (!slot) return;
    GRef<GAObjectImp> object = std::move(*slot);
    loaded.Remove(id);
    streamData.Remove(id);
    containerRefs.Remove(object.Get());
    RemoveCandidate(object.Get());
    memoryStreams.Remove(object.Get());
}

// The objects die with the local map at the end, after the tables are empty. Stored stream data is
// left alone here; RemoveAll clears it.
void GANativeLoadedObjects::Clear() {
    GHashMap<GAObjectID, GRef<GAObjectImp>> gone;
    std::swap(gone, loaded);
    containerRefs.RemoveAll();
    candidates.SetSize(0);
    candidateSlots.RemoveAll();
    memoryStreams.RemoveAll();
}

void GANativeLoadedObjects::RemoveAll() {
    GArray<GRef<GAObjectImp>> gone;
    gone.Reserve(loaded.GetCount());
    loaded.ForEach([&](const GAObjectID&, GRef<GAObjectImp>& object) { gone.Append(std::move(object)); });
    streamData.RemoveAll();
    Clear();
    // Released in the order of their memory, which is near the order they
    // were read in: a destructor then mostly meets memory the last one
    // brought in.
    std::sort(gone.begin(), gone.end(), [](const GRef<GAObjectImp>& a, const GRef<GAObjectImp>& b) {
        return std::less<const GAObjectImp*>()(a.Get(), b.Get());
    });
    for (GRef<GAObjectImp>& object : gone) object = GRef<GAObjectImp>();
}

void GANativeLoadedObjects::AddContainerRef(const GAObjectID& id) {
    if ((id.key & GAObjectNativeImp::kDirectBit) != 0) return;
    const GRef<GAObjectImp>* object = loaded.Find(Plain(id));
    if (!object) return;
    // Only objects entered as new have a count, so one read from the file passes through
    // unchanged.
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
        // With 5 candidates and the cursor at 3, the slots are tried in the order 3, 4, 0, 1, 2.
        if (discardCursor >= candidates.GetCount()) discardCursor = 0;
        if (candidates[discardCursor]->GetRefCount() == 1) return candidates[discardCursor];
    }
    return nullptr;
}

void GANativeLoadedObjects::AddCandidate(GAObjectNativeImp* object) {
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
    if (slot != last) {
        // Removing B from A, B, C, D gives A, D, C, and D's slot becomes 1.
        candidates[slot] = candidates[last];
        candidateSlots.Set(candidates[slot], slot);
    }
    candidates.SetSize(last);
    candidateSlots.Remove(object);
}
