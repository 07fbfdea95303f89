#pragma once

#include <atomic>
#include <cstdint>

#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/content/GOObject.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObject.h"

// A named resource of a content: a model object over its PDF object, shared
// by reference count and cached by the object factory. A resource belongs to
// its document's thread and counts plainly, except one shared across threads
// (the factory's device spaces, held by every new colour state), which counts
// atomically; its object is never copied, only read.
class GACloneStrategy;

class GOResource : public GOObject, public GRefCount {
public:
    explicit GOResource(const GAObject& object) : object(object) {}
    ~GOResource() override;

    // What counted handles call; they hide GRefCount's.
    void AddRef() const {
        if (sharedAcrossThreads)
            sharedCount.fetch_add(1, std::memory_order_relaxed);
        else
            GRefCount::AddRef();
    }
    void Release() const {
        if (!sharedAcrossThreads) {
            GRefCount::Release();
            return;
        }
        if (sharedCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t GetRefCount() const {
        return sharedAcrossThreads ? sharedCount.load(std::memory_order_acquire) : GRefCount::GetRefCount();
    }
    // Counts atomically from now on, keeping the references held; called by
    // the maker before any other thread sees the resource.
    void ShareAcrossThreads() {
        sharedCount.store(GRefCount::GetRefCount(), std::memory_order_relaxed);
        sharedAcrossThreads = true;
    }
    bool IsSharedAcrossThreads() const { return sharedAcrossThreads; }

    // {object, resource}.
    const GOObjectKindSet& GetKindSet() const override;
    const GAObject& GetObject() const { return object; }
    GAObject& GetObject() { return object; }

    void Accept(GOVisitor*) override {}

    // Drops what was derived from the object (nothing here).
    virtual void ClearCachedState() {}
    // The factory's resource for another object of this kind; not counted.
    virtual GOResource* ResourceForObject(const GAObject& object);
    // Rebinds the resource to another object and drops the derived state.
    virtual void SetObject(const GAObject& value);

    // The copy-on-write step before the object changes: this resource when
    // the object is direct, or when at most two hold the resource (its user
    // and the factory) and its document counts at most one container of the
    // object; otherwise the resource of a copy of the object in its document
    // (made by strategy, a shallow copy when null). An object read from the
    // file has no count and is copied. The answer is marked as prepared; the
    // setters that write in place check that mark.
    GRef<GOResource> PrepareObjectForChange(GACloneStrategy* strategy = nullptr);
    bool IsPreparedForChange() const { return prepared; }

protected:
    // Maps object for a copy through strategy (force as the strategy's
    // CloneObject takes it); true when it is now an object of the copy's own.
    static bool MapObject(GAObject& object, GOCloneStrategy* strategy, bool force);
    // A copy over an object of its own enters the object factory's cache
    // under it; the copy is handed back.
    static GOObject* EnterCopy(GOResource* copy, bool own);

    // A debug check for the setters that write the object in place.
    void CheckPreparedForChange() const;

private:
    GAObject object;
    bool prepared = false;
    bool sharedAcrossThreads = false;
    mutable std::atomic<int32_t> sharedCount{0};
};

// A property list of marked content, named in the Properties category.
class GOPropertiesResource : public GOResource {
public:
    explicit GOPropertiesResource(const GADict& dict) : GOResource(dict) {}
    ~GOPropertiesResource() override;

    // {object, resource, properties resource}.
    const GOObjectKindSet& GetKindSet() const override;
    GADict GetDict() const { return GADict(GetObject()); }
    // A copy over the same dictionary, which the strategy may copy.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's properties operation.
    void Accept(GOVisitor* visitor) override;
};
