#include "pdf/objects/GATraversalStep.h"

#include <algorithm>

#include "base/core/GArray.h"

void GAAppendContainerSteps(GArray<GATraversalStep>& steps, int32_t endCode, int32_t middleCode,
                            int32_t beginCode, GAObjectImp* self, const GAObject& middleObject) {
    // Room for the three at once, growing geometrically: a walk pushes these
    // for every container it enters.
    const int32_t count = steps.GetCount();
    if (steps.GetCapacity() - count < 3) steps.Reserve(std::max(count + 3, steps.GetCapacity() * 2));
    GAObject me(self);
    steps.Append(GATraversalStep(endCode, me));
    steps.Append(GATraversalStep(middleCode, middleObject));
    steps.Append(GATraversalStep(beginCode, me));
}

void GAAppendScalarStep(GArray<GATraversalStep>& steps, int32_t code, GAObjectImp* self) {
    steps.Append(GATraversalStep(code, GAObject(self)));
}
