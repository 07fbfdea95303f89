#include "core/runtime/platform/BoundedFileRead.h"

#include <QFile>
#include <new>

namespace {

// A resource is compiled into the program, never outside bytes; it is held
// to the same bound all the same.
PBoundedFile::Status ReadResource(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    QFile resource(path);
    if (!resource.open(QIODevice::ReadOnly)) return PBoundedFile::Status::kMissing;
    if (resource.size() > maxBytes) return PBoundedFile::Status::kTooLarge;
    bytes = resource.readAll();
    return PBoundedFile::Status::kOk;
}

// The reason a refused read gives.
QString Reason(PBoundedFile::Status status, qint64 maxBytes) {
    if (status == PBoundedFile::Status::kTooLarge)
        return QStringLiteral("larger than %1 bytes").arg(maxBytes);
    return QString::fromLatin1(PBoundedFile::Describe(status));
}

}  // namespace

QString BoundedFileRead::Open(const QString& path, qint64 maxBytes, QFile& file) {
    file.close();
    const QByteArray native = QFile::encodeName(path);
    PBoundedFile bounded;
    const PBoundedFile::Status status =
        bounded.Open(std::string_view(native.constData(), size_t(native.size())), maxBytes);
    if (status != PBoundedFile::Status::kOk) return Reason(status, maxBytes);
    if (!file.open(bounded.GetDescriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QString::fromLatin1(PBoundedFile::Describe(PBoundedFile::Status::kUnreadable));
    bounded.Release();
    return {};
}

QString BoundedFileRead::Read(const QString& path, qint64 maxBytes, QByteArray& bytes,
                              PBoundedFile::Status* status) {
    bytes.clear();
    PBoundedFile::Status answer = PBoundedFile::Status::kOutOfMemory;
    try {
        if (path.startsWith(u':')) {
            answer = ReadResource(path, maxBytes, bytes);
        } else {
            const QByteArray native = QFile::encodeName(path);
            answer = PBoundedFile::ReadFileInto(std::string_view(native.constData(), size_t(native.size())),
                                                maxBytes, bytes);
        }
    } catch (const std::bad_alloc&) {
        answer = PBoundedFile::Status::kOutOfMemory;
    }
    if (status) *status = answer;
    if (answer == PBoundedFile::Status::kOk) return {};
    bytes = QByteArray();
    return Reason(answer, maxBytes);
}
