#include "core/runtime/services/BaseJobFamiliesHandler.h"

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseJobFamiliesHandler::~BaseJobFamiliesHandler() = default;

BaseJobFamiliesHandler* BaseJobFamiliesHandler::instance() {
    return ServiceInstance<BaseJobFamiliesHandler, &BaseInstancesFactory::createJobFamiliesHandler>();
}

void SimpleJobFamiliesHandler::updateJobFamily(const QString&, const QString&) {}

}  // namespace MXCore
