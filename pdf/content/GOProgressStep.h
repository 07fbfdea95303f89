#pragma once

#include "base/core/GProgressCenter.h"

// A progress step of the default centre that ends however its scope is left;
// beginning it checks for a user abort.
class GOProgressStep {
public:
    explicit GOProgressStep(double weight) { GProgressCenter::BeginStep(weight); }
    ~GOProgressStep() { GProgressCenter::EndStep(); }
    GOProgressStep(const GOProgressStep&) = delete;
    GOProgressStep& operator=(const GOProgressStep&) = delete;
};
