#include "variables/engine/GvLib.h"

#include <atomic>
#include <memory>

#include "base/core/GErrorCodes.h"
#include "base/crypto/GAESEnDeCrypt.h"
#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"
#include "presets/database/GfmFileBaseFactory.h"
#include "presets/database/GfmMessages.h"
#include "variables/engine/GvAppliedVariableSet.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvOperator.h"
#include "variables/engine/GvOperatorBuiltIn.h"
#include "variables/engine/GvOperatorConstant.h"
#include "variables/engine/GvOperatorControl.h"
#include "variables/engine/GvOperatorEngine.h"
#include "variables/engine/GvVariableChecker.h"
#include "variables/engine/GvVariableSet.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

std::atomic<GvLib::StepTrace> stepTrace{nullptr};

void Trace(const char* step) {
    if (GvLib::StepTrace trace = stepTrace.load(std::memory_order_relaxed)) trace(step);
}

using VariableSetClient = GfmFileBaseFactoryClientT<GxfXmlPresetFile<GvVariableSet>,
                                                    GfmAcquiredFileT<GxfXmlPresetFile<GvVariableSet>>>;

void StartBaseLibrary() {
    if (!GBaseLib::Initialize()) throw GSimpleException(GExceptionCode::kGeneral);
}
void StartAes() {
    if (!GAESEnDeCrypt::ModuleInit()) throw GSimpleException(GExceptionCode::kGeneral);
}
void StartTools() {
    if (!GfmToolsLib::Initialize()) throw GSimpleException(GExceptionCode::kGeneral);
}
void StartXml() {
    if (!GxfXmlLib::Initialize()) throw GSimpleException(GExceptionCode::kGeneral);
}

void RegisterFileKind() {
    GfmFileBaseFactory::RegisterClient(GetVariableSetFileType(), std::make_unique<VariableSetClient>(), true);
}

void AddDefaultEnvironment() {
    GvEnvironmentRegistry::GetInstance()->Add(std::make_unique<GvEnvironmentDefault>());
}

void AddPrototypes() {
    GvOperatorEngine* registry = GvOperatorEngine::GetInstance();
    GvOperatorEngine::Add(registry, std::make_unique<GvOperatorConstant>());
    GvOperatorEngine::Add(registry, std::make_unique<GvOperatorFail>());
    GvOperatorEngine::Add(registry, std::make_unique<GvOperatorInRange>());
    GvOperatorEngine::Add(registry, std::make_unique<GvOperatorVariable>());
    GvOperatorEngine::Add(registry, std::make_unique<GvOperatorSaveImpossible>());
}

void RegisterChecker() { GvVariableChecker::RegisterGlobal(std::make_shared<GvOperatorDataChecker>()); }

// One step of the start, and what the last stop does for it (null: the step
// stays for the process).
struct Step {
    const char* name;
    void (*start)();
    const char* stopName;
    void (*stop)();
};

const Step kSteps[] = {
    {"start base library", StartBaseLibrary, "stop base library", [] { GBaseLib::Terminate(); }},
    {"start AES module", StartAes, "stop AES module", [] { GAESEnDeCrypt::ModuleTerm(); }},
    {"start file-manager tools", StartTools, "stop file-manager tools", [] { GfmToolsLib::Terminate(); }},
    {"start XML presets", StartXml, "stop XML presets", [] { GxfXmlLib::Terminate(); }},
    {"start environment registry", GvEnvironmentRegistry::Initialize, "stop environment registry",
     GvEnvironmentRegistry::Terminate},
    {"start operator registry", GvOperatorEngine::CreateInstance, "stop operator registry",
     GvOperatorEngine::DestroyInstance},
    {"register built-in operators", GvOperatorBuiltIn::Register, nullptr, nullptr},
    {"make applied variable set", GvAppliedVariableSet::CreateInstance, "destroy applied variable set",
     GvAppliedVariableSet::DestroyInstance},
    {"register variable-set file kind", RegisterFileKind, nullptr, nullptr},
    {"add default environment", AddDefaultEnvironment, nullptr, nullptr},
    {"add operator prototypes", AddPrototypes, nullptr, nullptr},
    {"register operator data checker", RegisterChecker, nullptr, nullptr},
    {"register messages", GvException::RegisterMessages, nullptr, nullptr},
};
constexpr int32_t kStepCount = static_cast<int32_t>(sizeof(kSteps) / sizeof(kSteps[0]));

// Undoes the steps before done, last first.
void StopSteps(int32_t done) {
    for (int32_t i = done - 1; i >= 0; --i) {
        if (!kSteps[i].stop) continue;
        Trace(kSteps[i].stopName);
        kSteps[i].stop();
    }
}

bool StartEngine() {
    int32_t done = 0;
    try {
        for (; done < kStepCount; ++done) {
            Trace(kSteps[done].name);
            kSteps[done].start();
        }
    } catch (...) {
        StopSteps(done);
        throw;
    }
    return true;
}

void StopEngine() { StopSteps(kStepCount); }

}  // namespace

void GvLib::Initialize() {
    Trace("count start");
    Starts().Start(StartEngine);
}

void GvLib::Terminate() {
    Trace("count stop");
    Starts().Stop(StopEngine);
}

int32_t GvLib::GetStartCount() { return Starts().Count(); }

void GvLib::SetStepTrace(StepTrace trace) { stepTrace.store(trace, std::memory_order_relaxed); }
