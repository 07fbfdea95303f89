#pragma once

#include <QThread>

// The core's stoppable worker thread. The file copies and moves turn its
// termination off while they run, so it is never ended half-way.
class ManageableThread : public QThread {
public:
    using QThread::QThread;
    ~ManageableThread() override;

    // Whether the calling thread is one.
    static bool IsCurrent();
    // QThread::setTerminationEnabled for the calling thread.
    static void SetTerminationEnabled(bool enabled) { QThread::setTerminationEnabled(enabled); }
};
