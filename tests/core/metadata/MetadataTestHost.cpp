/*
 * Gives the test process the library's metadata manager and lets tests read back what was logged.
 * A factory placed in the global instance pointer during static initialization creates the
 * manager, and HostManager fetches it as its concrete type. Messages gather in a recording logger
 * until a take empties it. Each DatasetsFolder points the one shared manager at its own directory
 * and clears the setting when it goes.
 */
#include "MetadataTestHost.h"

#include <gtest/gtest.h>

#include "core/metadata/MarloxMetadataManager.h"

namespace metadatatest {

namespace {

class MetadataHostFactory : public testhost::HostFactory {
public:
    MXCore::BaseMetadataManager* createMetadataManager() override { return new MarloxMetadataManager; }
};

// Installed before main, as a host installs its factory.
[[maybe_unused]] const bool kInstalled = [] {
    MXCore::BaseInstancesFactory::mInstance = new MetadataHostFactory;
    return true;
}();

}  // namespace

MarloxMetadataManager& HostManager() {
    return *dynamic_cast<MarloxMetadataManager*>(MXCore::BaseMetadataManager::instance());
}

std::vector<MXCore::LogMessage> TakeMessages() {
    auto* manager = dynamic_cast<testhost::RecordingLogManager*>(MXCore::BaseLogManager::instance());
    if (!manager) {
        ADD_FAILURE() << "the host's log manager is not installed";
        return {};
    }
    return manager->logger.take();
}

QStringList TakeTexts() {
    QStringList texts;
    for (const MXCore::LogMessage& message : TakeMessages())
        texts << (message.arguments.isEmpty()
                      ? message.operation
                      : message.operation + "|" + QStringList(message.arguments).join("|"));
    return texts;
}

DatasetsFolder::DatasetsFolder() {
    HostManager().setDatasetFolder(dir.path());
    // Messages left by earlier tests are dropped, so exact comparisons start from an empty
    // recorder.
    TakeMessages();
}

DatasetsFolder::~DatasetsFolder() { HostManager().setDatasetFolder(QString()); }

}  // namespace metadatatest
