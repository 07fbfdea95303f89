#include "core/startup/VandrelVariablesInitializer.h"

#include <memory>

#include "core/startup/EvaluatorTextWithVariables.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvmLib.h"

void VandrelVariablesInitializer::Initialize() {
    GvLib::Initialize();
    GvmLib::Initialize(std::make_shared<EvaluatorTextWithVariables>());
}

void VandrelVariablesInitializer::Finalize() {
    GvmLib::Terminate();
    GvLib::Terminate();
}
