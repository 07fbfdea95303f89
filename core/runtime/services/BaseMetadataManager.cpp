#include "core/runtime/services/BaseMetadataManager.h"

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseMetadataManager::~BaseMetadataManager() = default;

BaseMetadataManager* BaseMetadataManager::instance() {
    return ServiceInstance<BaseMetadataManager, &BaseInstancesFactory::createMetadataManager>();
}

void SimpleMetadataManager::setDatasetFolder(const QString&) {}

QString SimpleMetadataManager::getDatasetFolder() { return {}; }

QString SimpleMetadataManager::getDatasetFilenameForOpen(const QString&) { return {}; }

QString SimpleMetadataManager::getDatasetFilenameForCreate(const QString&, MetadataType, const QString&,
                                                           const QString&) {
    return {};
}

}  // namespace MXCore
