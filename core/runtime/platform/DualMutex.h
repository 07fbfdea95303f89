#pragma once

#include <QMutex>
#include <QtGlobal>

#include "core/runtime/VandrelExport.h"

// One process-wide lock with two sides, true and false: any number of
// threads may hold one side at once, never both sides together. Waiters
// poll every 100 ms; there is no fairness between the sides. A side may be
// released by another thread than the one that took it.
class VANDREL_EXPORT DualMutex {
public:
    DualMutex() = delete;

    static void lock(bool side);
    static void unlock(bool side);

    // 0 free; n > 0 held n times by the true side; -n by the false side.
    // Read and written under mtx only.
    static qint32 state;
    static QMutex mtx;
};

// Holds one side of the lock for its scope.
class VANDREL_EXPORT DualMutexLocker {
public:
    explicit DualMutexLocker(bool side);
    ~DualMutexLocker();
    DualMutexLocker(const DualMutexLocker&) = delete;
    DualMutexLocker& operator=(const DualMutexLocker&) = delete;

private:
    bool side;
};
