#include "core/metadata/MarloxMetadataManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/metadata/Metadata.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/platform/BoundedFileRead.h"

using MXCore::MetadataType;

namespace {

// A name the folder holds directly: no separator, not "." or "..", no NUL.
bool IsBareName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString Candidate(const QString& jobId, int number, const QString& suffix) {
    return jobId + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) + suffix;
}

// The source's bytes into a file that must not exist yet; a partial file is
// removed.
enum class Created { Ok, Taken, Failed };

Created CreateExclusive(const QString& path, const QString& source) {
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink() ? Created::Taken : Created::Failed;
    bool ok = true;
    if (!source.isEmpty()) {
        QFile input;
        ok = BoundedFileRead::Open(source, FileBounds::kDataset, input).isEmpty();
        char chunk[65536];
        while (ok) {
            const qint64 n = input.read(chunk, sizeof chunk);
            if (n < 0) ok = false;
            if (n <= 0) break;
            ok = target.write(chunk, n) == n;
        }
    }
    ok = target.flush() && ok;
    target.close();
    ok = ok && target.error() == QFileDevice::NoError;
    if (!ok) {
        target.remove();
        return Created::Failed;
    }
    return Created::Ok;
}

}  // namespace

void MarloxMetadataManager::setDatasetFolder(const QString& folder) { mDatasetsFolder = folder; }

QString MarloxMetadataManager::getDatasetFolder() { return mDatasetsFolder; }

QString MarloxMetadataManager::getDatasetFilenameForOpen(const QString& name) {
    QMutexLocker hold(&mMutex);
    const QString operation = QStringLiteral("getDatasetFilenameForOpen");
    if (name.isEmpty()) {
        _log_assert(QStringLiteral("Empty dataset file name"), operation);
        return QString();
    }
    const QDir folder(mDatasetsFolder);
    if (mDatasetsFolder.isEmpty() || !folder.exists()) {
        _log_assert(QStringLiteral("Datasets folder does not exist: ") + mDatasetsFolder, operation);
        return QString();
    }
    const QString path = folder.absoluteFilePath(name);
    if (!IsBareName(name) || !MXCore::isInsideDatasetsFolder(path, mDatasetsFolder)) {
        _log_assert(QStringLiteral("Dataset file name is not in the datasets folder: ") + name, operation);
        return QString();
    }
    return path;
}

QString MarloxMetadataManager::datasetExtension(MetadataType type, const QString& opaqueExtension) {
    switch (type) {
        case MetadataType::XML:
            return QStringLiteral("xml");
        case MetadataType::JDF:
            return QStringLiteral("jdf");
        case MetadataType::XMP:
            return QStringLiteral("xmp");
        case MetadataType::Opaque:
            return opaqueExtension.isEmpty() ? QStringLiteral("opaque") : opaqueExtension;
        case MetadataType::JSON:
            return QStringLiteral("json");
        case MetadataType::Certification:
            break;
    }
    return QStringLiteral("dat");
}

QString MarloxMetadataManager::generateDatasetFileName(const QString& folder, const QString& jobId,
                                                       MetadataType type, bool absolute,
                                                       const QString& opaqueExtension, int first) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return QString();
    const QString suffix = QLatin1Char('.') + datasetExtension(type, opaqueExtension);
    int number = first;
    // A link counts as taken even when it dangles.
    while (number >= 0 && (dir.exists(Candidate(jobId, number, suffix)) ||
                           QFileInfo(dir.filePath(Candidate(jobId, number, suffix))).isSymLink()))
        ++number;
    if (number < 0) return QString();
    const QString name = Candidate(jobId, number, suffix);
    return absolute ? dir.absoluteFilePath(name) : name;
}

QString MarloxMetadataManager::getDatasetFilenameForCreate(const QString& jobId, MetadataType type,
                                                           const QString& source, const QString& extension) {
    QMutexLocker hold(&mMutex);
    const QString operation = QStringLiteral("getDatasetFilenameForCreate");
    if (jobId.isEmpty()) {
        _log_assert(QStringLiteral("Metadata dataset cannot be created for empty jobId"), operation);
        return QString();
    }
    QString opaque = source.isEmpty() ? extension : QFileInfo(source).suffix();
    if (source.isEmpty() && opaque.startsWith(QLatin1Char('.'))) opaque.remove(0, 1);
    if (mDatasetsFolder.isEmpty() || !QDir(mDatasetsFolder).exists()) {
        _log_assert(QStringLiteral("Datasets folder does not exist: ") + mDatasetsFolder, operation);
        return QString();
    }
    // The job id and the extension become part of a file name in the folder.
    const QString probe = jobId + QStringLiteral("000.") + datasetExtension(type, opaque);
    if (!IsBareName(jobId) || !IsBareName(probe) || opaque.contains(QLatin1Char('/')) ||
        opaque.contains(QLatin1Char('\\'))) {
        _log_assert(QStringLiteral("Invalid dataset file name: ") + probe, operation);
        return QString();
    }
    // Another process may take a free name first: the file is created
    // exclusively, and a taken name moves on to the next number.
    int first = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString path = generateDatasetFileName(mDatasetsFolder, jobId, type, true, opaque, first);
        if (path.isEmpty()) return QString();
        switch (CreateExclusive(path, source)) {
            case Created::Ok:
                return path;
            case Created::Failed:
                return QString();
            case Created::Taken: {
                const QString rest = QFileInfo(path).fileName().mid(jobId.size());
                first = rest.left(rest.indexOf(QLatin1Char('.'))).toInt() + 1;
                break;
            }
        }
    }
    return QString();
}
