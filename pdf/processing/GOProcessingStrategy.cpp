#include "pdf/processing/GOProcessingStrategy.h"

GOProcessingStrategy::~GOProcessingStrategy() = default;

bool GOProcessingStrategy::WantsResource(GOResource*, GOVisitor*) { return false; }

GOResource* GOProcessingStrategy::ProcessResource(GOResource* resource, GOVisitor*) { return resource; }

void GOProcessingStrategy::ReportReplacement(GOResource*, GOResource*) {}
