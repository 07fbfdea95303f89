#include "core/startup/VandrelVariablesInitializer.h"

#include <memory>

#include "core/startup/EvaluatorTextWithVariables.h"
#include "variables/engine/GvLib.h"

void VandrelVariablesInitializer::Initialize() {
    GvLib::Initialize();
    GvmLib::RegisterEvaluator(std::make_shared<EvaluatorTextWithVariables>());
}

void VandrelVariablesInitializer::Finalize() {
    GvmLib::UnregisterEvaluator();
    GvLib::Terminate();
}
