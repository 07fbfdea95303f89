#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "base/core/VandrelExport.h"

class GDateValue;
class QDir;
class QFileInfo;
class QRegularExpression;

namespace Orvanta {

// The one road by which job files and folders are copied, moved, renamed
// and deleted, and the small questions about them. Nothing is ever built
// under its final name: copies are written under a hidden work name
// (".~#~" ...) and renamed at the end; a folder to delete is first renamed
// to a hidden ".~#~_del_" name. The "._" AppleDouble companion of an item
// follows it. Operations never throw: they answer false and log a fixed
// phrase and the path with the source "FileHandler::" + operation.
//
// Hosts override the virtual operations by position: their order is fixed.
// ctx is a caller's object the framework only hands on.
class VANDREL_EXPORT FileHandler {
public:
    FileHandler();
    virtual ~FileHandler();
    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    // The process-wide handler of the framework itself.
    static FileHandler& GetInstance();

    virtual bool copy(const QString& source, const QString& destination, QString& resultPath, QString& detail,
                      void* ctx, const QString& tag);
    virtual bool copy(const QString& source, const QString& destination, void* ctx = nullptr,
                      const QString& tag = QString());
    // Renames the item inside its folder to newName.
    virtual bool renameAddPrefix(const QString& path, const QString& newName, void* ctx);
    // Copies the item to destination and leaves it in place.
    virtual bool renameAddPrefix(const QString& path, const QFileInfo& destination, void* ctx);
    virtual bool remove(const QString& path, bool flag = false);
    virtual bool removeAppleDoubleFile(const QString& path);
    virtual bool rename(const QString& source, const QString& destination, QString& resultPath,
                        QString& detail, bool flag, void* ctx, bool allowCopy, const QString& tag);
    virtual bool rename(const QString& source, const QString& destination, bool flag = false,
                        void* ctx = nullptr, bool allowCopy = true, const QString& tag = QString());
    virtual bool removeFile(const QString& path);
    virtual bool removeFolder(const QString& path);
    virtual bool cleanupFolder(const QString& folder);
    virtual bool cleanupFolder(const QString& folder, const QRegularExpression& filter);
    virtual QByteArray readFile(const QString& path, bool& ok);
    virtual bool renamePosix(const QString& source, const QString& destination);
    virtual int countItems(const QString& path);
    virtual bool isTreeWritable(const QString& path);
    virtual int countFilesRecursive(const QString& path);
    virtual QStringList listFiles(const QString& path, bool files, bool folders, bool relative);
    virtual int countEntries(const QString& path);
    virtual qint64 getFreeSpace(const QString& path);
    virtual qint64 getTotalSize(const QString& path);
    virtual qint64 getAppleDoubleFileSize(const QString& path);
    virtual QString makeTempFolderFor(const QString& filePath, const QString& baseFolder);
    virtual void setDefaultContext(void* ctx);
    // A free name; nothing is reserved, so another caller may take it first.
    virtual QString makeUniquePath(const QString& name, const QString& baseFolder);
    virtual QString findEntry(const QString& folder, const QString& name);
    virtual QString findEntryByRegExp(const QString& folder, const QString& pattern);
    virtual QStringList findEntriesByRegExp(const QString& folder, const QString& pattern);
    virtual QString findFile(const QString& folder, const QString& name, int maximumDepth, int depth);
    virtual QString cleanPath(const QString& path, bool stripLeading, bool stripTrailing,
                              bool forwardSlashes);
    virtual QString formatSize(qint64 bytes);
    virtual bool isOnSameVolume(const QString& a, const QString& b);
    virtual bool setPermissionsRecursive(const QString& path);
    virtual QString getRealSuffix(const QString& path);
    virtual void applyDefaultContext(void*& ctx);
    virtual bool copyFile(const QString& source, const QString& destination, QString& resultPath,
                          QString& detail, void* ctx, const QString& tag);
    virtual bool copyFolder(const QString& source, const QString& destination, QString& resultPath,
                            QString& detail, void* ctx);
    virtual bool renameFile(const QString& source, const QString& destination, QString& resultPath,
                            QString& detail, void* ctx, bool allowCopy, const QString& tag);
    virtual bool renameFolder(const QString& source, const QString& destination, QString& resultPath,
                              QString& detail, void* ctx, bool allowCopy, const QString& tag);
    virtual QString getUniqueName(const QString& path, const QString& separator, int width);
    // Hooks: a false answer makes the calling operation give up unchanged.
    virtual bool prepareFileDestination(QString& name, QFileInfo& destination, QDir& folder, QString& detail,
                                        void* ctx, const QString& tag);
    virtual bool prepareFolderDestination(QString& name, QDir& parent, const QString& destination,
                                          QString& detail, void* ctx);
    virtual void beforeFolderChange(const QString& path);
    virtual void afterFolderChange(const QString& path);
    virtual QString mapListedName(const QString& name);
    virtual void LogAssert(const QString& message, const QString& source);
    virtual void LogDebug(const QString& message, const QString& source);
    virtual void LogError(const QString& message, const QString& source);

    // A name free in folder: base + "_" + a random number of at least five
    // hexadecimal digits.
    QString makeUniqueName(const QString& base, const QDir& folder);
    bool GetDateTimeInfo(const QString& path, bool creation, GDateValue& date);
    void SetDateTimeInfo(const QString& path, bool creation, const GDateValue& date);
    void copyDateTimeInfo(const QString& source, const QString& destination);

private:
    // Puts the item at from in the place of to, which exists: one rename over
    // it where the system allows, else the old item is moved aside and put
    // back when the rename fails. The old item is never removed first.
    bool replaceItem(const QString& from, const QString& to, bool useMove, QString& error);
    bool moveOnce(const QString& from, const QString& to, bool useMove, QString& error);
    // What both prefix renames check first: the item is there, and its owner
    // may read and write it (a failure to grant that is logged, not fatal).
    bool prepareRenameAddPrefix(const QString& path, const QString& where);

    void* defaultContext;
    QMutex removalNameLock;
    QMutex tempNameLock;
};

}  // namespace Orvanta
