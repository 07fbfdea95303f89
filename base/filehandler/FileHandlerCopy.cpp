/*
 * Copies a file, link or folder by first writing it under a hidden work name in the destination
 * folder and then moving it onto the final name, so a copy that breaks off leaves no partial data
 * there. The public copy checks the source and chooses copyFile or copyFolder. Both settle the
 * destination name, clear stale work items, copy through AppleFiles and then put the result in
 * place between beforeFolderChange and afterFolderChange. After that the "._" companion goes
 * through copy again. resultPath is set once the name is settled, so a failed copy can leave it
 * filled.
 */
#include <QDir>
#include <QFileInfo>

#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/FileHandler.h"
#include "base/filehandler/FileHandlerPrivate.h"

namespace Orvanta {

using namespace fh;

namespace {

// Work items of the final name that no running copy owns, left by a copy
// that failed or was cut short.
QStringList StaleWorkItems(const QDir& folder, const QString& finalName) {
    // The glob only narrows the listing to names with the hidden prefix; IsStale decides. These
    // names begin with a dot, so EntryFilter(true) is needed to see them at all.
    QStringList stale;
    const QStringList names =
        folder.entryList(QStringList() << kHidden + "*", EntryFilter(true), QDir::NoSort);
    for (const QString& name : names) {
        if (WorkName::IsStale(name, finalName)) stale << folder.absoluteFilePath(name);
    }
    return stale;
}

// The "._" companion of the source follows the copy under the final name;
// its result does not count.
void CopyCompanion(FileHandler& handler, const QFileInfo& source, const QString& resultPath, QString& detail,
                   void* ctx) {
    // Ends the recursion: copying the companion comes back here with a source that already begins
    // with "._".
    if (source.fileName().startsWith(kAppleDouble)) return;
    QString companion = Join(source.absolutePath(), kAppleDouble + source.fileName());
    if (!ExistsOrLink(companion)) return;
    QFileInfo result(resultPath);
    QString companionResult;
    // The companion is named after resultPath, not the requested destination, so the pair stays
    // together if preparation settled on another name. companionResult keeps the caller's
    // resultPath untouched.
    handler.copy(companion, Join(result.absolutePath(), kAppleDouble + result.fileName()), companionResult,
                 detail, ctx, QString());
}

}  // namespace

bool FileHandler::copy(const QString& source, const QString& destination, QString& resultPath,
                       QString& detail, void* ctx, const QString& tag) {
    applyDefaultContext(ctx);
    const QString where = QStringLiteral("FileHandler::copy");
    if (!ExistsOrLink(source)) {
        LogAssert("File does not exist: " + source, where);
        return false;
    }
    QString error;
    // A failure here is only logged; the copy is still tried and reports its own error.
    if (!EnsureOwnerPermissions(source, QFileDevice::ReadUser, error)) {
        LogAssert("Failed to set permissions for the file: " + source + ". " + error, where);
    }
    // A link to a folder is not a real folder, so it takes the copyFile branch.
    if (IsRealFolder(source)) return copyFolder(source, destination, resultPath, detail, ctx);
    return copyFile(source, destination, resultPath, detail, ctx, tag);
}

bool FileHandler::copy(const QString& source, const QString& destination, void* ctx, const QString& tag) {
    QString resultPath;
    QString detail;
    return copy(source, destination, resultPath, detail, ctx, tag);
}

bool FileHandler::copyFile(const QString& source, const QString& destination, QString& resultPath,
                           QString& detail, void* ctx, const QString& tag) {
    applyDefaultContext(ctx);
    const QString where = QStringLiteral("FileHandler::copyFile");
    QFileInfo sourceInfo(source);
    QFileInfo destinationInfo(destination);
    QString name = destinationInfo.fileName();
    QDir folder(destinationInfo.absolutePath());
    // finalPath is built from name and folder after this call, not from destination, so it follows
    // whatever was settled here.
    if (!prepareFileDestination(name, destinationInfo, folder, detail, ctx, tag)) return false;
    const QString folderPath = folder.absolutePath();
    const QString finalPath = Join(folderPath, name);
    resultPath = finalPath;

    // This must come before the WorkName below is registered. A leftover of an earlier process
    // with the same id could bear exactly the new name, and once registered it would no longer
    // count as stale.
    for (const QString& stale : StaleWorkItems(folder, name)) {
        LogError("Temporary 'hidden' file already exists: " + stale, where);
        remove(stale);
    }
    // Has to live until the function returns: while it is registered, another copy in this process
    // to the same final name will not take the work item for a leftover and delete it.
    WorkName work(name);
    const QString workPath = Join(folderPath, work.Name());
    QString error;
    if (!AppleFiles::copyFile(source, folderPath, work.Name(), error)) {
        LogAssert("Error in AppleFiles::copyFile: " + error, where);
        LogAssert(QStringLiteral("Cannot copy file '%1'.").arg(workPath), where);
        if (ExistsOrLink(workPath)) remove(workPath);  // ours alone: the name is unique to this call
        return false;
    }

    // Looked up after the copying, which may take long, so the choice between replacing and moving
    // rests on the folder's present state.
    bool existed = ExistsOrLink(finalPath);
    beforeFolderChange(folderPath);
    bool renamed = existed ? replaceItem(workPath, finalPath, false, error)
                           : moveOnce(workPath, finalPath, false, error);
    // Called before the result is examined, so the pair is closed on failure too.
    afterFolderChange(folderPath);
    if (!renamed) {
        if (existed && ExistsOrLink(finalPath) && !name.startsWith(kAppleDouble)) {
            LogAssert("Can't copy file, a file with the same name existed: " + finalPath, where);
        } else {
            LogAssert("Can't create destination file: " + finalPath, where);
        }
        if (ExistsOrLink(workPath)) remove(workPath);
        return false;
    }

    CopyCompanion(*this, sourceInfo, resultPath, detail, ctx);
    return true;
}

bool FileHandler::copyFolder(const QString& source, const QString& destination, QString& resultPath,
                             QString& detail, void* ctx) {
    applyDefaultContext(ctx);
    const QString where = QStringLiteral("FileHandler::copyFolder");
    QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir()) return false;
    QFileInfo destinationInfo(destination);
    QString name = destinationInfo.fileName();
    // Starts at the destination itself, which need not exist; cdUp then gives its parent and fails
    // if that folder is missing.
    QDir parent(destinationInfo.absoluteFilePath());
    if (!parent.cdUp()) {
        LogAssert("Can't make cdUp: " + destinationInfo.absoluteFilePath(), where);
        return false;
    }
    if (!prepareFolderDestination(name, parent, destination, detail, ctx)) return false;
    const QString parentPath = parent.absolutePath();
    const QString finalPath = Join(parentPath, name);
    resultPath = finalPath;

    for (const QString& stale : StaleWorkItems(parent, name)) {
        LogError("Destination 'hidden' directory already exists: " + stale, where);
        remove(stale);
    }
    WorkName work(name);
    const QString workPath = Join(parentPath, work.Name());
    QString error;
    if (!AppleFiles::copyFile(source, parentPath, work.Name(), error)) {
        LogAssert("Error in AppleFiles::copyFile: " + error, where);
        LogAssert("Can't copy directory: " + work.Name(), where);
        if (ExistsOrLink(workPath)) remove(workPath);
        return false;
    }

    bool existed = ExistsOrLink(finalPath);
    beforeFolderChange(parentPath);
    bool renamed = existed ? replaceItem(workPath, finalPath, false, error)
                           : moveOnce(workPath, finalPath, false, error);
    afterFolderChange(parentPath);
    if (!renamed) {
        if (existed && ExistsOrLink(finalPath) && !name.startsWith(kAppleDouble)) {
            LogAssert("Can't copy file, a file with the same name existed: " + finalPath, where);
        } else {
            LogAssert("Can't create destination dir: " + name, where);
        }
        if (ExistsOrLink(workPath)) remove(workPath);
        return false;
    }

    CopyCompanion(*this, sourceInfo, resultPath, detail, ctx);
    // Done last, on the final path. A failure to carry the date over does not fail the copy.
    copyDateTimeInfo(source, finalPath);
    return true;
}

}  // namespace Orvanta
