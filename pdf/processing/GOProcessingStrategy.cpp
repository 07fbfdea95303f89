#include "pdf/processing/GOProcessingStrategy.h"

#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOSoftMaskDict.h"

GOProcessingStrategy::~GOProcessingStrategy() = default;

bool GOProcessingStrategy::WantsResource(GOResource*, GOVisitor*) { return false; }

GOResource* GOProcessingStrategy::ProcessResource(GOResource* resource, GOVisitor*) { return resource; }

void GOProcessingStrategy::ReportReplacement(GOResource*, GOResource*) {}

GOClippingObject* GOProcessingStrategy::ProcessClip(GOClippingObject* clip, GOVisitor* visitor) {
    if (clip != nullptr) clip->Accept(visitor);
    return clip;
}

void GOProcessingStrategy::ProcessSoftMask(GOSoftMaskDict* mask, GOVisitor* visitor) {
    if (mask != nullptr) mask->Process(visitor);
}

void GOProcessingStrategy::ProcessContent(GOContent* content, GOVisitor* visitor) {
    if (content != nullptr) content->Process(visitor, false);
}
