#pragma once

#include <cstdint>

#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/processing/GOObjectKindSet.h"

class GOClippingObject;
class GOContent;
class GOResource;
class GOSoftMaskDict;
class GOVisitor;

// What a visitor's walk enters beside the objects it is given, what it has
// entered already, and what it replaced. Accepting objects ask it which
// sub-objects to enter (ShouldProcess), hand it their resources, clips, soft
// masks and contents, and carry the replacements it records up to their
// users. A strategy serves the one thread of its visitor's walk.
class GOProcessingStrategy {
public:
    GOProcessingStrategy() = default;
    GOProcessingStrategy(const GOProcessingStrategy&) = default;
    GOProcessingStrategy& operator=(const GOProcessingStrategy&) = delete;
    virtual ~GOProcessingStrategy();

    // Whether the walk enters sub-objects of any of kinds.
    virtual bool ShouldProcess(const GOObjectKindSet& kinds) const = 0;
    virtual const GOObjectKindSet& GetKindSet() const = 0;
    // A copy of resource whose sub-resources are the recorded replacements;
    // null when the strategy replaces nothing.
    virtual GRef<GOResource> CloneResource(GOResource* resource) = 0;
    // Records replacement for old; with forget, old is entered again when
    // next offered.
    virtual void ResourceReplaced(GOResource* old, GOResource* replacement, bool forget) = 0;
    virtual void SetModified() = 0;
    // Offers a resource (null answers false); true when a replacement is
    // recorded for it.
    virtual bool ProcessResource(GOResource* resource, GOVisitor* visitor) = 0;
    // The clip to keep in place of clip.
    virtual GOClippingObject* ProcessClippingObject(GOClippingObject* clip, GOVisitor* visitor) = 0;
    virtual void ClippingObjectReplaced(GOClippingObject* old, GOClippingObject* replacement,
                                        bool forget) = 0;
    virtual void ProcessSoftMask(GOSoftMaskDict* mask, GOVisitor* visitor) = 0;
    // The content's objects accept visitor, first to last (a live walk).
    virtual void ProcessContent(GOContent* content, GOVisitor* visitor);
    virtual void ForgetClippingObjects() = 0;
    virtual void Reset() = 0;
    // Whether pages and forms not built yet are streamed once.
    virtual bool IsProcessOnce() const = 0;
    virtual bool TestAndClearModified() { return false; }

    bool ProcessesFillColorSpaces() const { return fillSpaces; }
    bool ProcessesStrokeColorSpaces() const { return strokeSpaces; }
    bool ProcessesGroupColorSpaces() const { return groupSpaces; }
    void SetProcessesFillColorSpaces(bool on) { fillSpaces = on; }
    void SetProcessesStrokeColorSpaces(bool on) { strokeSpaces = on; }
    void SetProcessesGroupColorSpaces(bool on) { groupSpaces = on; }

    // The resource step of an element: offers resource and, when a
    // replacement is recorded and the element is selected, makes it and
    // records the pair; the replacement, else null.
    GRef<GOResource> ReplaceResource(GOResource* resource, GOVisitor* visitor, bool selected);
    // The step for a page's or form's group colour space: the replacement
    // is made and recorded whenever one is recorded; it is handed back only
    // when the owner is selected.
    GRef<GOResource> ReplaceGroupResource(GOResource* resource, GOVisitor* visitor, bool selected);

private:
    bool fillSpaces = true;
    bool strokeSpaces = true;
    bool groupSpaces = false;
};

// The full bookkeeping: the kinds to enter, the resources (by their PDF
// objects), clips and soft masks entered, and the replacements recorded.
// Every one is entered at most once over the strategy's life (until Reset,
// ForgetResource or a forgetting replacement). The strategy holds a
// reference to everything it records.
class GOProcessingStrategyDefault : public GOProcessingStrategy {
public:
    // No kinds: the walk visits the objects it is given and enters nothing.
    GOProcessingStrategyDefault();
    // The flags and kinds; empty bookkeeping.
    GOProcessingStrategyDefault(const GOProcessingStrategyDefault& other);
    ~GOProcessingStrategyDefault() override;

    bool ShouldProcess(const GOObjectKindSet& kinds) const override { return kinds.Intersects(kindSet); }
    const GOObjectKindSet& GetKindSet() const override { return kindSet; }
    GRef<GOResource> CloneResource(GOResource* resource) override;
    void ResourceReplaced(GOResource* old, GOResource* replacement, bool forget) override;
    void SetModified() override { modified = true; }
    bool ProcessResource(GOResource* resource, GOVisitor* visitor) override;
    GOClippingObject* ProcessClippingObject(GOClippingObject* clip, GOVisitor* visitor) override;
    void ClippingObjectReplaced(GOClippingObject* old, GOClippingObject* replacement, bool forget) override;
    void ProcessSoftMask(GOSoftMaskDict* mask, GOVisitor* visitor) override;
    void ForgetClippingObjects() override;
    void Reset() override;
    bool IsProcessOnce() const override { return processOnce; }
    bool TestAndClearModified() override;

    void ForgetResource(GOResource* resource);
    // As ResourceReplaced, for an object inside a resource that has no
    // resource of its own (a device name in a palette's array); both held.
    void ObjectReplaced(const GAObject& old, const GAObject& replacement);
    void AddKinds(const GOObjectKindSet& kinds) { kindSet = kindSet | kinds; }
    void RemoveKinds(const GOObjectKindSet& kinds);
    GOObjectKindSet& EditKindSet() { return kindSet; }
    void SetProcessOnce(bool on) { processOnce = on; }
    bool HasClippingReplacement(GOClippingObject* clip) const;

private:
    GOObjectKindSet kindSet;
    bool processOnce = false;
    bool modified = false;
    GHashMap<const GOClippingObject*, GRef<GOClippingObject>> processedClips;
    // Keyed by the replaced clip, which the pair holds.
    struct ClipPair {
        GRef<GOClippingObject> old;
        GRef<GOClippingObject> replacement;
    };
    GHashMap<const GOClippingObject*, ClipPair> clipReplacements;
    GHashMap<const GOSoftMaskDict*, GRef<GOSoftMaskDict>> processedMasks;
    // The replacement map the clone strategy reads, and the objects of its
    // pairs, held.
    GACopiesMap resourceReplacements;
    GHashMap<GAObjectKey, GAObject> heldReplacements;
    GHashMap<GAObjectKey, GAObject> heldOriginals;
    GHashMap<GAObjectKey, GAObject> processedResources;
};

// The content generator's strategy: it sees every clip every time, touches
// no resource, and has each soft mask regenerated once when it changed.
class GOProcStrategyGenerator : public GOProcessingStrategy {
public:
    GOProcStrategyGenerator();
    ~GOProcStrategyGenerator() override;

    // Soft-mask contents only.
    bool ShouldProcess(const GOObjectKindSet& kinds) const override;
    const GOObjectKindSet& GetKindSet() const override { return kindSet; }
    GRef<GOResource> CloneResource(GOResource* resource) override;
    void ResourceReplaced(GOResource*, GOResource*, bool) override {}
    void SetModified() override {}
    bool ProcessResource(GOResource*, GOVisitor*) override { return false; }
    GOClippingObject* ProcessClippingObject(GOClippingObject* clip, GOVisitor* visitor) override;
    void ClippingObjectReplaced(GOClippingObject*, GOClippingObject*, bool) override {}
    void ProcessSoftMask(GOSoftMaskDict* mask, GOVisitor* visitor) override;
    void ForgetClippingObjects() override {}
    void Reset() override {}
    bool IsProcessOnce() const override { return false; }

    GOObjectKindSet& EditKindSet() { return kindSet; }

private:
    GOObjectKindSet kindSet;
    GHashMap<const GOSoftMaskDict*, GRef<GOSoftMaskDict>> handledMasks;
};
