#include "base/filehandler/FileHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/FileHandlerPrivate.h"
#include "base/filehandler/FileHandlerTesting.h"
#include "base/filehandler/ILogInterface.h"

namespace Orvanta {

using namespace fh;

FileHandler::FileHandler() : defaultContext(nullptr) {}

FileHandler::~FileHandler() = default;

FileHandler& FileHandler::GetInstance() {
    static FileHandler instance;
    return instance;
}

void FileHandler::setDefaultContext(void* ctx) { defaultContext = ctx; }

void FileHandler::applyDefaultContext(void*& ctx) {
    if (!ctx) ctx = defaultContext;
}

bool FileHandler::prepareFileDestination(QString&, QFileInfo&, QDir&, QString&, void*, const QString&) {
    return true;
}

bool FileHandler::prepareFolderDestination(QString&, QDir&, const QString&, QString&, void*) { return true; }

void FileHandler::beforeFolderChange(const QString&) {}

void FileHandler::afterFolderChange(const QString&) {}

QString FileHandler::mapListedName(const QString& name) { return name; }

void FileHandler::LogAssert(const QString& message, const QString& source) { logAssert(message, source); }

void FileHandler::LogDebug(const QString& message, const QString& source) { logDebug(message, source); }

void FileHandler::LogError(const QString& message, const QString& source) { logError(message, source); }

bool FileHandler::moveOnce(const QString& from, const QString& to, bool useMove, QString& error) {
    if (useMove) {
        QFileInfo target(to);
        return AppleFiles::move(from, target.absolutePath(), target.fileName(), error);
    }
    if (int fault = FileHandlerTesting::Fault("rename", from)) {
        error = QString::fromLocal8Bit(std::strerror(fault));
        return false;
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool FileHandler::replaceItem(const QString& from, const QString& to, bool useMove, QString& error) {
    // A file over a file: rename(2) swaps them in one step.
    if (!useMove && !IsRealFolder(from) && !IsRealFolder(to)) return moveOnce(from, to, false, error);
    QFileInfo old(to);
    QString base = old.fileName();
    base.remove(kHidden);
    if (base.size() >= 6) base = base.right(5);
    QString aside;
    {
        QMutexLocker hold(&removalNameLock);
        aside = Join(old.absolutePath(),
                     makeUniqueName(kHidden + kRemovalInfix + base, QDir(old.absolutePath())));
    }
    if (std::rename(QFile::encodeName(to).constData(), QFile::encodeName(aside).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!moveOnce(from, to, useMove, error)) {
        // Put the old item back where it was.
        std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(to).constData());
        return false;
    }
    remove(aside);
    return true;
}

}  // namespace Orvanta
