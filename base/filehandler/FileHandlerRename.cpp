/*
 * Moves and renames files and folders, retrying when an attempt fails and removing a source that
 * is still listed afterwards. rename picks renameFolder or renameFile; both pass their texts and
 * two member steps to MoveItem, which copies and deletes between volumes when allowed, and
 * otherwise works out one absolute target and tries for it repeatedly. MoveItem calls rename again
 * for a companion whose name carries the kAppleDouble prefix, so the two recurse one level.
 * renameAddPrefix tries folders once by itself and sends files through rename. resultPath carries
 * the target back, and rename needs it to check the source.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/FileHandler.h"
#include "base/filehandler/FileHandlerPrivate.h"
#include "base/filehandler/FileHandlerTesting.h"

namespace Orvanta {

using namespace fh;

namespace {

// The source is still there as an entry of its own beside the result (and
// not the result itself reached under another spelling of its name).
bool SourceLeftBehind(const QString& source, const QString& result) {
    if (!ExistsOrLink(source)) return false;
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(result).absoluteFilePath()) return false;
    // Existence alone is not enough: on a file system that ignores case, after a.txt became A.txt
    // the old spelling still reaches the renamed item. Reporting it as left behind would make the
    // callers remove the result itself.
    return ListedExactly(source);
}

// The log wording that differs between files and folders in MoveItem. The pointers refer to string
// literals, so nothing here owns memory.
struct MoveTexts {
    const char* where;
    const char* copyFailed;
    const char* removeFailed;
    const char* retry;
    // True shows the path in the retry message as "/x/a". with quotes, false as /x/a. without
    // them.
    bool quoteRetryPath;
    const char* gaveUp;
};

const MoveTexts kFileTexts = {"FileHandler::renameFile",
                              "Failed to copy file: ",
                              "Failed to remove file: ",
                              "Failed to rename file. Will try again after an interval. ( Attempt number ",
                              true,
                              "Can't create destination file: "};
const MoveTexts kFolderTexts = {
    "FileHandler::renameFolder",
    "Failed to copy folder: ",
    "Failed to rename folder: ",
    "Failed to rename folder. Will try again after an interval. ( Attempt number ",
    false,
    "Can't create destination folder: "};

}  // namespace

// The unnamed bool has no effect; the shorter overload still passes its flag through it.
bool FileHandler::rename(const QString& source, const QString& destination, QString& resultPath,
                         QString& detail, bool, void* ctx, bool allowCopy, const QString& tag) {
    applyDefaultContext(ctx);
    const QString where = QStringLiteral("FileHandler::rename");
    if (!ExistsOrLink(source)) {
        LogAssert("File does not exist: " + source, where);
        return false;
    }
    QString error;
    // A failure is only logged, because the move may succeed without the changed permissions.
    if (!EnsureOwnerPermissions(source, QFileDevice::ReadUser | QFileDevice::WriteUser, error)) {
        LogAssert("Failed to set permissions for the file: " + source + ". " + error, where);
    }
    bool moved = IsRealFolder(source)
                     ? renameFolder(source, destination, resultPath, detail, ctx, allowCopy, tag)
                     : renameFile(source, destination, resultPath, detail, ctx, allowCopy, tag);
    if (!moved) return false;
    // POSIX rename reports success and does nothing when both names are hard links to one file, so
    // a source can outlive a successful move. The outcome of remove becomes the result: false can
    // therefore also mean that the item arrived but its old name stayed.
    if (SourceLeftBehind(source, resultPath)) {
        LogAssert("File still exists after successful renaming: " + source, where);
        return remove(source);
    }
    return true;
}

bool FileHandler::rename(const QString& source, const QString& destination, bool flag, void* ctx,
                         bool allowCopy, const QString& tag) {
    QString resultPath;
    QString detail;
    return rename(source, destination, resultPath, detail, flag, ctx, allowCopy, tag);
}

namespace {

// The body shared by renameFile and renameFolder.
bool MoveItem(FileHandler& handler, const MoveTexts& texts, bool folder, const QString& source,
              const QString& destination, QString& resultPath, QString& detail, void* ctx, bool allowCopy,
              const QString& tag,
              bool (FileHandler::*replace)(const QString&, const QString&, bool, QString&),
              bool (FileHandler::*moveOnce)(const QString&, const QString&, bool, QString&)) {
    // replace and moveOnce come in as member pointers, so this free function can call them
    // whatever their access level in FileHandler.
    const QString where = QString::fromLatin1(texts.where);
    QFileInfo sourceInfo(source);
    QFileInfo destinationInfo(destination);
    // The destination is judged by its parent folder, since the item itself need not exist yet. A
    // folder to be moved is judged by its own path, a file by the folder holding it.
    bool sameVolume = handler.isOnSameVolume(
        folder ? sourceInfo.absoluteFilePath() : sourceInfo.absolutePath(), destinationInfo.absolutePath());
    if (!sameVolume && allowCopy) {
        // Only what this call creates may be removed again: never an item
        // the caller's resultPath happened to name.
        resultPath.clear();
        if (!handler.copy(source, destination, resultPath, detail, ctx, tag)) {
            handler.LogAssert(texts.copyFailed + source, where);
            return false;
        }
        // The source goes only after the copy has succeeded. If it cannot be removed, the new copy
        // is taken back, so that the item does not remain in both places.
        if (!handler.remove(source)) {
            handler.LogAssert(texts.removeFailed + source, where);
            handler.remove(resultPath);
            return false;
        }
        // Returning here skips the companion step at the end of the function.
        return true;
    }

    QString name = destination;
    QDir targetFolder(destinationInfo.absolutePath());
    if (!handler.prepareFileDestination(name, destinationInfo, targetFolder, detail, ctx, tag)) return false;
    // An absolute name stands by itself; a relative one is joined to the target folder, so c.txt
    // with /a/b gives /a/b/c.txt. The result is made absolute because it is compared with the
    // source's absolute path below.
    QString target = QDir::isAbsolutePath(name) ? name : targetFolder.absoluteFilePath(name);
    target = QFileInfo(target).absoluteFilePath();
    // Set before the first attempt, so resultPath names the intended target even when every
    // attempt fails.
    resultPath = target;
    // Only a file that stays on its volume takes the plain system rename. A file reaches this
    // point with sameVolume false only when allowCopy is false.
    bool useMove = folder || !sameVolume;

    bool done = false;
    // The target is examined afresh on each pass, so an item that appears or vanishes during a
    // wait changes the branch taken. A wait follows every failed pass, the last included: 20
    // attempts at the default 1000 ms block the caller for about 20 seconds.
    for (int attempt = 0; attempt < FileHandlerTesting::kRenameAttempts && !done; ++attempt) {
        QString error;
        handler.beforeFolderChange(source);
        // This test must precede the existence test: another spelling or hard link of the source
        // also exists, and replacing it would act on the source itself.
        if (SameObject(source, target)) {
            // The target is the source itself: the same path, another
            // spelling on a file system that ignores case, or a hard link.
            // Nothing may be removed; a plain rename settles the name.
            done =
                sourceInfo.absoluteFilePath() == target || (handler.*moveOnce)(source, target, false, error);
        } else if (ExistsOrLink(target)) {
            done = (handler.*replace)(source, target, useMove, error);
        } else if (useMove) {
            done = (handler.*moveOnce)(source, target, true, error);
        } else {
            done = handler.renamePosix(source, target);
        }
        if (!done && useMove && !error.isEmpty())
            handler.LogAssert("Error in AppleFiles::move: " + error, where);
        // Runs after failed attempts too, and before the wait, so each beforeFolderChange has its
        // counterpart.
        handler.afterFolderChange(source);
        if (done) break;
        QString shown = texts.quoteRetryPath ? "\"" + source + "\"." : source + ".";
        handler.LogAssert(texts.retry + QString::number(attempt) + ") : " + shown, where);
        SleepMs(FileHandlerTesting::RenameIntervalMs());
    }
    if (!done) {
        handler.LogAssert(texts.gaveUp + name, where);
        return false;
    }

    QString sourceName = sourceInfo.fileName();
    // A companion's own name starts with the prefix, which ends the recursion here. For /x/a moved
    // to /y/b, the companion is the prefix plus a in /x and becomes the prefix plus b in /y.
    // sourceInfo still yields the old names, as they come from the stored path and not from the
    // disk.
    if (!sourceName.startsWith(kAppleDouble)) {
        QString companion = Join(sourceInfo.absolutePath(), kAppleDouble + sourceName);
        if (ExistsOrLink(companion)) {
            QFileInfo result(resultPath);
            handler.rename(companion, Join(result.absolutePath(), kAppleDouble + result.fileName()), true,
                           ctx, allowCopy, tag);
        }
    }
    return true;
}

}  // namespace

bool FileHandler::renameFile(const QString& source, const QString& destination, QString& resultPath,
                             QString& detail, void* ctx, bool allowCopy, const QString& tag) {
    applyDefaultContext(ctx);
    return MoveItem(*this, kFileTexts, false, source, destination, resultPath, detail, ctx, allowCopy, tag,
                    &FileHandler::replaceItem, &FileHandler::moveOnce);
}

bool FileHandler::renameFolder(const QString& source, const QString& destination, QString& resultPath,
                               QString& detail, void* ctx, bool allowCopy, const QString& tag) {
    applyDefaultContext(ctx);
    return MoveItem(*this, kFolderTexts, true, source, destination, resultPath, detail, ctx, allowCopy, tag,
                    &FileHandler::replaceItem, &FileHandler::moveOnce);
}

bool FileHandler::renamePosix(const QString& source, const QString& destination) {
    // POSIX rename silently replaces an existing file, so an occupied destination is refused
    // first.
    if (ExistsOrLink(destination)) return false;
    if (FileHandlerTesting::Fault("rename", source)) return false;
    return std::rename(QFile::encodeName(QDir::toNativeSeparators(source)).constData(),
                       QFile::encodeName(QDir::toNativeSeparators(destination)).constData()) == 0;
}

// Returns false only for a missing item; a failed permission change is logged and the caller goes
// on.
bool FileHandler::prepareRenameAddPrefix(const QString& path, const QString& where) {
    if (!ExistsOrLink(path)) {
        LogAssert("File or folder does not exist: " + path, where);
        return false;
    }
    QString error;
    if (!EnsureOwnerPermissions(path, QFileDevice::ReadUser | QFileDevice::WriteUser, error)) {
        LogAssert("Failed to set permissions for the file or folder: " + path + ". " + error, where);
    }
    return true;
}

bool FileHandler::renameAddPrefix(const QString& path, const QString& newName, void* ctx) {
    applyDefaultContext(ctx);
    const QString where = QStringLiteral("FileHandler::renameAddPrefix");
    if (!prepareRenameAddPrefix(path, where)) return false;
    QString error;
    QFileInfo info(path);
    QString target = Join(info.absolutePath(), newName);
    // Folders get a single attempt without the retry loop. Files go through rename with copying
    // disallowed, as source and target share one parent folder.
    if (IsRealFolder(path)) {
        QDir parent(info.absoluteFilePath());
        // parent serves only as a check: cdUp fails for a root folder, which cannot be renamed
        // within a parent.
        if (!parent.cdUp()) {
            LogAssert("Can't make cdUp: " + info.absoluteFilePath(), where);
            return false;
        }
        bool renamed;
        if (SameObject(path, target)) {
            renamed = info.absoluteFilePath() == target || moveOnce(path, target, false, error);
        } else if (ExistsOrLink(target)) {
            LogDebug("Destination directory already exists: " + target, where);
            renamed = replaceItem(path, target, false, error);
        } else {
            renamed = moveOnce(path, target, false, error);
        }
        if (!renamed) {
            LogAssert("Can't create destination dir: " + newName, where);
            return false;
        }
    } else if (!rename(path, target, true, ctx, false, QString())) {
        return false;
    }
    // Unlike in rename, the outcome of remove does not affect the result.
    if (SourceLeftBehind(path, target)) {
        LogAssert("File still exists after successful renaming: " + path, where);
        remove(path);
    }
    return true;
}

// The work is done by copy to the full path in destination; this overload does not itself remove
// path.
bool FileHandler::renameAddPrefix(const QString& path, const QFileInfo& destination, void* ctx) {
    applyDefaultContext(ctx);
    if (!prepareRenameAddPrefix(path, QStringLiteral("FileHandler::renameAddPrefix"))) return false;
    return copy(path, destination.filePath(), ctx, QString());
}

}  // namespace Orvanta
