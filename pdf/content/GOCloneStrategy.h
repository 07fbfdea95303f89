#pragma once

#include <memory>
#include <unordered_map>

#include "base/core/GRef.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GADoc.h"

class GAObject;
class GOClippingObject;
class GOContent;
class GOResource;

// What a copied model object does with what it refers to but does not own:
// its resources, clipping objects, nested contents and PDF objects. A
// strategy lives for one copying operation, on one thread; the pairs of
// sources and copies it records make a second reference to one source give
// the same copy.
//
// Resources and clipping objects the mappings hand out are counted: the
// caller takes its reference (a new copy starts at 0).
class GOCloneStrategy {
public:
    virtual ~GOCloneStrategy();
    GOCloneStrategy(const GOCloneStrategy&) = delete;
    GOCloneStrategy& operator=(const GOCloneStrategy&) = delete;

    // The resource the copy is to use (resource may be null).
    virtual GOResource* MapResource(GOResource* resource) = 0;
    // The clipping object the copy is to hold (may be null).
    virtual GOClippingObject* MapClippingObject(GOClippingObject* clip) = 0;
    // A copy of a modified content, or null: a content not modified is
    // parsed again from its streams by the copy of its container.
    virtual GOContent* CloneContent(GOContent* content);
    // Whether object now refers to an object of the copy's own: with an
    // object strategy always (a copy in the target document, recorded); else
    // only when forced (a shallow copy in the object's own document; the
    // null object stays as it is).
    virtual bool CloneObject(GAObject& object, bool force);

    // Whether every mapping is the identity, so that a copy may share
    // what it would otherwise copy (sharing is copied on write anyway).
    virtual bool IsShallow() const { return false; }
    // Empty for the shallow strategy.
    const GADoc& GetTargetDocument() const { return target; }

protected:
    // No target and no object strategy: the shallow strategy.
    GOCloneStrategy() = default;
    GOCloneStrategy(const GADoc& target, std::unique_ptr<GACloneStrategy> objects);

    GACloneStrategy* GetObjectStrategy() const { return objects.get(); }

private:
    GADoc target;
    std::unique_ptr<GACloneStrategy> objects;
};

// Copy-on-write inside one document: everything is shared.
class GOCloneStrategyShallow : public GOCloneStrategy {
public:
    GOCloneStrategyShallow() = default;
    ~GOCloneStrategyShallow() override;

    GOResource* MapResource(GOResource* resource) override { return resource; }
    GOClippingObject* MapClippingObject(GOClippingObject* clip) override { return clip; }
    bool IsShallow() const override { return true; }
};

// Copies that own their resources: each resource is deep-copied into the
// target once; clipping objects are copied.
class GOCloneStrategyDeepRes : public GOCloneStrategy {
public:
    explicit GOCloneStrategyDeepRes(const GADoc& target);
    ~GOCloneStrategyDeepRes() override;

    GOResource* MapResource(GOResource* resource) override;
    GOClippingObject* MapClippingObject(GOClippingObject* clip) override;
};

// Content copied into another document: a resource the target has already
// with equal contents is reused; a clipping object shared in the source is
// copied once and stays shared.
class GOCloneStrategyMergeRes : public GOCloneStrategy {
public:
    explicit GOCloneStrategyMergeRes(const GADoc& target);
    ~GOCloneStrategyMergeRes() override;

    GOResource* MapResource(GOResource* resource) override;
    GOClippingObject* MapClippingObject(GOClippingObject* clip) override;

private:
    struct Pair {
        GRef<GOClippingObject> source;
        GRef<GOClippingObject> copy;
    };
    std::unordered_map<const GOClippingObject*, Pair> clips;
};

// Processing that replaced PDF objects: a resource whose object has a
// replacement becomes the replacement's resource; other resources are
// copied (their objects shallowly, with the replacements put in), and the
// copy is recorded as the replacement of the source. Device colour spaces
// are never copied; clipping objects are shared.
class GOCloneStrategyReplaceRes : public GOCloneStrategy {
public:
    // The map, the caller's, must outlive the strategy; it receives every
    // copy.
    GOCloneStrategyReplaceRes(GACopiesMap& replacements, const GADoc& target);
    ~GOCloneStrategyReplaceRes() override;

    GOResource* MapResource(GOResource* resource) override;
    GOClippingObject* MapClippingObject(GOClippingObject* clip) override { return clip; }

private:
    GACopiesMap* replacements;
};
