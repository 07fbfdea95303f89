#pragma once

// A visitor for the pattern spaces' tests.

#include <cstdint>
#include <vector>

#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"

namespace patterntest {

// Records the families of the spaces it visits, over a strategy of its own.
class FamilyVisitor : public GOVisitor {
public:
    void Visit(GOColorSpaceResource& space) override { visited.push_back(space.GetFamily()); }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }

    GOProcessingStrategyDefault strategy;
    std::vector<int32_t> visited;
};

}  // namespace patterntest
