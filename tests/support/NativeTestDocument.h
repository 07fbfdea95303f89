#pragma once

// A stand-in for the document that file-backed objects belong to: a store
// that holds indirect objects by number, counts container references and
// keeps compression choices, and a modified flag.

#include <cstdint>
#include <utility>

#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/objects/GANativeInterfaces.h"
#include "pdf/objects/GAObjectID.h"
#include "pdf/objects/GAObjectNativeImp.h"

// Holds indirect objects by number; counts nothing else.
class TestStore final : public GANativeObjectStore {
public:
    GAObjectImp* Load(const GAObjectID& id) override {
        const GRef<GAObjectImp>* found = objects.Find(GAObjectID(id.GetNumber(), id.generation));
        return found ? found->Get() : GAObjectNativeImp::GetSharedNull();
    }
    bool IsRegistered(const GAObjectID& id) const override {
        return id.GetNumber() == 0 || objects.Find(GAObjectID(id.GetNumber(), id.generation));
    }
    void AddContainerRef(const GAObjectID&) override { ++containerRefs; }
    void DropContainerRef(const GAObjectID&) override { --containerRefs; }
    int32_t GetCreationState(const GAObjectImp*) const override { return -1; }
    bool IsCompressed(const GAObjectID& id) const override { return Choice(id); }
    bool IsInXRefStream(const GAObjectID& id) const override { return Choice(id); }
    void SetCompressed(const GAObjectID& id, bool value) override {
        choices.Set(GAObjectID(id.GetNumber(), id.generation), value);
    }
    int64_t GetObjectByteOffset(const GAObjectID&) override { return 0; }

    bool Choice(const GAObjectID& id) const {
        const bool* c = choices.Find(GAObjectID(id.GetNumber(), id.generation));
        return c && *c;
    }

    GHashMap<GAObjectID, GRef<GAObjectImp>> objects;
    GHashMap<GAObjectID, bool> choices;
    int32_t containerRefs = 0;
};

class TestDocument final : public GANativeDocument {
public:
    TestDocument() : link(new GANativeDocLink(this)) {}
    ~TestDocument() override { link->Detach(); }
    GANativeObjectStore& GetNativeStore() override { return store; }
    void SetModifiedFlag() override { modified = true; }
    void BeginKeepModifiedFlag() override {}
    void EndKeepModifiedFlag() override {}
    GAObjectImp* GetDocumentObject() override { return nullptr; }
    GANativeDocLink* GetLink() override { return link.Get(); }

    // A new indirect object of the store.
    template <class T, class... Args>
    T* AddIndirect(uint32_t number, Args&&... args) {
        auto* object = new T(GAObjectID(number, 0), std::forward<Args>(args)...);
        store.objects.Set(GAObjectID(number, 0), GRef<GAObjectImp>(object));
        object->SetDocument(this);
        return object;
    }
    template <class T, class... Args>
    GRef<T> AddDirect(Args&&... args) {
        GRef<T> object(new T(std::forward<Args>(args)...));
        object->SetDocument(this);
        return object;
    }

    TestStore store;
    GRef<GANativeDocLink> link;
    bool modified = false;
};
