/*
 * Frees the memory of loaded objects in three ways: a new object without references is deleted, an
 * unchanged one leaves the table, and a changed one is written out before it leaves. Step chooses
 * the work by two counters, Purge takes out whatever the table alone holds, and both pause
 * housekeeping for their whole run. The walks only collect ids or references, because the table
 * must not change under ForEachAhead; the removals follow afterwards.
 */
#include "pdf/native/GANativeHousekeeper.h"

#include <memory>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "base/io/GOutStream.h"
#include "pdf/file/GAXRef.h"
#include "pdf/native/GANativeLoadedObjects.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GAObjectNativeImp.h"

GANativeHousekeeper::GANativeHousekeeper(GANativeLoadedObjects& loaded, GAXRef& xref, bool canWrite)
    : objects(loaded), table(xref), writable(canWrite) {}

// With force the collect counter is neither raised nor tested. Otherwise a step that was entered
// for a discard returns here unless the collection is due as well.
void GANativeHousekeeper::Step(bool force) {
    Pause pause(*this);
    if (++discardCounter >= GetDiscardInterval()) DiscardOne();
    if (!force && ++collectCounter < CollectDue()) return;
    collectCounter = 0;
    ++collections;
    // Runs until no candidate is left, since a discard can bring a container count to 0 and so add
    // the next candidate.
    while (DiscardOne()) {
    }
    GArray<GAObjectID> drop;
    GArray<GRef<GAObjectImp>> swap;
    objects.ForEachAhead([&](const GAObjectID& id, GRef<GAObjectImp>& value) {
        GAObjectNativeImp* native = GAObjectNativeImp::From(value.Get());
        if (!native || !native->IsUnreferenced()) return;
        if (!native->IsModifiedMarked()) {
            drop.Append(id);
        } else if (writable && native->IsSwappable() && value->GetType() != kGAStreamType) {
            // A read-only document has nowhere to put changes: they stay.
            swap.Append(value);
        }
    });
    for (const GAObjectID& id : drop) objects.Remove(id);
    for (GRef<GAObjectImp>& object : swap) {
        GAObjectImp* raw = object.Get();
        // The list's own reference goes first, so that the removal in SwapOut can release the last
        // one and free the memory.
        object = GRef<GAObjectImp>();
        SwapOut(raw);
    }
    kept = objects.GetCount();
}

void GANativeHousekeeper::Collect() {
    // While housekeeping is paused Tick returns at once, and the raised counter stays. It makes
    // the next enabled step collect, unless the last collection kept more objects than the
    // interval.
    collectCounter = GetCollectInterval() + 1;
    Tick(true);
}

bool GANativeHousekeeper::DiscardOne() {
    discardCounter = 0;
    GAObjectNativeImp* found = objects.FindDiscardable();
    if (!found) return false;
    // The id is copied before DropContents and used for the three calls after it; keep holds the
    // object alive until they are done.
    const GAObjectID foundId = GANativeLoadedObjects::Plain(found->GetObjectID());
    GRef<GAObjectImp> keep(found);
    GAChangeCount::NoteOutsideTrees();
    found->DropContents();
    table.ReleaseObjectId(foundId);
    objects.Remove(foundId);
    objects.ForgetCompression(foundId);
    return true;
}

void GANativeHousekeeper::SwapOut(GAObjectImp* object) {
    GAObjectNativeImp* native = GAObjectNativeImp::From(object);
    if (!native) return;
    const GAObjectID id = GANativeLoadedObjects::Plain(native->GetObjectID());
    {
        // The inner block closes the output before the object leaves the table, so a throw while
        // writing leaves the object loaded.
        std::unique_ptr<GOutStream> out(table.CreateObjectOutput(id));
        native->WriteObject(*out, nullptr, nullptr);
        out->Flush();
    }
    objects.Remove(id);
}

void GANativeHousekeeper::Purge() {
    Pause pause(*this);
    // Releasing a container can leave its contents held by the table alone, so the walk repeats
    // until it finds nothing. The modified mark is not looked at: a changed object goes too,
    // without being written.
    for (;;) {
        GArray<GAObjectID> drop;
        objects.ForEachAhead([&](const GAObjectID& id, GRef<GAObjectImp>& value) {
            if (value->GetRefCount() == 1) drop.Append(id);
        });
        if (drop.IsEmpty()) return;
        // Nothing else holds any of them: no release can free another.
        if (drop.GetCount() == objects.GetCount()) {
            objects.RemoveAll();
            return;
        }
        for (const GAObjectID& id : drop) objects.Remove(id);
    }
}
