#include "variables/engine/GvLib.h"

#include <mutex>

#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"
#include "variables/engine/IEvaluator.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

bool StartEngine() { return GBaseLib::Initialize(); }

void StopEngine() { GBaseLib::Terminate(); }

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
