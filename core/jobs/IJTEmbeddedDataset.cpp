#include <QDir>
#include <QFileInfo>

#include "core/jobs/IJT.h"
#include "core/metadata/EmbeddedXMPMetadata.h"
#include "core/metadata/KP2Metadata.h"

namespace MXCore {

Metadata* IJT::getEmbeddedDataset(bool writable, bool certification) const {
    QString path = getActualFileName();
    const QFileInfo info(path);
    if (info.isDir()) {
        // Sorted, so that the same folder gives the same file on every file
        // system.
        const QStringList names = QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : names) {
            if (name.endsWith(QLatin1String(".indd")) || name.endsWith(QLatin1String(".idml"))) {
                path = QDir(info.absoluteFilePath()).absoluteFilePath(name);
                break;
            }
        }
    }
    if (certification) return new KP2Metadata(path, writable);
    return new EmbeddedXMPMetadata(path, writable);
}

}  // namespace MXCore
