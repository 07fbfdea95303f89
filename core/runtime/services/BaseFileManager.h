#pragma once

#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// The host's register of job files.
class VANDREL_EXPORT BaseFileManager {
public:
    BaseFileManager() = default;
    virtual ~BaseFileManager();
    BaseFileManager(const BaseFileManager&) = delete;
    BaseFileManager& operator=(const BaseFileManager&) = delete;

    virtual QList<QString> getNonIgnoredItems(const QString& folder) = 0;
    virtual QList<QString> getExistingRegisteredJobs(const QString& first, const QString& second) = 0;

    static BaseFileManager* instance();
};

// Knows no files.
class VANDREL_EXPORT SimpleFileManager : public BaseFileManager {
public:
    QList<QString> getNonIgnoredItems(const QString& folder) override;
    QList<QString> getExistingRegisteredJobs(const QString& first, const QString& second) override;
};

}  // namespace MXCore
