#include "variables/engine/GvLib.h"

#include <mutex>

#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvOperator.h"
#include "variables/engine/GvOperatorBuiltIn.h"
#include "variables/engine/GvOperatorConstant.h"
#include "variables/engine/GvOperatorControl.h"
#include "variables/engine/GvOperatorEngine.h"
#include "variables/engine/IEvaluator.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

// The registries of operator kinds and environments, with the built-in
// operators and the default environment.
bool StartEngine() {
    if (!GBaseLib::Initialize()) return false;
    try {
        GvException::RegisterMessages();
        GvEnvironmentRegistry::Initialize();
        GvEnvironmentRegistry::GetInstance()->Add(std::make_unique<GvEnvironmentDefault>());
        GvOperatorEngine::CreateInstance();
        GvOperatorBuiltIn::Register();
        GvOperatorEngine* registry = GvOperatorEngine::GetInstance();
        GvOperatorEngine::Add(registry, std::make_unique<GvOperatorConstant>());
        GvOperatorEngine::Add(registry, std::make_unique<GvOperatorFail>());
        GvOperatorEngine::Add(registry, std::make_unique<GvOperatorInRange>());
        GvOperatorEngine::Add(registry, std::make_unique<GvOperatorVariable>());
        GvOperatorEngine::Add(registry, std::make_unique<GvOperatorSaveImpossible>());
    } catch (...) {
        GvOperatorEngine::DestroyInstance();
        GvEnvironmentRegistry::Terminate();
        GBaseLib::Terminate();
        throw;
    }
    return true;
}

void StopEngine() {
    GvOperatorEngine::DestroyInstance();
    GvEnvironmentRegistry::Terminate();
    GBaseLib::Terminate();
}

struct Registration {
    std::mutex lock;
    int32_t count = 0;
    std::shared_ptr<IEvaluator> evaluator;
};

Registration& Registered() {
    static Registration registration;
    return registration;
}

}  // namespace

IEvaluator::~IEvaluator() = default;

void GvLib::Initialize() { Starts().Start(StartEngine); }

void GvLib::Terminate() { Starts().Stop(StopEngine); }

int32_t GvLib::GetStartCount() { return Starts().Count(); }

void GvmLib::RegisterEvaluator(std::shared_ptr<IEvaluator> evaluator) {
    Registration& r = Registered();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.count++ > 0) return;
    GvLib::Initialize();
    r.evaluator = std::move(evaluator);
}

void GvmLib::UnregisterEvaluator() {
    std::shared_ptr<IEvaluator> released;
    {
        Registration& r = Registered();
        std::lock_guard<std::mutex> hold(r.lock);
        if (r.count == 0 || --r.count > 0) return;
        released = std::move(r.evaluator);
        GvLib::Terminate();
    }
}

int32_t GvmLib::GetRegistrationCount() {
    Registration& r = Registered();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.count;
}

std::shared_ptr<IEvaluator> GvmLib::GetEvaluator() {
    Registration& r = Registered();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.evaluator;
}
