#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// One file that an element leaving its originals in place has taken.
struct VANDREL_EXPORT LeaveOriginalInfo {
    QString filePath;
    QDateTime fileDate;
    qint64 fileSize = 0;
};

// The files of one backing folder that were taken already, with their dates
// and sizes, kept in ascending order of the path (by UTF-16 code units) and
// written whole to the list's own XML file after every change and at the
// end. The list stores what it is given and compares nothing itself; dates
// are written to the second. Every operation takes the list's lock.
class VANDREL_EXPORT LeaveOriginalsList {
public:
    // An empty list without a file; synchronised.
    LeaveOriginalsList();
    // Writes the file a last time (when the list has one).
    virtual ~LeaveOriginalsList();
    LeaveOriginalsList(const LeaveOriginalsList&) = delete;
    LeaveOriginalsList& operator=(const LeaveOriginalsList&) = delete;

    // A new empty, synchronised list, or null when either path is empty.
    // Nothing is written before the first change.
    static LeaveOriginalsList* create(const QString& listFilePath, const QString& backingFolderPath);
    // The list loaded from its file, not synchronised, or null (logged)
    // when the file is missing, unreadable or not a list.
    static LeaveOriginalsList* open(const QString& listFilePath);

    // Writes the whole list under a hidden name beside the file and puts it
    // in the file's place; false (logged) when that failed.
    bool save();
    // Adds or replaces the entry of the path and writes the file; answers
    // whether the write succeeded. The change stays in memory either way.
    bool addRow(const QString& filePath, const QDateTime& fileDate, qint64 fileSize);
    // The same for a path already listed; any other is logged and ignored.
    void updateRow(const QString& filePath, const QDateTime& fileDate, qint64 fileSize);
    void removeRow(const QString& filePath);
    // Removes the listed ones of the paths and writes the file once.
    void removeRows(const QList<QString>& filePaths);

    // Whether the path is listed; its entry goes to info when that is given.
    bool contains(const QString& filePath, LeaveOriginalInfo* info = nullptr);
    QList<QString> getStoredFilesPath();
    bool isSynchronized();
    void setSynchronized();
    QString getBackingFolderPath();

private:
    QString listFilePath;
    QMap<QString, LeaveOriginalInfo> entries;
    bool synchronized = true;
    QString backingFolderPath;
    QRecursiveMutex mutex;
};

}  // namespace MXCore
