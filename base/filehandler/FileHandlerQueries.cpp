/*
 * Answers questions about files and folder trees (counts, sizes, free space, searches, dates) and
 * makes unique names, with a few operations that change permissions or dates. Most tree queries
 * are a callback given to Walk, whose flags decide whether hidden entries, linked folders and the
 * start itself take part; findFile recurses on its own instead. Calls into GFileSystem sit under a
 * BasicFrameworkSafeInitializer, and their exceptions are caught here and turned into a plain
 * result or a log entry.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <memory>

#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "base/filehandler/FileHandler.h"
#include "base/filehandler/FileHandlerPrivate.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemIteratorImp.h"

namespace Orvanta {

using namespace fh;

QByteArray FileHandler::readFile(const QString& path, bool& ok) {
    // ok tells an empty file from one that could not be opened, since both give an empty array.
    ok = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ok = false;
        LogAssert(file.errorString(), QStringLiteral("FileHandler::readFile"));
        return QByteArray();
    }
    return file.readAll();
}

int FileHandler::countItems(const QString& path) {
    int count = 0;
    // The path itself counts too, so a folder with two visible files gives 3. A link to a folder
    // counts as one item and is not entered.
    Walk(path, false, true, true, [&](const QFileInfo&) {
        ++count;
        return Step::Continue;
    });
    return count;
}

bool FileHandler::isTreeWritable(const QString& path) {
    BasicFrameworkSafeInitializer guard;
    bool writable = true;
    Walk(path, false, true, true, [&](const QFileInfo& entry) {
        // Folders are not tested, only files, including those reached by a link to a file.
        if (!entry.isFile()) return Step::Continue;
        try {
            if (GFileSystem::IsReadOnly(GQt::ToGPathName(entry.absoluteFilePath(), true))) writable = false;
        } catch (...) {
            // A file whose state cannot be read counts as not writable, and the walk then stops at
            // it.
            writable = false;
        }
        return writable ? Step::Continue : Step::Stop;
    });
    return writable;
}

int FileHandler::countFilesRecursive(const QString& path) {
    if (QFileInfo(path).isFile()) return 1;
    int count = 0;
    // Unlike countItems, this leaves folders out of the count but enters linked ones.
    Walk(path, false, false, false, [&](const QFileInfo& entry) {
        if (entry.isFile()) ++count;
        return Step::Continue;
    });
    return count;
}

QStringList FileHandler::listFiles(const QString& path, bool files, bool folders, bool relative) {
    QStringList list;
    QFileInfo info(path);
    if (info.isFile()) {
        if (files) list << mapListedName(relative ? info.fileName() : path);
        return list;
    }
    Walk(path, false, false, false, [&](const QFileInfo& entry) {
        bool isFolder = entry.isDir();
        if ((isFolder && folders) || (!isFolder && files)) {
            QString absolute = entry.absoluteFilePath();
            // Cuts off the path and the slash after it: with "/a/b", the entry "/a/b/c.txt"
            // becomes "c.txt". This relies on path being absolute and without a slash at its end.
            list << (relative ? absolute.mid(path.size() + 1) : absolute);
        }
        return Step::Continue;
    });
    return list;
}

int FileHandler::countEntries(const QString& path) {
    QFileInfo info(path);
    if (info.isFile()) return 1;
    // Direct visible entries only; a folder that does not exist gives 0.
    return static_cast<int>(QDir(path).entryList(EntryFilter(false)).size());
}

// Bytes available to the current user, which can be less than what is free on the volume; -1 when
// the volume is not valid.
qint64 FileHandler::getFreeSpace(const QString& path) { return QStorageInfo(path).bytesAvailable(); }

qint64 FileHandler::getTotalSize(const QString& path) {
    if (QFileInfo(path).isFile()) return AppleFiles::getSizeWithResourceFork(path);
    qint64 total = 0;
    // Hidden entries are included, and so are the contents of linked folders, even where these lie
    // outside path.
    Walk(path, true, false, false, [&](const QFileInfo& entry) {
        if (entry.isFile()) total += AppleFiles::getSizeWithResourceFork(entry.absoluteFilePath());
        return Step::Continue;
    });
    return total;
}

qint64 FileHandler::getAppleDoubleFileSize(const QString& path) {
    QFileInfo info(path);
    // A companion has no companion of its own, so it reports 0, as does an item without one.
    if (info.fileName().startsWith(kAppleDouble)) return 0;
    QFileInfo companion(Join(info.absolutePath(), kAppleDouble + info.fileName()));
    return companion.exists() ? companion.size() : 0;
}

QString FileHandler::makeTempFolderFor(const QString& filePath, const QString& baseFolder) {
    // Held over both the choice of the name and mkdir, so no other holder of the lock can take the
    // name in between. If another process takes it, mkdir fails and the result is empty.
    QMutexLocker hold(&tempNameLock);
    QDir folder(baseFolder.isEmpty() ? QDir::tempPath() : baseFolder);
    QString name = makeUniqueName(QFileInfo(filePath).fileName(), folder);
    // Private to this user: job data lands in it.
    if (!folder.mkdir(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QString();
    return Join(folder.absolutePath(), name);
}

QString FileHandler::makeUniquePath(const QString& name, const QString& baseFolder) {
    QMutexLocker hold(&tempNameLock);
    QDir folder(baseFolder.isEmpty() ? QDir::tempPath() : baseFolder);
    // Nothing is created: the name was free when checked, but it is not reserved.
    return Join(folder.absolutePath(), makeUniqueName(name, folder));
}

QString FileHandler::findEntry(const QString& folder, const QString& name) {
    if (!QDir(folder).exists()) return QString();
    QString found;
    // The walk is breadth-first, so the match nearest to folder wins. A package can itself be the
    // match, but its contents are not searched.
    Walk(folder, false, false, false, [&](const QFileInfo& entry) {
        if (entry.fileName() == name) {
            found = entry.absoluteFilePath();
            return Step::Stop;
        }
        return entry.isDir() && AppleFiles::isPackage(entry.absoluteFilePath()) ? Step::Skip : Step::Continue;
    });
    return found;
}

namespace {

QStringList FindByPattern(const QString& folder, const QString& pattern, bool firstOnly) {
    QStringList found;
    if (!QDir(folder).exists()) return found;
    // The pattern has to cover the whole name, ignoring case: "log" finds "LOG" but not "log1".
    QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    Walk(folder, false, false, false, [&](const QFileInfo& entry) {
        if (expression.match(entry.fileName()).hasMatch()) {
            found << entry.absoluteFilePath();
            if (firstOnly) return Step::Stop;
        }
        return entry.isDir() && AppleFiles::isPackage(entry.absoluteFilePath()) ? Step::Skip : Step::Continue;
    });
    return found;
}

// The folders one outermost findFile has entered, so that links leading back
// up the tree end the descent.
thread_local PMacVisitedFolders* findFileVisited = nullptr;

}  // namespace

QString FileHandler::findEntryByRegExp(const QString& folder, const QString& pattern) {
    QStringList found = FindByPattern(folder, pattern, true);
    return found.isEmpty() ? QString() : found.first();
}

QStringList FileHandler::findEntriesByRegExp(const QString& folder, const QString& pattern) {
    return FindByPattern(folder, pattern, false);
}

QString FileHandler::findFile(const QString& folder, const QString& name, int maximumDepth, int depth) {
    QDir dir(folder);
    if (!dir.exists()) return QString();
    BasicFrameworkSafeInitializer guard;
    std::unique_ptr<PMacVisitedFolders> owned;
    // Only the outermost call finds the pointer null and creates the set; the recursive calls on
    // this thread share it.
    if (!findFileVisited) {
        owned = std::make_unique<PMacVisitedFolders>();
        findFileVisited = owned.get();
    }
    // Clears the pointer on each way out, but only in the call that owns the set. It is declared
    // after owned and so destroyed first, which means the pointer is reset before the set is
    // freed.
    struct Release {
        std::unique_ptr<PMacVisitedFolders>& owned;
        ~Release() {
            if (owned) findFileVisited = nullptr;
        }
    } release{owned};
    if (!findFileVisited->Enter(GQt::ToGPathName(dir.absolutePath(), true))) return QString();

    // The files of a folder are checked before any subfolder is entered; after that the search
    // goes depth-first.
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        if (file.fileName() == name) return file.absoluteFilePath();
    }
    // Zero or less means no limit. With maximumDepth 1 and a start at depth 0, the folder and its
    // direct subfolders are searched and nothing deeper.
    if (maximumDepth > 0 && depth >= maximumDepth) return QString();
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& sub : folders) {
        if (AppleFiles::isPackage(sub.absoluteFilePath())) continue;
        QString found = findFile(sub.absoluteFilePath(), name, maximumDepth, depth + 1);
        if (!found.isEmpty()) return found;
    }
    return QString();
}

QString FileHandler::cleanPath(const QString& path, bool stripLeading, bool stripTrailing,
                               bool forwardSlashes) {
    QString out = path;
    // Converting first means the stripping below has only "/" to look for: "\a\b/" with all
    // options on becomes "a/b". A path made only of slashes ends up empty.
    if (forwardSlashes) out.replace(QChar('\\'), QChar('/'));
    if (stripLeading) {
        while (out.startsWith(QChar('/'))) out.remove(0, 1);
        if (!forwardSlashes) {
            while (out.startsWith(QChar('\\'))) out.remove(0, 1);
        }
    }
    if (stripTrailing) {
        while (out.endsWith(QChar('/'))) out.chop(1);
        if (!forwardSlashes) {
            while (out.endsWith(QChar('\\'))) out.chop(1);
        }
    }
    return out;
}

QString FileHandler::formatSize(qint64 bytes) {
    if (bytes <= 1999)
        return QStringLiteral("%1 bytes").arg(QString::number(static_cast<double>(bytes), 'g', 6));
    // Three significant digits, or four from 999.5 on, because three would turn 1000 into "1e+03".
    // A unit is kept up to 1999.5: 1536000 bytes show as "1500 KB", while 5000000 bytes are 4882.8
    // KB and so move on to "4.77 MB".
    auto shown = [](double value) { return QString::number(value, 'g', value < 999.5 ? 3 : 4); };
    double value = static_cast<double>(bytes) / 1024.0;
    if (value < 1999.5) return shown(value) + " KB";
    value /= 1024.0;
    if (value < 1999.5) return shown(value) + " MB";
    value /= 1024.0;
    if (value < 1999.5) return shown(value) + " GB";
    value /= 1024.0;
    if (value < 1999.5) return shown(value) + " TB";
    // There is no larger unit, so big values are written out as whole terabytes instead of with an
    // exponent.
    return QString::number(value, 'f', 0) + " TB";
}

bool FileHandler::isOnSameVolume(const QString& a, const QString& b) {
    BasicFrameworkSafeInitializer guard;
    try {
        return GFileSystem::IsSameVolume(GQt::ToGPathNameFromQString(a), GQt::ToGPathNameFromQString(b));
    } catch (...) {
        // False can also mean that the volumes could not be compared.
        return false;
    }
}

bool FileHandler::setPermissionsRecursive(const QString& path) {
    if (!ExistsOrLink(path)) return false;
    bool ok = true;
    if (IsRealFolder(path)) {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Drives | QDir::NoDotAndDotDot);
        // The call stands to the left of "&& ok" so that one failed entry does not keep the
        // remaining ones from being handled.
        for (const QFileInfo& entry : entries) ok = setPermissionsRecursive(entry.absoluteFilePath()) && ok;
    }
    QFile file(path);
    ok = file.setPermissions(file.permissions() | QFileDevice::ReadUser | QFileDevice::WriteUser) && ok;
    return ok;
}

QString FileHandler::getRealSuffix(const QString& path) {
    QFileInfo info(path);
    // For a link the target's name counts, so a link "clip" to "movie.mov" gives "mov".
    if (info.isSymLink()) return QFileInfo(info.symLinkTarget()).suffix();
    return info.suffix();
}

QString FileHandler::getUniqueName(const QString& path, const QString& separator, int width) {
    QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    const QString folder = info.absolutePath();
    // Numbering starts at 2, leaving the plain name as the first. "photo.jpg" with separator "-"
    // and width 3 gives "photo-002.jpg", or the next number free in that folder. The result is a
    // name without its folder, and it is numbered even if path itself is free.
    for (qint64 k = 2;; ++k) {
        QString candidate = base + separator + QStringLiteral("%1").arg(k, width, 10, QChar('0'));
        if (!suffix.isEmpty()) candidate += "." + suffix;
        if (!ExistsOrLink(Join(folder, candidate))) return candidate;
    }
}

namespace {

// Lets exceptions from GFileSystem pass; both callers catch them.
void ReadDate(const QString& path, bool creation, GDateValue& date) {
    GPathName item = GQt::ToGPathName(path, true);
    if (creation) {
        GFileSystem::GetCreationDate(item, date);
    } else {
        GFileSystem::GetModificationDate(item, date);
    }
}

}  // namespace

bool FileHandler::GetDateTimeInfo(const QString& path, bool creation, GDateValue& date) {
    // date is meaningful only when the result is true.
    if (path.isEmpty() || !ExistsOrLink(path)) return false;
    BasicFrameworkSafeInitializer guard;
    try {
        ReadDate(path, creation, date);
        return true;
    } catch (...) {
        LogAssert(QStringLiteral("Cannot get datetime info for %1").arg(path) + GQt::CurrentExceptionCause(),
                  QStringLiteral("GetDateTimeInfo"));
    }
    return false;
}

void FileHandler::SetDateTimeInfo(const QString& path, bool creation, const GDateValue& date) {
    if (path.isEmpty() || !ExistsOrLink(path)) return;
    BasicFrameworkSafeInitializer guard;
    try {
        GDateValue current;
        ReadDate(path, creation, current);
        // An equal date is not written again. Since the current date is read first, a failure to
        // read it also ends the call without a change.
        if (current == date) return;
        GPathName item = GQt::ToGPathName(path, true);
        if (creation) {
            GFileSystem::SetCreationDate(item, date);
        } else {
            GFileSystem::SetModificationDate(item, date);
        }
    } catch (...) {
        LogAssert(QStringLiteral("Cannot set datetime info for %1").arg(path) + GQt::CurrentExceptionCause(),
                  QStringLiteral("SetDateTimeInfo"));
    }
}

void FileHandler::copyDateTimeInfo(const QString& source, const QString& destination) {
    BasicFrameworkSafeInitializer guard;
    // Without a started framework the dates are left as they are, with no error reported.
    if (!guard.started) return;
    GDateValue date;
    // Creation dates cannot be given on this system (a new item's is the time
    // it was made), so only the modification date travels.
    if (GetDateTimeInfo(source, false, date)) SetDateTimeInfo(destination, false, date);
}

}  // namespace Orvanta
