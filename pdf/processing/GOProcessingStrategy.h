#pragma once

#include "pdf/processing/GOObjectKindSet.h"

class GOResource;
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
    // Whether resource is to be processed for visitor (not yet processed).
    virtual bool WantsResource(GOResource* resource, GOVisitor* visitor);
    // The replacement of resource (possibly resource itself).
    virtual GOResource* ProcessResource(GOResource* resource, GOVisitor* visitor);
    // Records that original was replaced by replacement.
    virtual void ReportReplacement(GOResource* original, GOResource* replacement);
    // Ends the step of one replacement.
    virtual void EndStep() {}
};
