/*
 * Deletes files, links and folder trees, and makes the unique names that this and other
 * FileHandler code use. remove sends real folders to removeFolder and the rest to removeFile,
 * which retries and also takes the "._" companion along. removeFolder renames a filled folder to a
 * hidden name first, then empties it through remove, so the two call each other down the tree.
 * Each change to the parent folder is enclosed by beforeFolderChange and afterFolderChange.
 * cleanupFolder empties a folder, wholly or by a name filter, but keeps the folder itself.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>

#include "base/filehandler/FileHandler.h"
#include "base/filehandler/FileHandlerPrivate.h"
#include "base/filehandler/FileHandlerTesting.h"

namespace Orvanta {

using namespace fh;

bool FileHandler::remove(const QString& path, bool) {
    const QString where = QStringLiteral("FileHandler::remove");
    // A missing item counts as removed, which lets callers pass paths that may already be gone.
    if (!ExistsOrLink(path)) {
        LogDebug("File does not exist: " + path, where);
        return true;
    }
    QString error;
    // Failing to gain permission is only logged; the deletion is tried all the same.
    if (!EnsureOwnerPermissions(path, QFileDevice::ReadUser | QFileDevice::WriteUser, error)) {
        LogAssert("Failed to set permissions for the file: " + path + ". " + error, where);
    }
    if (IsRealFolder(path)) return removeFolder(path);
    return removeFile(path);
}

bool FileHandler::removeFile(const QString& path) {
    const QString where = QStringLiteral("FileHandler::removeFile");
    bool removed = false;
    for (int attempt = 0; attempt < FileHandlerTesting::kDeleteAttempts; ++attempt) {
        QString error;
        // A nonzero fault takes the place of the real delete for this attempt, and its number is
        // turned into the error text as an errno value.
        if (int fault = FileHandlerTesting::Fault("remove", path)) {
            error = QString::fromLocal8Bit(std::strerror(fault));
        } else {
            QFile file(path);
            if (file.remove()) {
                removed = true;
                break;
            }
            error = file.errorString();
        }
        // Another process may have removed it meanwhile.
        if (!ExistsOrLink(path)) {
            removed = true;
            break;
        }
        SleepMs(FileHandlerTesting::DeleteIntervalMs());
        LogAssert("Failed to delete file. Will try again after an interval. ( Attempt number " +
                      QString::number(attempt) + ") : " + path + ". " + error,
                  where);
    }
    if (!removed) LogAssert("Failed to remove file: " + path, where);

    QFileInfo info(path);
    // The companion goes even if the item itself could not be removed, and its own result does not
    // count. The name test keeps the companion's removal from looking for a companion in turn.
    if (!info.fileName().startsWith(kAppleDouble)) {
        QString companion = Join(info.absolutePath(), kAppleDouble + info.fileName());
        if (ExistsOrLink(companion)) remove(companion);
    }
    return removed;
}

bool FileHandler::removeFolder(const QString& path) {
    const QString where = QStringLiteral("FileHandler::removeFolder");
    // A link to a folder goes as a link; what it leads to stays.
    if (IsLink(path)) return removeFile(path);
    if (!IsRealFolder(path)) return true;
    QFileInfo info(path);
    const QString name = info.fileName();
    QDir parent(info.absoluteFilePath());
    // "." and ".." are part of this listing, so a count of 2 means an empty folder, which can be
    // removed directly without the rename below.
    qsizetype entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).size();

    if (entries <= 2) {
        if (!parent.cdUp()) {
            LogAssert("Can't make cdUp from empty subfolder: " + info.absoluteFilePath(), where);
            return false;
        }
        beforeFolderChange(parent.absolutePath());
        bool removed = parent.rmdir(name);
        afterFolderChange(parent.absolutePath());
        if (!removed) LogAssert("Can't remove empty subfolder: " + name, where);
        return removed;
    }

    if (!parent.cdUp()) {
        LogAssert("Can't make cdUp: " + info.absoluteFilePath(), where);
        return false;
    }
    QString base = name;
    // Drops the hidden prefix so that it is not repeated, then keeps at most the last five
    // characters of longer names: "Projects" becomes "jects", giving a name such as
    // ".~#~_del_jects_1a2b3c4d".
    base.remove(kHidden);
    if (base.size() >= 6) base = base.right(5);
    QString hidden;
    {
        QMutexLocker hold(&removalNameLock);
        hidden = makeUniqueName(kHidden + kRemovalInfix + base, parent);
    }
    const QString parentPath = parent.absolutePath();
    const QString hiddenPath = Join(parentPath, hidden);
    if (ExistsOrLink(hiddenPath)) {
        LogError("Hidden dir already exists: " + hiddenPath, where);
        remove(hiddenPath);
    }
    beforeFolderChange(parentPath);
    QString error;
    // The whole folder leaves its old name in one step, before the slow emptying begins. If the
    // rename fails, nothing inside has been touched yet.
    bool renamed = moveOnce(info.absoluteFilePath(), hiddenPath, false, error);
    if (!renamed) {
        afterFolderChange(parentPath);
        LogAssert("Can't rename dir: " + hidden, where);
        return false;
    }
    afterFolderChange(parentPath);

    QDir inside(hiddenPath);
    // Removing a file also removes its companion, which may still be ahead in this list; remove
    // then finds it missing and returns true.
    const QFileInfoList files = inside.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& file : files) {
        if (!remove(file.absoluteFilePath())) LogAssert("Can't remove file: " + file.fileName(), where);
    }
    const QFileInfoList folders =
        inside.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& folder : folders) {
        if (!ExistsOrLink(folder.absoluteFilePath())) continue;  // a link gone with the files
        if (!remove(folder.absoluteFilePath()))
            LogAssert("Can't remove subfolder: " + folder.absoluteFilePath(), where);
    }
    beforeFolderChange(parentPath);
    // A failure is only logged. The result stays true because the folder has already gone from its
    // original name, and any remains sit under the hidden one.
    if (!parent.rmdir(hidden)) LogAssert("Can't remove subfolder: " + hidden, where);
    afterFolderChange(parentPath);
    return true;
}

QString FileHandler::makeUniqueName(const QString& base, const QDir& folder) {
    const QString folderPath = folder.absolutePath();
    for (;;) {
        quint32 number = QRandomGenerator::global()->generate();
        // Five hexadecimal digits are the minimum, not the limit: 42 gives "_0002a", while larger
        // numbers take up to eight. The name is checked but not reserved, so callers hold a lock
        // while they choose.
        QString name = base + QChar('_') + QStringLiteral("%1").arg(number, 5, 16, QChar('0'));
        if (!ExistsOrLink(Join(folderPath, name))) return name;
    }
}

bool FileHandler::removeAppleDoubleFile(const QString& path) {
    QFileInfo info(path);
    if (info.fileName().startsWith(kAppleDouble)) return false;
    QString companion = Join(info.absolutePath(), kAppleDouble + info.fileName());
    // False covers "nothing to remove" as well as a failed removal.
    if (!ExistsOrLink(companion)) return false;
    return remove(companion);
}

namespace {

bool CleanEntries(FileHandler& handler, const QString& folder, const QRegularExpression* filter) {
    const QString where = QStringLiteral("FileHandler::cleanupFolder");
    QDir dir(folder);
    // The test for an empty string matters: QDir would take it as the current directory, and that
    // would be emptied.
    if (folder.isEmpty() || !dir.exists()) {
        handler.LogAssert("Can't find folder: " + folder, where);
        return false;
    }
    bool allRemoved = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // The filter may match anywhere in the name unless the expression is anchored; a null
        // filter takes every entry.
        if (filter && !filter->match(entry.fileName()).hasMatch()) continue;
        if (!ExistsOrLink(entry.absoluteFilePath())) continue;  // a companion removed with its item
        if (!handler.remove(entry.absoluteFilePath())) {
            handler.LogAssert("File can not be removed: " + entry.absoluteFilePath(), where);
            // One failure does not stop the loop; the remaining entries are still tried, and the
            // result reports it at the end.
            allRemoved = false;
        }
    }
    return allRemoved;
}

}  // namespace

bool FileHandler::cleanupFolder(const QString& folder) { return CleanEntries(*this, folder, nullptr); }

bool FileHandler::cleanupFolder(const QString& folder, const QRegularExpression& filter) {
    return CleanEntries(*this, folder, &filter);
}

}  // namespace Orvanta
