#include "core/runtime/services/BaseFlowStaticManager.h"

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseFlowStaticManager::~BaseFlowStaticManager() = default;

BaseFlowStaticManager* BaseFlowStaticManager::instance() {
    return ServiceInstance<BaseFlowStaticManager, &BaseInstancesFactory::createFlowStaticManager>();
}

FlowObject* SimpleFlowStaticManager::getDefaultFlowObject(const QString&) { return nullptr; }

FlowObject* SimpleFlowStaticManager::getDefaultFlowObject(const QString&, const QString&) { return nullptr; }

}  // namespace MXCore
