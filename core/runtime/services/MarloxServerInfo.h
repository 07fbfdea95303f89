#pragma once

#include <QMap>
#include <QMutex>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// What a client knows of the server it talks to. Every operation takes the
// record's own lock; getters hand out copies.
class VANDREL_EXPORT MarloxServerInfo {
public:
    // The host's values beyond 0; the record stores whatever it is given.
    enum ServerPlatform : int { UnknownPlatform = 0 };
    enum InternalServiceStatus : int { UnknownStatus = 0 };

    MarloxServerInfo();
    MarloxServerInfo(const MarloxServerInfo&) = delete;
    MarloxServerInfo& operator=(const MarloxServerInfo&) = delete;

    QString getServerName() const;
    void setServerName(const QString& name);
    QString getStatus() const;
    void setStatus(const QString& status);
    QString getActiveTasks() const;
    void setActiveTasks(const QString& tasks);
    int getActiveFlowsState() const;
    void setActiveFlowsState(int state);
    int getScheduledFlowsState() const;
    void setScheduledFlowsState(int state);
    // Counts a change of the active (true) or scheduled flows: 0 jumps to 2,
    // anything else goes up by one.
    void setModifiedFlowsState(bool active);
    ServerPlatform getServerPlatform() const;
    void setServerPlatform(ServerPlatform platform);
    bool getReadOnlyUser() const;
    void setReadOnlyUser(bool readOnly);

    QMap<QString, InternalServiceStatus> getInternalServiceStatusMap() const;
    void resetInternalServiceStatusMap();
    InternalServiceStatus getInternalServiceStatus(const QString& service) const;
    void setInternalServiceStatus(const QString& service, InternalServiceStatus status);

private:
    QString serverName;
    QString status;
    QString activeTasks;
    int activeFlowsState = 0;
    int scheduledFlowsState = 0;
    int serverPlatform = UnknownPlatform;
    bool readOnlyUser = false;
    QMap<QString, InternalServiceStatus> services;
    mutable QMutex lock;
};

}  // namespace MXCore
