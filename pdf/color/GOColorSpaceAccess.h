#pragma once

#include <cstdint>
#include <functional>

#include "pdf/content/GOException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObject.h"

class GOProcessingStrategy;
class GOResource;
class GOVisitor;

// A new direct array of count direct numbers.
inline GAArray GONumberArray(const GADoc& doc, const double* values, int32_t count) {
    GAArray array(doc, kGADirect);
    for (int32_t i = 0; i < count; ++i) array.Append(GANumber(doc, kGADirect, values[i]));
    return array;
}

// Elements 0 to count - 1 of array as numbers; GAException for one that is
// missing or no number.
inline void GOReadNumbers(const GAArray& array, double* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = array.GetNumber(i).GetValue();
}

// Whether the colour-space object start, followed through the spaces it is
// built on (an ICCBased stream's Alternate, the base of Indexed and Pattern
// arrays, the alternate of Separation and DeviceN arrays), comes to the
// object self; a chain longer than kMaxColorSpaceChain counts as coming back.
constexpr int32_t kMaxColorSpaceChain = 16;
bool GOLeadsBackTo(const GAObject& start, const GAObject& self);

// Records a copy of owner with the strategy's replacements as owner's
// replacement (nothing when the strategy makes none).
void GORecordReplacedCopy(GOProcessingStrategy& strategy, GOResource& owner);

// The step of a space's visit for the resource it stands on: the visitor's
// strategy processes below() and, when it records a replacement for it,
// owner's copy is recorded. GExceptions go to the visitor's handler.
void GOProcessBelow(GOResource& owner, GOVisitor* visitor, const std::function<GOResource*()>& below);
