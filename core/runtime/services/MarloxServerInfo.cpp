#include "core/runtime/services/MarloxServerInfo.h"

#include <QMutexLocker>

namespace MXCore {

MarloxServerInfo::MarloxServerInfo() = default;

QString MarloxServerInfo::getServerName() const {
    QMutexLocker hold(&lock);
    return serverName;
}

void MarloxServerInfo::setServerName(const QString& name) {
    QMutexLocker hold(&lock);
    serverName = name;
}

QString MarloxServerInfo::getStatus() const {
    QMutexLocker hold(&lock);
    return status;
}

void MarloxServerInfo::setStatus(const QString& text) {
    QMutexLocker hold(&lock);
    status = text;
}

QString MarloxServerInfo::getActiveTasks() const {
    QMutexLocker hold(&lock);
    return activeTasks;
}

void MarloxServerInfo::setActiveTasks(const QString& tasks) {
    QMutexLocker hold(&lock);
    activeTasks = tasks;
}

int MarloxServerInfo::getActiveFlowsState() const {
    QMutexLocker hold(&lock);
    return activeFlowsState;
}

void MarloxServerInfo::setActiveFlowsState(int state) {
    QMutexLocker hold(&lock);
    activeFlowsState = state;
}

int MarloxServerInfo::getScheduledFlowsState() const {
    QMutexLocker hold(&lock);
    return scheduledFlowsState;
}

void MarloxServerInfo::setScheduledFlowsState(int state) {
    QMutexLocker hold(&lock);
    scheduledFlowsState = state;
}

void MarloxServerInfo::setModifiedFlowsState(bool active) {
    QMutexLocker hold(&lock);
    int& counter = active ? activeFlowsState : scheduledFlowsState;
    counter = counter == 0 ? 2 : counter + 1;
}

MarloxServerInfo::ServerPlatform MarloxServerInfo::getServerPlatform() const {
    QMutexLocker hold(&lock);
    return static_cast<ServerPlatform>(serverPlatform);
}

void MarloxServerInfo::setServerPlatform(ServerPlatform platform) {
    QMutexLocker hold(&lock);
    serverPlatform = platform;
}

bool MarloxServerInfo::getReadOnlyUser() const {
    QMutexLocker hold(&lock);
    return readOnlyUser;
}

void MarloxServerInfo::setReadOnlyUser(bool readOnly) {
    QMutexLocker hold(&lock);
    readOnlyUser = readOnly;
}

QMap<QString, MarloxServerInfo::InternalServiceStatus> MarloxServerInfo::getInternalServiceStatusMap() const {
    QMutexLocker hold(&lock);
    return services;
}

void MarloxServerInfo::resetInternalServiceStatusMap() {
    QMutexLocker hold(&lock);
    // A shared map is dropped, so copies handed out keep their entries.
    services = QMap<QString, InternalServiceStatus>();
}

MarloxServerInfo::InternalServiceStatus MarloxServerInfo::getInternalServiceStatus(
    const QString& service) const {
    QMutexLocker hold(&lock);
    return services.value(service, UnknownStatus);
}

void MarloxServerInfo::setInternalServiceStatus(const QString& service, InternalServiceStatus value) {
    QMutexLocker hold(&lock);
    services.insert(service, value);
}

}  // namespace MXCore
