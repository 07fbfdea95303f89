#include "core/runtime/services/BaseFlowGetter.h"

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseFlowGetter::~BaseFlowGetter() = default;

BaseFlowGetter* BaseFlowGetter::instance() {
    return ServiceInstance<BaseFlowGetter, &BaseInstancesFactory::createFlowGetter>();
}

Flow* SimpleFlowGetter::getFlowByName(const QString&, const QString&) { return nullptr; }

QString SimpleFlowGetter::getFlowState(const QString&) { return {}; }

void SimpleFlowGetter::init(void*) {}

}  // namespace MXCore
