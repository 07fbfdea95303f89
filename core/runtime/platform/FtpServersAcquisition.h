#pragma once

#include <QMap>
#include <QMutex>
#include <QString>

#include "core/runtime/VandrelExport.h"

// Limits how many connections the process's FTP work opens to one server at
// a time: a counter per server name (exact, case-sensitive). A caller asks
// for a connection and hears yes or no at once; it never waits.
class VANDREL_EXPORT FtpServersAcquisition {
public:
    static FtpServersAcquisition& instance();

    // Granted while fewer than the maximum (at least 1) are held; the first
    // request for a server always is.
    bool acquire(const QString& server);
    // Gives one back. A server never acquired, or with none held, is
    // reported and left as it is.
    void release(const QString& server);
    // For every server, existing and future; counts above a lowered maximum
    // are worked down by releases.
    void setMaxConnections(int maximum);

    FtpServersAcquisition(const FtpServersAcquisition&) = delete;
    FtpServersAcquisition& operator=(const FtpServersAcquisition&) = delete;

private:
    FtpServersAcquisition() = default;

    QMutex lock;
    QMap<QString, int> counts;
    int maxConnections = 0;
};
