#include "core/runtime/platform/DualMutex.h"

#include <QThread>

qint32 DualMutex::state = 0;
QMutex DualMutex::mtx;

namespace {

constexpr unsigned long kPollMs = 100;

}  // namespace

void DualMutex::lock(bool side) {
    for (;;) {
        {
            QMutexLocker hold(&mtx);
            if (side && state >= 0) {
                ++state;
                return;
            }
            if (!side && state <= 0) {
                --state;
                return;
            }
        }
        // A release wakes nobody: the side is tested again after the pause.
        QThread::msleep(kPollMs);
    }
}

void DualMutex::unlock(bool side) {
    QMutexLocker hold(&mtx);
    state += side ? -1 : 1;
}

DualMutexLocker::DualMutexLocker(bool side) : side(side) { DualMutex::lock(side); }

DualMutexLocker::~DualMutexLocker() { DualMutex::unlock(side); }
