#pragma once

#include <QMetaType>
#include <QThread>

#include "base/core/VandrelExport.h"

// The worker thread that may be stopped by force. Operations that must not
// be cut half-way (the file copies and moves) turn its termination off while
// they run; on any other thread they run unchanged.
class VANDREL_EXPORT ManageableThread : public QThread {
    Q_OBJECT

public:
    ManageableThread();
    ~ManageableThread() override;

    // Whether the calling thread is one, by Qt's object cast.
    static bool IsCurrent();

    // Termination of the calling thread off for the guard's life when that
    // thread is a ManageableThread, and on again at its end, however the
    // guarded operation ends.
    class VANDREL_EXPORT TerminationGuard {
    public:
        TerminationGuard();
        ~TerminationGuard();
        TerminationGuard(const TerminationGuard&) = delete;
        TerminationGuard& operator=(const TerminationGuard&) = delete;

    private:
        bool disabled;
    };
};

Q_DECLARE_METATYPE(ManageableThread*)
