#include "core/runtime/platform/BoundedFileRead.h"

#include <QFile>
#include <new>

QString BoundedFileRead::Read(const QString& path, qint64 maxBytes, QByteArray& bytes,
                              PBoundedFile::Status* status) {
    bytes.clear();
    PBoundedFile::Status answer = PBoundedFile::Status::kOutOfMemory;
    try {
        const QByteArray native = QFile::encodeName(path);
        answer = PBoundedFile::ReadFileInto(std::string_view(native.constData(), size_t(native.size())),
                                            maxBytes, bytes);
    } catch (const std::bad_alloc&) {
        answer = PBoundedFile::Status::kOutOfMemory;
    }
    if (status) *status = answer;
    if (answer == PBoundedFile::Status::kOk) return {};
    bytes = QByteArray();
    if (answer == PBoundedFile::Status::kTooLarge)
        return QStringLiteral("larger than %1 bytes").arg(maxBytes);
    return QString::fromLatin1(PBoundedFile::Describe(answer));
}
