#pragma once

#include <cstdint>
#include <memory>

#include "pdf/objects/GAObject.h"

class GADictIterator;

// The step codes objects append for the graph walk. A container appends its
// end, contents and begin steps in that order; the walk takes them from the
// top of its stack.
namespace GATraversalCode {
constexpr int32_t kBeginDoc = 0;
constexpr int32_t kEndDoc = 1;
constexpr int32_t kBeginDict = 2;
constexpr int32_t kEndDict = 3;
constexpr int32_t kBeginArray = 4;
constexpr int32_t kEndArray = 5;
constexpr int32_t kBeginStream = 6;
constexpr int32_t kEndStream = 7;
constexpr int32_t kBool = 8;
constexpr int32_t kName = 9;
constexpr int32_t kNull = 10;
constexpr int32_t kNumber = 11;
constexpr int32_t kString = 12;
// Enter the step's object (a stream's dictionary, a document's trailer).
constexpr int32_t kChild = 13;
constexpr int32_t kDictEntries = 14;
constexpr int32_t kArrayElements = 15;
}  // namespace GATraversalCode

// One entry of the walk's stack.
struct GATraversalStep {
    GATraversalStep() = default;
    GATraversalStep(int32_t c, GAObject o) : code(c), object(std::move(o)) {}

    int32_t code = 0;
    // The next element of an array-elements step.
    int32_t index = 0;
    // Made by a dictionary-entries step on first use; shared by its copies.
    std::shared_ptr<GADictIterator> iterator;
    // Kept for walks that collect children; the walk itself leaves it empty.
    std::shared_ptr<void> children;
    GAObject object;
};

// Appends the three steps of a container or document: end, middle (on
// middleObject), begin, with room reserved for them first.
void GAAppendContainerSteps(GArray<GATraversalStep>& steps, int32_t endCode, int32_t middleCode,
                            int32_t beginCode, GAObjectImp* self, const GAObject& middleObject);
// Appends the one step of a scalar.
void GAAppendScalarStep(GArray<GATraversalStep>& steps, int32_t code, GAObjectImp* self);
