#include "core/runtime/services/BaseProblemProcessManager.h"

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseProblemProcessManager::~BaseProblemProcessManager() = default;

BaseProblemProcessManager* BaseProblemProcessManager::instance() {
    return ServiceInstance<BaseProblemProcessManager, &BaseInstancesFactory::createProblemProcessManager>();
}

bool SimpleProblemProcessManager::hasProblemProcess(const QString&, const QString&) { return false; }

}  // namespace MXCore
