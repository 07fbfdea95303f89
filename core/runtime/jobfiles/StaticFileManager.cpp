#include "core/runtime/jobfiles/StaticFileManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/runtime/jobfiles/JobNameTemplates.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/services/BaseFileHandler.h"

namespace MXCore {

namespace {

constexpr int kPrefixLength = kJobCodeLength + 2;

QString Tidy(const QString& path) {
    // Before any host handler exists the framework's own rules apply.
    if (BaseFileHandler* handler = BaseFileHandler::GetInstance())
        return handler->cleanPath(path, false, true, true);
    return Orvanta::FileHandler::GetInstance().cleanPath(path, false, true, true);
}

void MakeOwnerWritable(const QFileInfo& entry) {
    const QFile::Permissions owner = QFile::ReadUser | QFile::WriteUser;
    if (entry.isSymLink()) return;
    const QFile::Permissions now = QFile::permissions(entry.absoluteFilePath());
    if ((now & owner) != owner) QFile::setPermissions(entry.absoluteFilePath(), now | owner);
}

}  // namespace

qsizetype StaticFileManager::prefixLength(QStringView name) {
    if (name.size() < kPrefixLength + 1) return 0;
    const QStringView code = name.mid(1, kJobCodeLength);
    if (name[0] == QLatin1Char('_') && name[kPrefixLength - 1] == QLatin1Char('_') &&
        JobCodeExpression().match(code).hasMatch())
        return kPrefixLength;
    return 0;
}

QString StaticFileManager::getPrefix(const QString& name) {
    return prefixLength(name) ? name.mid(1, kJobCodeLength) : QString();
}

QString StaticFileManager::generateFileName(const QString& name, const QString& code, bool strip,
                                            bool quiet) {
    QString base = name;
    if (strip) {
        if (!getPrefix(name).isEmpty())
            base = name.mid(kPrefixLength);
        else if (!quiet)
            _log_assert("Can't strip prefix: " + name, QStringLiteral("generateFileName"));
    }
    return JobPrefixTemplate.arg(code) + base;
}

QString StaticFileManager::fileNameWithoutPrefix(const QString& name) {
    return getPrefix(name).isEmpty() ? name : name.mid(kPrefixLength);
}

QString StaticFileManager::filePathWithoutPrefix(const QString& path, bool quiet) {
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    const QString last = info.fileName();
    if (!getPrefix(last).isEmpty())
        return QFileInfo(info.absoluteDir(), last.mid(kPrefixLength)).absoluteFilePath();
    if (!quiet) _log_assert("Can't strip prefix: " + path, QStringLiteral("filePathWithoutPrefix"));
    return info.absoluteFilePath();
}

QString StaticFileManager::fixupUnallowedSymbols(QString name, bool keepDots, bool keepBars) {
    for (QChar c :
         {QChar('\\'), QChar('/'), QChar(':'), QChar('*'), QChar('?'), QChar('"'), QChar('<'), QChar('>')})
        name.replace(c, QLatin1Char('_'));
    if (!keepDots) name.replace(QLatin1Char('.'), QLatin1Char('_'));
    if (!keepBars) name.replace(QLatin1Char('|'), QLatin1Char('_'));
    return name;
}

QString StaticFileManager::checkPath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

QString StaticFileManager::absoluteFilePath(const QString& path) { return Tidy(path); }

QString StaticFileManager::cleanPath(const QString& path) { return QFileInfo(Tidy(path)).absoluteFilePath(); }

QString StaticFileManager::makePath(const QString& folder, const QString& name) {
    return Tidy(folder) + QLatin1Char('/') + name;
}

QString StaticFileManager::fileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString StaticFileManager::absolutePath(const QString& path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

QString StaticFileManager::getPathElement(const QString& path, int start) {
    static const QRegularExpression element(QStringLiteral("[^/]+"));
    const QRegularExpressionMatch match = element.match(path.mid(start));
    return match.hasMatch() ? match.captured(0) : QString();
}

QString StaticFileManager::getFileDirOrDriveName(const QString& path) {
    const QFileInfo info(path);
    if (!info.fileName().isEmpty()) return info.fileName();
    const QString folder = QDir(path).dirName();
    if (!folder.isEmpty()) return folder;
    // A root: a drive has no name of its own to show.
    return {};
}

bool StaticFileManager::isRoot(const QString& path) {
    const QString p = QDir::fromNativeSeparators(path);
    if (p.size() == 1) return p[0] == QLatin1Char('/');
    if (p.size() == 3) return p[1] == QLatin1Char(':') && p[0].isLetter();
    return false;
}

bool StaticFileManager::isFirstInSecond(const QString& path, const QString& folder) {
    if (!path.startsWith(folder, Qt::CaseSensitive)) return false;
    return path.size() == folder.size() || path[folder.size()] == QLatin1Char('/');
}

bool StaticFileManager::cleanupDir(const QString& folder, bool removeSelf) {
    if (folder.isEmpty()) return false;
    const QFileInfo self(folder);
    if (!self.exists() || !self.isDir() || self.isSymLink()) return false;
    const QDir dir(folder);
    bool ok = true;
    QDirIterator entries(folder,
                         QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry(dir, entries.fileName());
        MakeOwnerWritable(entry);
        if (entry.isDir() && !entry.isSymLink())
            ok = cleanupDir(entry.absoluteFilePath(), true) && ok;
        else
            ok = QFile::remove(entry.absoluteFilePath()) && ok;
    }
    if (!ok || !removeSelf) return ok;
    MakeOwnerWritable(self);
    QDir parent = self.absoluteDir();
    return parent.rmdir(self.fileName());
}

}  // namespace MXCore
