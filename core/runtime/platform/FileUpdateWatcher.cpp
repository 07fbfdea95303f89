#include "core/runtime/platform/FileUpdateWatcher.h"

#include <QFileDevice>
#include <QFileInfo>

namespace MXCore {

namespace {

// Invalid for a file that does not exist.
QDateTime ModificationTime(const QString& path) {
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

}  // namespace

FileUpdateWatcher::FileUpdateWatcher(const QString& path, int settleMilliseconds, int pollMilliseconds)
    : mPath(path),
      mLastModified(ModificationTime(path)),
      mSettleMilliseconds(settleMilliseconds),
      mPollMilliseconds(pollMilliseconds) {}

FileUpdateWatcher::~FileUpdateWatcher() { mTimer.stop(); }

void FileUpdateWatcher::StartWatching() {
    if (!mTimer.isActive()) mTimer.start(mPollMilliseconds, this);
}

void FileUpdateWatcher::StopWatching() { mTimer.stop(); }

void FileUpdateWatcher::timerEvent(QTimerEvent*) {
    const QDateTime modified = ModificationTime(mPath);
    if (modified != mLastModified) {
        mChangePending = true;
        mLastModified = modified;
    }
    // An invalid time (the file is gone) is earlier than every valid one.
    if (mChangePending && mLastModified.addMSecs(mSettleMilliseconds) < QDateTime::currentDateTime()) {
        mChangePending = false;
        emit FileUpdated(mPath);
    }
}

}  // namespace MXCore
