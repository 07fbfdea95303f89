#include "core/runtime/jobfiles/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/core/GException.h"
#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/runtime/services/BaseFileHandler.h"

namespace MXCore {

namespace {

bool RemoveThroughHandler(const QString& path) {
    BaseFileHandler* handler = BaseFileHandler::GetInstance();
    return handler != nullptr && handler->remove(path);
}

// The library's temporary folder: the private one the start-up made, else
// the system's. Empty when the base library cannot say.
QString LibraryTempFolder() {
    Orvanta::BasicFrameworkSafeInitializer guard;
    if (!guard.started) return QString();
    try {
        return GQt::PathToQString(GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder));
    } catch (const GException&) {
        return QString();
    }
}

QString MakeTempFolder(const QString& parent) {
    BaseFileHandler* handler = BaseFileHandler::GetInstance();
    if (handler == nullptr) return QString();
    const QString folder = parent.isEmpty() ? LibraryTempFolder() : parent;
    // Never the current folder, which nothing cleans.
    if (folder.isEmpty()) return QString();
    return handler->makeTempFolderFor(QStringLiteral("tmp"), folder);
}

}  // namespace

FileAutoCleaner::FileAutoCleaner(const QList<QString>& paths, ILogInterface* logger)
    : paths(paths), logger(logger) {}

FileAutoCleaner::FileAutoCleaner(const QString& path, ILogInterface* logger) : paths{path}, logger(logger) {}

FileAutoCleaner::~FileAutoCleaner() {
    for (const QString& path : paths) {
        if (path.isEmpty() || !QFile::exists(path)) continue;
        try {
            removeNow(path);
        } catch (...) {
            // Nothing leaves a destructor; the item stays where it is.
        }
    }
}

void FileAutoCleaner::add(const QList<QString>& more) { paths.append(more); }

void FileAutoCleaner::add(const QString& path) { paths.append(path); }

bool FileAutoCleaner::removeFile(const QString& path) {
    if (!removeNow(path)) return false;
    removeFromList(path);
    return true;
}

bool FileAutoCleaner::removeFromList(const QString& path) {
    qsizetype before = paths.size();
    paths.removeIf([&](const QString& listed) { return listed.compare(path, Qt::CaseInsensitive) == 0; });
    return paths.size() != before;
}

bool FileAutoCleaner::removeNow(const QString& path) {
    if (RemoveThroughHandler(path)) return true;
    if (logger != nullptr && !quiet) {
        QFileInfo item(path);
        LogMessage message;
        message.severity = Severity::Warning;
        message.operation = QStringLiteral("Failed to remove file or folder '%4' from folder '%3'");
        message.outfile = item.fileName();
        message.outfolder = item.absolutePath();
        logger->log(message, false);
    }
    return false;
}

TempFolder::TempFolder(const QString& parentFolder, ILogInterface* logger)
    : folderPath(MakeTempFolder(parentFolder)), cleaner(folderPath, logger) {}

TempFolder::~TempFolder() = default;

TempFile::TempFile(const QString& fileName, const QString& parentFolder, ILogInterface* logger)
    : folder(parentFolder, logger) {
    // Without a folder of its own the file would land in the current folder,
    // which nothing cleans: the path stays empty instead.
    if (!folder.GetFolderPath().isEmpty()) filePath = QDir(folder.GetFolderPath()).absoluteFilePath(fileName);
}

TempFile::~TempFile() = default;

}  // namespace MXCore
