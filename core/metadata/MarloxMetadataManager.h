#pragma once

#include <QMutex>
#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/services/BaseMetadataManager.h"

// The datasets of all jobs in one folder, named by job id, a number of at
// least three digits and the extension of the dataset type.
class VANDREL_EXPORT MarloxMetadataManager : public MXCore::BaseMetadataManager {
public:
    void setDatasetFolder(const QString& folder) override;
    QString getDatasetFolder() override;
    // The path of a stored dataset name in the folder; empty, after a
    // report, for a name that is not a bare file name or for a path that
    // resolves outside the folder.
    QString getDatasetFilenameForOpen(const QString& name) override;
    // Creates the next free dataset file of the job, empty or as a copy of
    // the source, and answers its absolute path; empty on failure. Opaque
    // datasets take the source's suffix, else the given extension, else
    // "opaque".
    QString getDatasetFilenameForCreate(const QString& jobId, MXCore::MetadataType type,
                                        const QString& source, const QString& extension) override;

    // The first name of the job's next free number in the folder; empty
    // when the folder does not exist.
    static QString generateDatasetFileName(const QString& folder, const QString& jobId,
                                           MXCore::MetadataType type, bool absolute,
                                           const QString& opaqueExtension, int first = 0);
    // The extension, without a dot, of a dataset type.
    static QString datasetExtension(MXCore::MetadataType type, const QString& opaqueExtension);

private:
    QMutex mMutex;
    QString mDatasetsFolder;
};
