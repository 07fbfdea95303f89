/*
 * Puts the test host's factory in place during static initialisation and gives tests access to the
 * services the library then uses. Each accessor casts the library's current instance to the host's
 * own type; if that fails, it records a test failure and returns something harmless, so the test
 * continues instead of dereferencing null.
 */
#include "TestHostServices.h"

#include <gtest/gtest.h>

namespace testhost {

namespace {

// Installed before main, as a host installs its factory before it uses the
// library.
[[maybe_unused]] const bool kInstalled = [] {
    MXCore::BaseInstancesFactory::mInstance = new HostFactory;
    return true;
}();

}  // namespace

// Taking empties the logger's store, so a second call returns only messages logged in between.
std::vector<MXCore::LogMessage> TakeHostMessages() {
    auto* manager = dynamic_cast<RecordingLogManager*>(MXCore::BaseLogManager::instance());
    if (!manager) {
        ADD_FAILURE() << "the host's log manager is not installed";
        return {};
    }
    return manager->logger.take();
}

// Only the pointer is stored, so the object must outlive its use or be replaced by null first.
void SetHostFlowDefaults(MXCore::BaseFlowStaticManager* defaults) {
    auto* host = dynamic_cast<DelegatingFlowDefaults*>(MXCore::BaseFlowStaticManager::instance());
    if (!host) {
        ADD_FAILURE() << "the host's flow static manager is not installed";
        return;
    }
    host->target = defaults;
}

// The fallback gives the reference something to refer to; a function set on it never reaches the
// library.
DelegatingProblemProcesses& HostProblemProcesses() {
    static DelegatingProblemProcesses none;
    auto* host = dynamic_cast<DelegatingProblemProcesses*>(MXCore::BaseProblemProcessManager::instance());
    if (!host) ADD_FAILURE() << "the host's problem-process manager is not installed";
    return host ? *host : none;
}

// Setting target also makes the evaluator report itself available.
DelegatingScriptEvaluator& HostScriptEvaluator() {
    static DelegatingScriptEvaluator none;
    auto* host = dynamic_cast<DelegatingScriptEvaluator*>(MXCore::BaseScriptExpressionEvaluator::instance());
    if (!host) ADD_FAILURE() << "the host's script-expression evaluator is not installed";
    return host ? *host : none;
}

DelegatingVariableEvaluator& HostVariableEvaluator() {
    static DelegatingVariableEvaluator none;
    auto* host = dynamic_cast<DelegatingVariableEvaluator*>(MXCore::BaseVariableEvaluator::instance());
    if (!host) ADD_FAILURE() << "the host's variable evaluator is not installed";
    return host ? *host : none;
}

// The hook runs after the lock is released, so it may itself call take().
RecordingFamilies& HostFamilies() {
    static RecordingFamilies none;
    auto* families = dynamic_cast<RecordingFamilies*>(MXCore::BaseJobFamiliesHandler::instance());
    if (!families) ADD_FAILURE() << "the host's job-families handler is not installed";
    return families ? *families : none;
}

}  // namespace testhost
