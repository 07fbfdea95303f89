#include "base/filehandler/WholeFileWriter.h"

#include <QFile>
#include <cerrno>

#include "base/platform/PUNIXSafeSave.h"

namespace Orvanta {

namespace {

using PUNIXSafeSave::Failure;

QString TextOf(const Failure& failure) { return QString::fromStdString(failure.Text()); }

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

WholeFileWriter::WholeFileWriter(const QString& target, Sync chosen) : path(target), sync(chosen) {}

WholeFileWriter::~WholeFileWriter() = default;

bool WholeFileWriter::fail(const Failure& failure) {
    error = TextOf(failure);
    replacement.reset();
    return false;
}

bool WholeFileWriter::open() {
    error.clear();
    if (path.isEmpty() || path.contains(QChar(0))) return fail(Failure(EINVAL, "open"));
    PUNIXSafeSave::Options options;
    options.sync = sync == Sync::kAlways ? PUNIXSafeSave::Sync::kAlways : PUNIXSafeSave::Sync::kReplaced;
    options.newFileMode = 0666;
    replacement = std::make_unique<PUNIXSafeSave::Replacement>();
    if (Failure failure = replacement->Start(Native(path), options)) return fail(failure);
    return true;
}

bool WholeFileWriter::write(const QByteArray& bytes) {
    if (!replacement) return fail(Failure(EBADF, "write"));
    if (Failure failure = replacement->Write(bytes.constData(), size_t(bytes.size()))) return fail(failure);
    return true;
}

void WholeFileWriter::syncAlways() {
    if (replacement) replacement->SyncAlways();
}

QString WholeFileWriter::stagedPath() const {
    return replacement ? QFile::decodeName(QByteArray::fromStdString(replacement->StagedPath())) : QString();
}

bool WholeFileWriter::commit() {
    if (!replacement) return fail(Failure(EBADF, "close"));
    const Failure failure = replacement->Commit();
    replacement.reset();
    return failure ? fail(failure) : true;
}

void WholeFileWriter::cancelWriting() { replacement.reset(); }

bool WholeFileWriter::WriteFile(const QString& path, const QByteArray& bytes, QString* error) {
    WholeFileWriter file(path);
    const bool written = file.open() && file.write(bytes) && file.commit();
    if (error) *error = file.errorString();
    return written;
}

bool WholeFileWriter::CreateNew(const QString& path, unsigned permissions, const QByteArray& bytes,
                                QString* error) {
    Failure failure = path.isEmpty() || path.contains(QChar(0)) ? Failure(EINVAL, "open") : Failure();
    if (!failure)
        failure = PUNIXSafeSave::CreateExclusive(Native(path), permissions, bytes.constData(),
                                                 size_t(bytes.size()));
    if (error) *error = TextOf(failure);
    return !failure;
}

}  // namespace Orvanta
