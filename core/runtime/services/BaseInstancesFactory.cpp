#include "core/runtime/services/BaseInstancesFactory.h"

#include <QtGlobal>
#include <mutex>

#include "core/runtime/services/BaseFileManager.h"
#include "core/runtime/services/BaseFlowGetter.h"
#include "core/runtime/services/BaseFlowStaticManager.h"
#include "core/runtime/services/BaseJobFamiliesHandler.h"
#include "core/runtime/services/BaseLogManager.h"
#include "core/runtime/services/BaseMetadataManager.h"
#include "core/runtime/services/BaseProblemProcessManager.h"
#include "core/runtime/services/BaseScriptEvaluator.h"
#include "core/runtime/services/BaseScriptExpressionEvaluator.h"
#include "core/runtime/services/BaseVariableEvaluator.h"
#include "core/runtime/services/ServiceAccessor.h"
#include "core/runtime/services/SimpleFileHandler.h"

namespace MXCore {

constinit GStaticSlot<BaseInstancesFactory> BaseInstancesFactory::mInstance;

BaseInstancesFactory::~BaseInstancesFactory() = default;

BaseInstancesFactory* BaseInstancesFactory::instance() { return mInstance.load(); }

BaseInstancesFactory& FactoryForFirstUse() {
    if (BaseInstancesFactory* factory = BaseInstancesFactory::instance()) return *factory;
    // Two first uses on two threads must not both install one.
    static std::mutex fallback;
    std::lock_guard<std::mutex> hold(fallback);
    BaseInstancesFactory* expected = nullptr;
    auto* made = new SimpleInstancesFactory;
    if (BaseInstancesFactory::mInstance.compare_exchange_strong(expected, made)) {
        // Not through the core's logging: the log manager may be the very
        // service being made.
        qWarning(
            "vandrel: a service was used before any service factory was installed; "
            "the default services are used");
        return *made;
    }
    delete made;
    return *expected;
}

void SimpleInstancesFactory::initialize() { delete mInstance.exchange(new SimpleInstancesFactory); }

BaseFileManager* SimpleInstancesFactory::createFileManager() { return new SimpleFileManager; }

BaseFileHandler* SimpleInstancesFactory::createFileHandler() { return new SimpleFileHandler; }

BaseMetadataManager* SimpleInstancesFactory::createMetadataManager() { return new SimpleMetadataManager; }

BaseFlowStaticManager* SimpleInstancesFactory::createFlowStaticManager() {
    return new SimpleFlowStaticManager;
}

BaseScriptExpressionEvaluator* SimpleInstancesFactory::createScriptExpressionEvaluator() {
    return new SimpleScriptExpressionEvaluator;
}

BaseVariableEvaluator* SimpleInstancesFactory::createVariableEvaluator() {
    return new SimpleVariableEvaluator;
}

BaseProblemProcessManager* SimpleInstancesFactory::createProblemProcessManager() {
    return new SimpleProblemProcessManager;
}

BaseLogManager* SimpleInstancesFactory::createLogManager() { return new SimpleLogManager; }

BaseJobFamiliesHandler* SimpleInstancesFactory::createJobFamiliesHandler() {
    return new SimpleJobFamiliesHandler;
}

BaseFlowGetter* SimpleInstancesFactory::createFlowGetter() { return new SimpleFlowGetter; }

BaseScriptEvaluator* SimpleInstancesFactory::createScriptEvaluator() { return new SimpleScriptEvaluator; }

}  // namespace MXCore
