#include "core/runtime/platform/FtpServersAcquisition.h"

#include <QMutexLocker>

#include "core/runtime/logging/CoreDiagnostics.h"

FtpServersAcquisition& FtpServersAcquisition::instance() {
    static FtpServersAcquisition acquisition;
    return acquisition;
}

bool FtpServersAcquisition::acquire(const QString& server) {
    QMutexLocker hold(&lock);
    auto it = counts.find(server);
    if (it == counts.end()) {
        counts.insert(server, 1);
        return true;
    }
    // One connection is always allowed, as the first one is: with the
    // maximum below 1, a server released to 0 could never be used again.
    if (it.value() < qMax(maxConnections, 1)) {
        ++it.value();
        return true;
    }
    return false;
}

void FtpServersAcquisition::release(const QString& server) {
    {
        QMutexLocker hold(&lock);
        auto it = counts.find(server);
        // A release with none held would let the next acquire exceed the
        // maximum; it is refused like one of a server never acquired.
        if (it != counts.end() && it.value() > 0) {
            --it.value();
            return;
        }
    }
    _log_assert(QStringLiteral("Trying to release the server which was not acquired: ") + server,
                QStringLiteral("release"));
}

void FtpServersAcquisition::setMaxConnections(int maximum) {
    QMutexLocker hold(&lock);
    maxConnections = maximum;
}
