#include "base/filehandler/WholeFileWriter.h"

#include <QFile>
#include <QtGlobal>
#include <cerrno>

#include "base/platform/PUNIXSafeSave.h"

namespace Orvanta {

namespace {

QString SystemText(int errorNumber) { return qt_error_string(errorNumber); }

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

WholeFileWriter::WholeFileWriter(const QString& target, Sync chosen) : path(target), sync(chosen) {}

WholeFileWriter::~WholeFileWriter() = default;

bool WholeFileWriter::fail(int errorNumber) {
    error = SystemText(errorNumber);
    replacement.reset();
    return false;
}

bool WholeFileWriter::open() {
    error.clear();
    if (path.isEmpty() || path.contains(QChar(0))) return fail(EINVAL);
    PUNIXSafeSave::Options options;
    options.sync = sync == Sync::kAlways ? PUNIXSafeSave::Sync::kAlways : PUNIXSafeSave::Sync::kReplaced;
    options.newFileMode = 0666;
    replacement = std::make_unique<PUNIXSafeSave::Replacement>();
    if (int failure = replacement->Start(Native(path), options)) return fail(failure);
    return true;
}

bool WholeFileWriter::write(const QByteArray& bytes) {
    if (!replacement) return fail(EBADF);
    if (int failure = replacement->Write(bytes.constData(), size_t(bytes.size()))) return fail(failure);
    return true;
}

void WholeFileWriter::syncAlways() {
    if (replacement) replacement->SyncAlways();
}

QString WholeFileWriter::stagedPath() const {
    return replacement ? QFile::decodeName(QByteArray::fromStdString(replacement->StagedPath())) : QString();
}

bool WholeFileWriter::commit() {
    if (!replacement) return fail(EBADF);
    const int failure = replacement->Commit();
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
    int failure = path.isEmpty() || path.contains(QChar(0)) ? EINVAL : 0;
    if (!failure)
        failure = PUNIXSafeSave::CreateExclusive(Native(path), permissions, bytes.constData(),
                                                 size_t(bytes.size()));
    if (error) *error = failure ? SystemText(failure) : QString();
    return failure == 0;
}

}  // namespace Orvanta
