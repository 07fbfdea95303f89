#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

enum class MetadataType : int {
    XML = 0,
    JDF = 1,
    XMP = 2,
    Opaque = 3,
    Certification = 4,
    JSON = 5,
};

// Where a job's metadata datasets are kept.
class VANDREL_EXPORT BaseMetadataManager {
public:
    BaseMetadataManager() = default;
    virtual ~BaseMetadataManager();
    BaseMetadataManager(const BaseMetadataManager&) = delete;
    BaseMetadataManager& operator=(const BaseMetadataManager&) = delete;

    virtual void setDatasetFolder(const QString& folder) = 0;
    virtual QString getDatasetFolder() = 0;
    virtual QString getDatasetFilenameForOpen(const QString& name) = 0;
    virtual QString getDatasetFilenameForCreate(const QString& name, MetadataType type, const QString& second,
                                                const QString& third) = 0;

    static BaseMetadataManager* instance();
};

// Keeps no folder; every file name is empty.
class VANDREL_EXPORT SimpleMetadataManager : public BaseMetadataManager {
public:
    void setDatasetFolder(const QString& folder) override;
    QString getDatasetFolder() override;
    QString getDatasetFilenameForOpen(const QString& name) override;
    QString getDatasetFilenameForCreate(const QString& name, MetadataType type, const QString& second,
                                        const QString& third) override;
};

}  // namespace MXCore
