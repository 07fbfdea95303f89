#pragma once

#include <time.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "../../support/EnvScope.h"
#include "../runtime/services/TestHostServices.h"
#include "core/metadata/MarloxMetadataManager.h"
#include "core/runtime/logging/LogMessage.h"

namespace metadatatest {

// The host's metadata manager: the library's, over a folder a test sets.
MarloxMetadataManager& HostManager();

// The messages of the host's default logger since the last call.
std::vector<MXCore::LogMessage> TakeMessages();

// The texts of the taken messages, each with its arguments joined by "|".
QStringList TakeTexts();

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The local zone for the test's time: two hours ahead of UTC.
class ZoneScope {
public:
    ZoneScope() : zone("TZ", "XYZ-2") { ::tzset(); }
    ~ZoneScope() { ::tzset(); }

private:
    testsupport::EnvScope zone;
};

// A datasets folder, set as the host manager's for the test's time.
class DatasetsFolder {
public:
    DatasetsFolder();
    ~DatasetsFolder();
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const {
        WriteFile(path(name), bytes);
        return path(name);
    }
    QTemporaryDir dir;
};

}  // namespace metadatatest
