#include "core/services/UserDBManager.h"

#include <QHash>

#include "core/vocabulary/XMLValues.h"

namespace MXCore {

namespace UserDbCommandNames {
const QString ADDITEMFORFLOWGROUP = QStringLiteral("ADDITEMFORFLOWGROUP");
const QString ADDITEMFORPOINT = QStringLiteral("ADDITEMFORPOINT");
const QString ADDPOINT = QStringLiteral("ADDPOINT");
const QString ADDUSERTOGROUP = QStringLiteral("ADDUSERTOGROUP");
const QString GETCACHEDLDAPDATASTATUS = QStringLiteral("GETCACHEDLDAPDATASTATUS");
const QString CREATEGROUP = QStringLiteral("CREATEGROUP");
const QString CREATEUSER = QStringLiteral("CREATEUSER");
const QString REPLACEUSER = QStringLiteral("REPLACEUSER");
const QString GETUSERIDBYNAME = QStringLiteral("GETUSERIDBYNAME");
const QString GETGROUPS = QStringLiteral("GETGROUPS");
const QString GETGROUPSFORFLOWGROUP = QStringLiteral("GETGROUPSFORFLOWGROUP");
const QString GETGROUPSFORPOINT = QStringLiteral("GETGROUPSFORPOINT");
const QString GETGROUPSFORUSER = QStringLiteral("GETGROUPSFORUSER");
const QString GETITEMPERMISSIONS = QStringLiteral("GETITEMPERMISSIONS");
const QString GETPOINTS = QStringLiteral("GETPOINTS");
const QString GETUSERS = QStringLiteral("GETUSERS");
const QString GETUSERSFORFLOWGROUP = QStringLiteral("GETUSERSFORFLOWGROUP");
const QString GETUSERSFORPOINT = QStringLiteral("GETUSERSFORPOINT");
const QString GETUSERSFORGROUP = QStringLiteral("GETUSERSFORGROUP");
const QString ISCONTAINEDUSERINGROUP = QStringLiteral("ISCONTAINEDUSERINGROUP");
const QString REMOVEGROUP = QStringLiteral("REMOVEGROUP");
const QString REMOVEITEMFORFLOWGROUP = QStringLiteral("REMOVEITEMFORFLOWGROUP");
const QString REMOVEITEMFORPOINT = QStringLiteral("REMOVEITEMFORPOINT");
const QString REMOVELDAPGROUP = QStringLiteral("REMOVELDAPGROUP");
const QString REMOVELDAPUSER = QStringLiteral("REMOVELDAPUSER");
const QString REMOVEPOINT = QStringLiteral("REMOVEPOINT");
const QString REMOVEUSER = QStringLiteral("REMOVEUSER");
const QString REMOVEUSERFROMGROUP = QStringLiteral("REMOVEUSERFROMGROUP");
const QString SUBMITGROUP = QStringLiteral("SUBMITGROUP");
const QString SUBMITPERMISSIONS = QStringLiteral("SUBMITPERMISSIONS");
const QString SUBMITUSER = QStringLiteral("SUBMITUSER");

QStringList All() {
    return {ADDITEMFORFLOWGROUP,
            ADDITEMFORPOINT,
            ADDPOINT,
            ADDUSERTOGROUP,
            GETCACHEDLDAPDATASTATUS,
            CREATEGROUP,
            CREATEUSER,
            REPLACEUSER,
            GETUSERIDBYNAME,
            GETGROUPS,
            GETGROUPSFORFLOWGROUP,
            GETGROUPSFORPOINT,
            GETGROUPSFORUSER,
            GETITEMPERMISSIONS,
            GETPOINTS,
            GETUSERS,
            GETUSERSFORFLOWGROUP,
            GETUSERSFORPOINT,
            GETUSERSFORGROUP,
            ISCONTAINEDUSERINGROUP,
            REMOVEGROUP,
            REMOVEITEMFORFLOWGROUP,
            REMOVEITEMFORPOINT,
            REMOVELDAPGROUP,
            REMOVELDAPUSER,
            REMOVEPOINT,
            REMOVEUSER,
            REMOVEUSERFROMGROUP,
            SUBMITGROUP,
            SUBMITPERMISSIONS,
            SUBMITUSER};
}
}  // namespace UserDbCommandNames

namespace {

const QString kFlowElement = QStringLiteral("0");

template <typename T>
std::shared_ptr<T> First(const QList<std::shared_ptr<T>>& items) {
    return items.isEmpty() ? nullptr : items.first();
}

}  // namespace

UserDBManager::UserDBManager() : mPointType(XMLValues::CHECKPOINT) {}

UserDBManager::~UserDBManager() = default;

void UserDBManager::SetPointType(const QString& type) { mPointType = type; }

ClientPointPtr UserDBManager::AddCheckpoint(const QString& flowId, const QString& elementId) {
    return AddPoint(flowId, elementId, XMLValues::CHECKPOINT);
}

ClientPointPtr UserDBManager::AddSubmitPoint(const QString& flowId, const QString& elementId) {
    return AddPoint(flowId, elementId, XMLValues::SUBMITPOINT);
}

ClientPointPtr UserDBManager::AddPoint(const ClientPointPtr& point) {
    if (!point) return nullptr;
    return AddPoint(point->GetFlowId(), point->GetElementId(), point->GetType());
}

ClientPointPtr UserDBManager::AddFlow(const QString& flowId, const QString& type) {
    return AddPoint(flowId, kFlowElement, type);
}

ClientUserList UserDBManager::GetAllUsers() { return GetUsers(-1); }

ClientUserPtr UserDBManager::GetUser(qint32 userId) { return First(GetUsers(userId)); }

ClientGroupList UserDBManager::GetAllGroups() { return GetGroups(-1); }

ClientGroupPtr UserDBManager::GetGroup(qint32 groupId) { return First(GetGroups(groupId)); }

ClientPointList UserDBManager::GetAllPoints() { return GetPoints(QString(), QString(), QString()); }

ClientPointList UserDBManager::GetAllCheckpoints() {
    return GetPoints(QString(), QString(), XMLValues::CHECKPOINT);
}

ClientPointList UserDBManager::GetAllSubmitpoints() {
    return GetPoints(QString(), QString(), XMLValues::SUBMITPOINT);
}

ClientPointPtr UserDBManager::GetPoint(const QString& flowId, const QString& elementId) {
    return First(GetPoints(flowId, elementId, QString()));
}

ClientPointList UserDBManager::GetAllFlows() { return GetPoints(QString(), kFlowElement, QString()); }

ClientPointList UserDBManager::GetAllPointsForFlow(const QString& flowId) {
    return GetPoints(flowId, QString(), QString());
}

ClientPointList UserDBManager::GetCheckpointsForFlow(const QString& flowId) {
    return GetPoints(flowId, QString(), XMLValues::CHECKPOINT);
}

ClientPointList UserDBManager::GetSubmitPointsForFlow(const QString& flowId) {
    return GetPoints(flowId, QString(), XMLValues::SUBMITPOINT);
}

void UserDBManager::AddManagerToGroup(qint32 userId, qint32 groupId) {
    AddUserToGroup(userId, groupId, UserRoleInGroup::Manager);
}

void UserDBManager::AddMemberToGroup(qint32 userId, qint32 groupId) {
    AddUserToGroup(userId, groupId, UserRoleInGroup::Member);
}

bool UserDBManager::RemoveManagerFromGroup(qint32 userId, qint32 groupId) {
    return RemoveUserFromGroup(userId, groupId, UserRoleInGroup::Manager);
}

bool UserDBManager::RemoveMemberFromGroup(qint32 userId, qint32 groupId) {
    return RemoveUserFromGroup(userId, groupId, UserRoleInGroup::Member);
}

bool UserDBManager::RemoveItemsFromGroup(qint32 userId, qint32 groupId) {
    // A plain member holds no manager role to remove: each role goes on its own.
    const bool manager = RemoveManagerFromGroup(userId, groupId);
    const bool member = RemoveMemberFromGroup(userId, groupId);
    return manager || member;
}

ClientUserList UserDBManager::GetManagersForGroup(qint32 groupId) {
    return GetUsersForGroup(groupId, UserRoleInGroup::Manager);
}

ClientUserList UserDBManager::GetMembersForGroup(qint32 groupId) {
    return GetUsersForGroup(groupId, UserRoleInGroup::Member);
}

bool UserDBManager::AddGroupForPoint(qint32 groupId, qint32 pointId) {
    return AddItemForPoint(groupId, true, pointId);
}

bool UserDBManager::AddUserForPoint(qint32 userId, qint32 pointId) {
    return AddItemForPoint(userId, false, pointId);
}

bool UserDBManager::RemoveGroupForPoint(qint32 groupId, qint32 pointId) {
    return RemoveItemForPoint(groupId, true, pointId);
}

bool UserDBManager::RemoveUserForPoint(qint32 userId, qint32 pointId) {
    return RemoveItemForPoint(userId, false, pointId);
}

bool UserDBManager::AddGroupForFlowGroup(qint32 groupId, qint32 flowGroupId) {
    return AddItemForFlowGroup(groupId, true, flowGroupId);
}

bool UserDBManager::AddUserForFlowGroup(qint32 userId, qint32 flowGroupId) {
    return AddItemForFlowGroup(userId, false, flowGroupId);
}

bool UserDBManager::RemoveGroupForFlowGroup(qint32 groupId, qint32 flowGroupId) {
    return RemoveItemForFlowGroup(groupId, true, flowGroupId);
}

bool UserDBManager::RemoveUserForFlowGroup(qint32 userId, qint32 flowGroupId) {
    return RemoveItemForFlowGroup(userId, false, flowGroupId);
}

bool UserDBManager::GetUserPermissions(ClientUser& user) { return GetItemPermissions(user, false); }

bool UserDBManager::GetGroupPermissions(ClientGroup& group) { return GetItemPermissions(group, true); }

bool UserDBManager::SubmitUserPermissions(const ClientUser& user) { return SubmitPermissions(user, false); }

bool UserDBManager::SubmitGroupPermissions(const ClientGroup& group) {
    return SubmitPermissions(group, true);
}

ClientPointPtr UserDBManager::FlowRecord(const QString& flowId) {
    return First(GetPoints(flowId, kFlowElement, mPointType));
}

bool UserDBManager::AddItemForFlow(qint32 itemId, bool isGroup, const QString& flowId) {
    ClientPointPtr record = FlowRecord(flowId);
    if (!record) record = AddPoint(flowId, kFlowElement, mPointType);
    if (!record) return false;
    return AddItemForPoint(itemId, isGroup, record->GetPointId());
}

bool UserDBManager::RemoveItemForFlow(qint32 itemId, bool isGroup, const QString& flowId) {
    const ClientPointPtr record = FlowRecord(flowId);
    return record && RemoveItemForPoint(itemId, isGroup, record->GetPointId());
}

bool UserDBManager::AddGroupForFlow(qint32 groupId, const QString& flowId) {
    return AddItemForFlow(groupId, true, flowId);
}

bool UserDBManager::AddUserForFlow(qint32 userId, const QString& flowId) {
    return AddItemForFlow(userId, false, flowId);
}

bool UserDBManager::RemoveGroupForFlow(qint32 groupId, const QString& flowId) {
    return RemoveItemForFlow(groupId, true, flowId);
}

bool UserDBManager::RemoveUserForFlow(qint32 userId, const QString& flowId) {
    return RemoveItemForFlow(userId, false, flowId);
}

ClientGroupList UserDBManager::GetGroupsForFlow(const QString& flowId) {
    const ClientPointPtr record = FlowRecord(flowId);
    return record ? GetGroupsForPoint(record->GetPointId()) : ClientGroupList();
}

ClientUserList UserDBManager::GetUsersForFlow(const QString& flowId) {
    const ClientPointPtr record = FlowRecord(flowId);
    return record ? GetUsersForPoint(record->GetPointId()) : ClientUserList();
}

namespace {

// A point's identity for matching: flow, element and type, exact texts.
struct PointKey {
    QString flowId;
    QString elementId;
    QString type;
    bool operator==(const PointKey&) const = default;
};

size_t qHash(const PointKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.flowId, key.elementId, key.type);
}

PointKey KeyOf(const ClientPoint& point) {
    return {point.GetFlowId(), point.GetElementId(), point.GetType()};
}

}  // namespace

void UserDBManager::UpdatePoints(const ClientPointList& points) {
    ClientPointList stored = GetAllPoints();
    // The stored points by identity, each identity with the positions of its
    // copies in stored order, so that every given point takes the first copy
    // left, in time linear in both lists.
    QHash<PointKey, QList<qsizetype>> positions;
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (stored[i]) positions[KeyOf(*stored[i])].append(i);
    QHash<PointKey, qsizetype> taken;
    QList<bool> matched(stored.size(), false);
    for (const ClientPointPtr& point : points) {
        if (!point) continue;
        const PointKey key = KeyOf(*point);
        const auto found = positions.constFind(key);
        qsizetype& next = taken[key];
        if (found != positions.constEnd() && next < found->size()) {
            matched[(*found)[next]] = true;
            ++next;
        } else {
            AddPoint(point->GetFlowId(), point->GetElementId(), point->GetType());
        }
    }
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (matched[i] || !stored[i]) continue;
        if (stored[i]->GetElementId() == kFlowElement) continue;
        RemovePoint(stored[i]->GetPointId());
    }
}

void UserDBManager::UpdateFlows(const QStringList& flowIds) {
    // Insertion order stands in for the set's own order, so that the records
    // are added in the order the flows were given.
    QHash<QString, bool> known;
    QStringList fresh;
    for (const QString& flowId : flowIds)
        if (!known.contains(flowId)) {
            known.insert(flowId, false);
            fresh.append(flowId);
        }
    for (const ClientPointPtr& record : GetAllFlows()) {
        if (!record) continue;
        const auto found = known.find(record->GetFlowId());
        if (found != known.end())
            *found = true;
        else
            RemovePoint(record->GetPointId());
    }
    for (const QString& flowId : fresh) {
        if (known.value(flowId)) continue;
        AddPoint(flowId, kFlowElement, XMLValues::CHECKPOINT);
        AddPoint(flowId, kFlowElement, XMLValues::SUBMITPOINT);
    }
}

}  // namespace MXCore
