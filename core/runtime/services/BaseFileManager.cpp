#include "core/runtime/services/BaseFileManager.h"

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseFileManager::~BaseFileManager() = default;

BaseFileManager* BaseFileManager::instance() {
    return ServiceInstance<BaseFileManager, &BaseInstancesFactory::createFileManager>();
}

QList<QString> SimpleFileManager::getNonIgnoredItems(const QString&) { return {}; }

QList<QString> SimpleFileManager::getExistingRegisteredJobs(const QString&, const QString&) { return {}; }

}  // namespace MXCore
