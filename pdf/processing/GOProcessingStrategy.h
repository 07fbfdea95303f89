#pragma once

#include "pdf/processing/GOObjectKindSet.h"

class GOClippingObject;
class GOContent;
class GOResource;
class GOSoftMaskDict;
class GOVisitor;

// What a visitor walk processes beside its visits: the resources it replaces
// and the object kinds it wants to see.
class GOProcessingStrategy {
public:
    GOProcessingStrategy() = default;
    virtual ~GOProcessingStrategy();
    GOProcessingStrategy(const GOProcessingStrategy&) = delete;
    GOProcessingStrategy& operator=(const GOProcessingStrategy&) = delete;

    // Whether the walk processes resources at all.
    virtual bool ProcessesResources() const { return false; }
    // The kinds of content objects the walk wants; all by default.
    virtual GOObjectKindSet GetWantedKinds() const { return GOObjectKindSet::All(); }
    // Whether the walk enters objects of any of kinds.
    bool ShouldProcess(const GOObjectKindSet& kinds) const { return GetWantedKinds().Intersects(kinds); }
    // The clip an element is to keep after the walk saw it: by default the
    // clip accepts visitor and stays; null drops it.
    virtual GOClippingObject* ProcessClip(GOClippingObject* clip, GOVisitor* visitor);
    // By default the soft mask's content accepts visitor.
    virtual void ProcessSoftMask(GOSoftMaskDict* mask, GOVisitor* visitor);
    // The walk over a content's objects; by default first to last.
    virtual void ProcessContent(GOContent* content, GOVisitor* visitor);
    // Whether resource is to be processed for visitor (not yet processed).
    virtual bool WantsResource(GOResource* resource, GOVisitor* visitor);
    // The replacement of resource (possibly resource itself).
    virtual GOResource* ProcessResource(GOResource* resource, GOVisitor* visitor);
    // Records that original was replaced by replacement.
    virtual void ReportReplacement(GOResource* original, GOResource* replacement);
    // Ends the step of one replacement.
    virtual void EndStep() {}
};
