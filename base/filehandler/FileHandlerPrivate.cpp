/*
 * Low-level helpers for FileHandler: link-aware tests on paths, work names for unfinished copies,
 * and the tree walk. The path tests mostly go through ItemOf, which looks at a link rather than
 * its target. WorkName registers its name in a process-wide set for as long as the object lives,
 * and IsStale reads that set, or probes the process id in the name, to tell abandoned items from
 * busy ones. Walk feeds entries from a queue to a callback whose Step steers the descent.
 */
#include "base/filehandler/FileHandlerPrivate.h"

#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <atomic>
#include <deque>

#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "base/filehandler/GQt.h"
#include "base/io/GPathName.h"
#include "base/platform/PItemStatus.h"
#include "base/platform/PMacFileSystemIteratorImp.h"

namespace Orvanta::fh {

namespace {

// The item itself: a final link is not followed.
PItemStatus ItemOf(const QString& path) {
    return PItemStatus::Of(QFile::encodeName(path).constData(), false);
}

QMutex workNamesLock;
QSet<QString>& ActiveWorkNames() {
    // Allocated once and not freed, so a WorkName destroyed late during process exit still finds
    // the set.
    static QSet<QString>* names = new QSet<QString>;
    return *names;
}
std::atomic<quint64> workCounter{0};

}  // namespace

bool ExistsOrLink(const QString& path) { return !path.isEmpty() && ItemOf(path).Exists(); }

bool IsLink(const QString& path) { return ItemOf(path).kind == PItemStatus::kLink; }

bool IsRealFolder(const QString& path) { return ItemOf(path).kind == PItemStatus::kFolder; }

bool EnsureOwnerPermissions(const QString& path, QFileDevice::Permissions wanted, QString& error) {
    // Reading and setting permissions through QFile would act on the link's target.
    if (IsLink(path)) return true;
    QFile file(path);
    QFileDevice::Permissions current = file.permissions();
    if ((current & wanted) == wanted) return true;
    if (file.setPermissions(current | wanted)) return true;
    error = file.errorString();
    return false;
}

bool SameObject(const QString& a, const QString& b) {
    // Final links are followed here, unlike in ItemOf, so a link and its target count as the same
    // object.
    return PItemStatus::Of(QFile::encodeName(a).constData(), true)
        .IsSameItem(PItemStatus::Of(QFile::encodeName(b).constData(), true));
}

bool ListedExactly(const QString& path) {
    QFileInfo info(path);
    if (!ExistsOrLink(path)) return false;
    const QStringList names = QDir(info.absolutePath()).entryList(EntryFilter(true));
    return names.contains(info.fileName(), Qt::CaseSensitive);
}

QString Join(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    return folder.endsWith(QChar('/')) ? folder + name : folder + QChar('/') + name;
}

void SleepMs(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

WorkName::WorkName(const QString& finalName) {
    // For "a.txt" in process 4660 with the counter at 26 this gives ".~#~a.txt.1234_1a"; both
    // numbers are hexadecimal.
    name = kHidden + finalName + QChar('.') + QString::number(::getpid(), 16) + QChar('_') +
           QString::number(++workCounter, 16);
    QMutexLocker hold(&workNamesLock);
    ActiveWorkNames().insert(name);
}

WorkName::~WorkName() {
    QMutexLocker hold(&workNamesLock);
    ActiveWorkNames().remove(name);
}

bool WorkName::IsStale(const QString& entryName, const QString& finalName) {
    QString plain = kHidden + finalName;
    if (entryName == plain) return true;
    if (!entryName.startsWith(plain + QChar('.'))) return false;
    // From ".~#~a.txt.1234_1a" this leaves "1234_1a", read as process 4660 and counter 26. The
    // strict parse keeps other files' items apart: for the final name "a", the entry
    // ".~#~a.b.12_3" leaves "b.12_3", and "b.12" is not a number.
    QString tag = entryName.mid(plain.size() + 1);
    qsizetype cut = tag.indexOf(QChar('_'));
    if (cut <= 0 || tag.indexOf(QChar('_'), cut + 1) >= 0) return false;
    bool ok = false;
    qint64 pid = tag.left(cut).toLongLong(&ok, 16);
    if (!ok || pid <= 0) return false;
    tag.mid(cut + 1).toULongLong(&ok, 16);
    if (!ok) return false;
    if (pid == ::getpid()) {
        QMutexLocker hold(&workNamesLock);
        return !ActiveWorkNames().contains(entryName);
    }
    // Signal 0 delivers nothing and only tests for the process. Another error, such as EPERM,
    // means it exists, so its item is kept.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

QDir::Filters EntryFilter(bool allEntries) {
    QDir::Filters filter = QDir::AllEntries | QDir::NoDotAndDotDot;
    // System also brings in links whose target is gone.
    if (allEntries) filter |= QDir::Hidden | QDir::System;
    return filter;
}

void Walk(const QString& folder, bool allEntries, bool noLinks, bool withStart,
          const std::function<Step(const QFileInfo&)>& visit) {
    // The visited-folder guard works on the base library's paths.
    BasicFrameworkSafeInitializer guard;
    PMacVisitedFolders visited;
    std::deque<QFileInfo> work;
    auto enqueueEntries = [&](const QString& dir) {
        if (!visited.Enter(GQt::ToGPathName(dir, true))) return;
        const QFileInfoList entries = QDir(dir).entryInfoList(EntryFilter(allEntries), QDir::NoSort);
        for (const QFileInfo& entry : entries) work.push_back(entry);
    };
    if (withStart) {
        // The start is visited like an entry, so the callback can skip it, and noLinks applies to
        // it as well.
        work.emplace_back(folder);
    } else {
        enqueueEntries(folder);
    }
    while (!work.empty()) {
        QFileInfo entry = work.front();
        work.pop_front();
        Step step = visit(entry);
        if (step == Step::Stop) return;
        // Skip drops only what lies below this entry; the rest of the queue goes on.
        if (step == Step::Skip) continue;
        if (entry.isDir() && !(noLinks && entry.isSymLink())) enqueueEntries(entry.absoluteFilePath());
    }
}

}  // namespace Orvanta::fh
