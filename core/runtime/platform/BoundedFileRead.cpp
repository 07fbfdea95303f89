#include "core/runtime/platform/BoundedFileRead.h"

#include <QFile>
#include <new>

#include "base/platform/PBoundedFile.h"

QString BoundedFileRead::Read(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    bytes.clear();
    try {
        const QByteArray native = QFile::encodeName(path);
        const PBoundedFile::Status status = PBoundedFile::ReadFileInto(
            std::string_view(native.constData(), size_t(native.size())), maxBytes, bytes);
        if (status == PBoundedFile::Status::kOk) return {};
        bytes.clear();
        if (status == PBoundedFile::Status::kTooLarge)
            return QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return QString::fromLatin1(PBoundedFile::Describe(status));
    } catch (const std::bad_alloc&) {
        bytes = QByteArray();
        return QString::fromLatin1(PBoundedFile::Describe(PBoundedFile::Status::kOutOfMemory));
    }
}
