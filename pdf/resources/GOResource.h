#pragma once

#include "base/core/GRefCount.h"
#include "pdf/content/GOObject.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObject.h"

// A named resource of a content: a model object over its PDF object, shared
// by reference count and cached by the object factory.
class GOResource : public GOObject, public GRefCount {
public:
    explicit GOResource(const GAObject& object) : object(object) {}
    ~GOResource() override;

    // {object, resource}.
    const GOObjectKindSet& GetKindSet() const override;
    const GAObject& GetObject() const { return object; }
    GAObject& GetObject() { return object; }

    void Accept(GOVisitor*) override {}

protected:
    // Maps object for a copy through strategy (force as the strategy's
    // CloneObject takes it); true when it is now an object of the copy's own.
    static bool MapObject(GAObject& object, GOCloneStrategy* strategy, bool force);
    // A copy over an object of its own enters the object factory's cache
    // under it; the copy is handed back.
    static GOObject* EnterCopy(GOResource* copy, bool own);

private:
    GAObject object;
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
