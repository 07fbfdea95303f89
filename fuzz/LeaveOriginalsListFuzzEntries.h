#pragma once

// The body of the leave-originals list fuzz target: the input is a list
// file. A list that loads is written back when it goes and must load again
// with the same folder and entries. Shared with the test that replays its
// seeds. Answers false when an invariant breaks.

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "SmallStack.h"
#include "core/flow/LeaveOriginalsList.h"

namespace vandrelfuzz {

struct LeaveOriginalsRun {
    QString path;
    bool ok = true;
};

inline bool SameEntry(const MXCore::LeaveOriginalInfo& a, const MXCore::LeaveOriginalInfo& b) {
    if (a.filePath != b.filePath || a.fileSize != b.fileSize) return false;
    // Dates go out to the second, and only those the ISO form can hold.
    const QString written = a.fileDate.isValid() ? a.fileDate.toString(Qt::ISODate) : QString();
    if (written.isEmpty()) return !b.fileDate.isValid();
    // Before 1970 the seconds since the epoch round toward zero: compare
    // the times with their milliseconds dropped.
    return b.fileDate == a.fileDate.addMSecs(-a.fileDate.time().msec());
}

inline void* UseLeaveOriginalsFile(void* argument) {
    auto* run = static_cast<LeaveOriginalsRun*>(argument);
    QString folder;
    QList<QString> paths;
    QList<MXCore::LeaveOriginalInfo> entries;
    {
        std::unique_ptr<MXCore::LeaveOriginalsList> list(MXCore::LeaveOriginalsList::open(run->path));
        if (!list) return nullptr;
        if (list->isSynchronized() || list->getBackingFolderPath().isEmpty()) run->ok = false;
        folder = list->getBackingFolderPath();
        paths = list->getStoredFilesPath();
        for (const QString& path : paths) {
            MXCore::LeaveOriginalInfo info;
            if (!list->contains(path, &info) || info.filePath != path) run->ok = false;
            entries.append(info);
        }
        // Going writes the file back.
    }
    std::unique_ptr<MXCore::LeaveOriginalsList> back(MXCore::LeaveOriginalsList::open(run->path));
    if (!back || back->getBackingFolderPath() != folder || back->getStoredFilesPath() != paths) {
        run->ok = false;
        return nullptr;
    }
    for (const MXCore::LeaveOriginalInfo& entry : entries) {
        MXCore::LeaveOriginalInfo info;
        if (!back->contains(entry.filePath, &info) || !SameEntry(entry, info)) run->ok = false;
    }
    back->removeRows(paths.mid(0, 2));
    return nullptr;
}

inline bool FuzzLeaveOriginalsList(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    if (!dir.isValid()) return false;
    LeaveOriginalsRun run{dir.filePath("list.xml")};
    {
        QFile file(run.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    if (!RunOnSmallStack(UseLeaveOriginalsFile, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
