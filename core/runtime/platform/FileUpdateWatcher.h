#pragma once

#include <QBasicTimer>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// Tells, by FileUpdated, that a file was modified and then stayed unmodified
// for the settling time: a file written several times in a row is announced
// once, after the writer is done. It polls the modification time on the
// event loop of its thread.
class VANDREL_EXPORT FileUpdateWatcher : public QObject {
    Q_OBJECT

public:
    // Times in milliseconds. The current modification time is the last one
    // seen; the watch starts with StartWatching.
    FileUpdateWatcher(const QString& path, int settleMilliseconds, int pollMilliseconds);
    ~FileUpdateWatcher() override;

signals:
    void FileUpdated(const QString& path);

public slots:
    // A running watch keeps its interval.
    void StartWatching();
    void StopWatching();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QString mPath;
    QDateTime mLastModified;
    int mSettleMilliseconds;
    bool mChangePending = false;
    QBasicTimer mTimer;
    int mPollMilliseconds;
};

}  // namespace MXCore
