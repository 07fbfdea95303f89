#include "base/filehandler/AppleFiles.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <cerrno>
#include <cstring>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "base/filehandler/FileHandlerTesting.h"
#include "base/filehandler/FileNameText.h"
#include "base/filehandler/GQt.h"
#include "base/filehandler/ManageableThread.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "base/platform/PItemStatus.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PMacForkImp.h"

namespace {

const char* const kInitFailed = "internal initialization error";
const char* const kUnknownError = "unknown error";
const char* const kUnknownSystemError = "unknown system error";
const char* const kResourceFork = "user.com.apple.ResourceFork";

bool ExistsNoFollow(const QByteArray& native) { return PItemStatus::Of(native.constData(), false).Exists(); }

// The fault seam of the tests: a full disk half-way through the bytes.
void InjectedWriteFault(const char* point, const QString& destination) {
    int error = Orvanta::FileHandlerTesting::Fault(point, destination);
    if (!error) return;
    QByteArray native = QFile::encodeName(destination);
    const PItemStatus item = PItemStatus::Of(native.constData(), false);
    if (item.kind == PItemStatus::kFile) {
        try {
            GFileOutStream out(GPathName(native.constData()), GFileOutStream::kAppend);
            out.Truncate(item.size / 2);
        } catch (const GException&) {
            // the error below is what counts
        }
    }
    PMacFileSystemImp::ThrowSystemError(error);
}

QString Join(const QString& folder, const QString& name) {
    return folder.endsWith(QChar('/')) ? folder + name : folder + QChar('/') + name;
}

// A move between volumes: a copy that leaves nothing behind when it fails,
// then the source goes. A file whose source cannot be deleted is taken back;
// a folder that was deleted only in part keeps its copy, so nothing is lost.
bool MoveByCopy(const GPathName& from, const GPathName& to, const QString& target, bool isFile,
                QString& error) {
    PMacFileSystemImp::CopyItemWithDates(from, to);
    try {
        InjectedWriteFault("move-data", target);
    } catch (...) {
        if (isFile) {
            PMacFileSystemImp::DeleteFile(to);
        } else {
            GFileSystem::DeleteFolder(to);
        }
        throw;
    }
    bool gone = isFile ? PMacFileSystemImp::DeleteFile(from) || !GFileSystem::FileExists(from)
                       : GFileSystem::DeleteFolder(from) || !GFileSystem::FolderExists(from);
    if (!gone) {
        if (isFile) PMacFileSystemImp::DeleteFile(to);
        error = kUnknownSystemError;
        return false;
    }
    return true;
}

}  // namespace

bool AppleFiles::copyFile(const QString& source, const QString& folder, const QString& name, QString& error) {
    QString cleanName = ReplaceFileNameControls(name);
    Orvanta::BasicFrameworkSafeInitializer guard;
    if (!guard.started) {
        error = kInitFailed;
        return false;
    }
    ManageableThread::TerminationGuard noTermination;
    try {
        QString target = Join(folder, cleanName);
        GPathName from = GQt::ToGPathName(source, true);
        GPathName to = GQt::ToGPathName(target, true);
        bool alias = GFileSystem::IsAlias(from);
        if (alias || GFileSystem::FileExists(from)) {
            GFileSystem::Copy(from, to, true, false);
            InjectedWriteFault("copy-data", target);
            if (alias) {
                // A link whose target is gone has no dates to give.
                try {
                    GFileSystem::CopyDates(from, to);
                } catch (const GException&) {
                }
                GFileSystem::CopyPermissionsNoResolve(from, to);
            } else {
                GFileSystem::CopyDates(from, to);
                GFileSystem::CopyPermissions(from, to);
            }
        } else {
            // Nothing at the source: no empty folder may stand in for it.
            if (!GFileSystem::FolderExists(from)) throw GSimpleException(GExceptionCode::kFileNotFound);
            GFileSystem::CreateFolder(to);
            GFileSystem::CleanFolder(to, -1, 10);
            GFileSystem::CopyFolderContents(from, to, true);
            InjectedWriteFault("copy-data", target);
            GFileSystem::CopyDatesRecursive(from, to);
            GFileSystem::CopyPermissionsRecursive(from, to);
        }
        return true;
    } catch (const GException& e) {
        error = GQt::ToQStringFromGString(e.GetFullMessageText());
    } catch (...) {
        error = kUnknownError + GQt::CurrentExceptionCause();
    }
    return false;
}

bool AppleFiles::move(const QString& source, const QString& folder, const QString& name, QString& error) {
    QString cleanName = ReplaceFileNameControls(name);
    Orvanta::BasicFrameworkSafeInitializer guard;
    if (!guard.started) {
        error = kInitFailed;
        return false;
    }
    ManageableThread::TerminationGuard noTermination;
    if (int fault = Orvanta::FileHandlerTesting::Fault("move", source)) {
        error = QString::fromLocal8Bit(std::strerror(fault));
        return false;
    }
    try {
        QString target = Join(folder, cleanName);
        GPathName from = GQt::ToGPathName(source, true);
        GPathName to = GQt::ToGPathName(target, true);
        GPathName into = GQt::ToGPathName(folder, true);
        bool isFile = GFileSystem::FileExists(from);
        bool moved = isFile ? PMacFileSystemImp::MoveItemChecked(from, to) == PMacFileSystemImp::kNoErr
                            : PMacFileSystemImp::MoveItem(from, to);
        if (moved) return true;
        // The system renames only within a volume; another one gets a copy.
        if (!ExistsNoFollow(QFile::encodeName(target)) && GFileSystem::FolderExists(into) &&
            !GFileSystem::IsSameVolume(from.GetParent(), into)) {
            return MoveByCopy(from, to, target, isFile, error);
        }
        error = kUnknownSystemError;
    } catch (const GException& e) {
        error = GQt::ToQStringFromGString(e.GetFullMessageText());
    } catch (...) {
        error = kUnknownError + GQt::CurrentExceptionCause();
    }
    return false;
}

namespace {

bool IsExecutableFile(const QString& path) {
    QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString FindOnPath(const QString& program) {
    if (program.isEmpty()) return QString();
    if (program.contains(QChar('/')))
        return IsExecutableFile(program) ? QFileInfo(program).absoluteFilePath() : QString();
    return QStandardPaths::findExecutable(program);
}

QStringList DesktopFolders() {
    QStringList folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + "/.local/share";
    folders << dataHome + "/applications";
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = "/usr/local/share:/usr/share";
    for (const QString& dir : dataDirs.split(QChar(':'), Qt::SkipEmptyParts))
        folders << dir + "/applications";
    return folders;
}

// The program of a desktop entry's Exec line: its first word, unquoted, with
// field codes left out; only a program that exists counts.
QString ProgramOfEntry(const QString& entryPath, const QString& wantedName) {
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    QTextStream in(&file);
    bool inEntry = false;
    QString exec;
    QString name;
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.startsWith(QChar('['))) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        if (line.startsWith(QStringLiteral("Exec="))) exec = line.mid(5).trimmed();
        if (line.startsWith(QStringLiteral("Name="))) name = line.mid(5).trimmed();
    }
    if (!wantedName.isEmpty() && name != wantedName) return QString();
    QString program;
    if (exec.startsWith(QChar('"'))) {
        qsizetype end = exec.indexOf(QChar('"'), 1);
        program = end > 0 ? exec.mid(1, end - 1) : QString();
    } else {
        program = exec.section(QChar(' '), 0, 0);
    }
    return FindOnPath(program);
}

}  // namespace

QString AppleFiles::findApplication(const QString& name, const QString& bundleId) {
    if (!name.isEmpty()) {
        QString onPath = FindOnPath(name);
        if (!onPath.isEmpty()) return onPath;
    }
    const QStringList folders = DesktopFolders();
    if (!bundleId.isEmpty() && !bundleId.contains(QChar('/'))) {
        for (const QString& folder : folders) {
            QString found = ProgramOfEntry(folder + "/" + bundleId + ".desktop", QString());
            if (!found.isEmpty()) return found;
        }
    }
    if (!name.isEmpty()) {
        for (const QString& folder : folders) {
            const QStringList entries = QDir(folder).entryList({"*.desktop"}, QDir::Files, QDir::Name);
            for (const QString& entry : entries) {
                QString found = ProgramOfEntry(folder + "/" + entry, name);
                if (!found.isEmpty()) return found;
            }
        }
    }
    return QString();
}

bool AppleFiles::isPackage(const QString& path) {
    try {
        return PMacFileSystemImp::IsPackage(GQt::ToGPathName(path, true));
    } catch (...) {
        return false;
    }
}

qint64 AppleFiles::getSizeWithResourceFork(const QString& path) {
    QFileInfo info(path);
    if (!info.isFile()) return 0;
    int64_t fork = PMacForkImp::AttributeSize(QFile::encodeName(path).toStdString(), kResourceFork);
    return info.size() + (fork > 0 ? fork : 0);
}

bool AppleFiles::getFSRef(const QString& path, FSRef& ref) {
    if (path.isEmpty() || path.contains(QChar(0))) return false;
    QByteArray native = QFile::encodeName(path);
    if (!PItemStatus::Of(native.constData(), true).Exists()) return false;
    ref.nativePath = native;
    return true;
}

QString AppleFiles::getExistingAncestor(const QString& path) {
    QString current = path;
    while (!current.isEmpty()) {
        if (QFileInfo::exists(current)) return current;
        qsizetype cut = current.lastIndexOf(QChar('/'));
        if (cut < 0) break;
        current = current.left(cut);
    }
    return QString();
}

QUrl AppleFiles::createURL(const QString& path) { return QUrl::fromLocalFile(SanitizeFileName(path)); }

QString AppleFiles::urlToPath(const QString& url) {
    QUrl parsed(QString::fromLatin1(QUrl::toPercentEncoding(url, "!#$&'()*+,/:;=?@[]~%")), QUrl::StrictMode);
    if (!parsed.isValid()) return QString();
    if (parsed.isLocalFile()) return parsed.toLocalFile();
    if (parsed.scheme().isEmpty()) return parsed.path();
    return QString();
}

int AppleFiles::setFileDescriptorLimit(int limit) {
    struct rlimit value;
    value.rlim_cur = static_cast<rlim_t>(limit);
    value.rlim_max = static_cast<rlim_t>(limit);
    return ::setrlimit(RLIMIT_NOFILE, &value) == 0 ? 0 : errno;
}

bool AppleFiles::setLoginItem(const QString&, bool) { return false; }

QString AppleFiles::getAppleDoublePath(const QString& path) {
    QFileInfo item(path);
    if (path.isEmpty() || !ExistsNoFollow(QFile::encodeName(item.absoluteFilePath()))) return QString();
    QString companion = item.absolutePath() + "/._" + item.fileName();
    if (!ExistsNoFollow(QFile::encodeName(companion))) return QString();
    return companion;
}
