#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/runtime/VandrelExport.h"
#include "core/services/ClientItems.h"

namespace MXCore {

using ClientUserPtr = std::shared_ptr<ClientUser>;
using ClientGroupPtr = std::shared_ptr<ClientGroup>;
using ClientPointPtr = std::shared_ptr<ClientPoint>;
using ClientUserList = QList<ClientUserPtr>;
using ClientGroupList = QList<ClientGroupPtr>;
using ClientPointList = QList<ClientPointPtr>;

// The host's names for the database operations, one for each pure operation
// of the manager.
namespace UserDbCommandNames {
VANDREL_EXPORT extern const QString ADDITEMFORFLOWGROUP;
VANDREL_EXPORT extern const QString ADDITEMFORPOINT;
VANDREL_EXPORT extern const QString ADDPOINT;
VANDREL_EXPORT extern const QString ADDUSERTOGROUP;
VANDREL_EXPORT extern const QString GETCACHEDLDAPDATASTATUS;
VANDREL_EXPORT extern const QString CREATEGROUP;
VANDREL_EXPORT extern const QString CREATEUSER;
VANDREL_EXPORT extern const QString REPLACEUSER;
VANDREL_EXPORT extern const QString GETUSERIDBYNAME;
VANDREL_EXPORT extern const QString GETGROUPS;
VANDREL_EXPORT extern const QString GETGROUPSFORFLOWGROUP;
VANDREL_EXPORT extern const QString GETGROUPSFORPOINT;
VANDREL_EXPORT extern const QString GETGROUPSFORUSER;
VANDREL_EXPORT extern const QString GETITEMPERMISSIONS;
VANDREL_EXPORT extern const QString GETPOINTS;
VANDREL_EXPORT extern const QString GETUSERS;
VANDREL_EXPORT extern const QString GETUSERSFORFLOWGROUP;
VANDREL_EXPORT extern const QString GETUSERSFORPOINT;
VANDREL_EXPORT extern const QString GETUSERSFORGROUP;
VANDREL_EXPORT extern const QString ISCONTAINEDUSERINGROUP;
VANDREL_EXPORT extern const QString REMOVEGROUP;
VANDREL_EXPORT extern const QString REMOVEITEMFORFLOWGROUP;
VANDREL_EXPORT extern const QString REMOVEITEMFORPOINT;
VANDREL_EXPORT extern const QString REMOVELDAPGROUP;
VANDREL_EXPORT extern const QString REMOVELDAPUSER;
VANDREL_EXPORT extern const QString REMOVEPOINT;
VANDREL_EXPORT extern const QString REMOVEUSER;
VANDREL_EXPORT extern const QString REMOVEUSERFROMGROUP;
VANDREL_EXPORT extern const QString SUBMITGROUP;
VANDREL_EXPORT extern const QString SUBMITPERMISSIONS;
VANDREL_EXPORT extern const QString SUBMITUSER;
// All 31, in the order above.
VANDREL_EXPORT QStringList All();
}  // namespace UserDbCommandNames

// The system's view of the server's user database. The host derives from it
// and implements the pure operations over its own storage; the rest are the
// shorthands, the access by flow and the updates that every host shares.
// Nothing here reports errors of its own.
class VANDREL_EXPORT UserDBManager {
public:
    UserDBManager();
    virtual ~UserDBManager();

    UserDBManager(const UserDBManager&) = delete;
    UserDBManager& operator=(const UserDBManager&) = delete;

    // The database's own operations. Ids are the database's keys; -1 asks
    // the list operations for every item. An empty text given to GetPoints
    // matches any value.
    virtual qint32 GetUserIdByName(const QString& name) = 0;
    virtual bool IsContainedUserInGroup(qint32 userId, qint32 groupId, UserRoleInGroup role) = 0;
    virtual ClientGroupList GetGroupsForUser(qint32 userId) = 0;
    virtual ClientGroupList GetGroupsForPoint(qint32 pointId) = 0;
    virtual ClientGroupList GetGroupsForFlowGroup(qint32 flowGroupId) = 0;
    virtual ClientUserList GetUsersForPoint(qint32 pointId) = 0;
    virtual ClientUserList GetUsersForFlowGroup(qint32 flowGroupId) = 0;
    virtual ClientUserPtr CreateUser(const QString& name, qint32 id, bool flag) = 0;
    virtual ClientGroupPtr CreateGroup(const QString& name, qint32 id, bool flag) = 0;
    virtual bool ReplaceUser(qint32 userId, const ClientUser& user) = 0;
    virtual bool RemoveUser(qint32 userId) = 0;
    virtual bool RemoveGroup(qint32 groupId) = 0;
    virtual bool RemoveLdapUser(const QString& name) = 0;
    virtual bool RemoveLdapGroup(const QString& name) = 0;
    virtual void RemovePoint(qint32 pointId) = 0;
    virtual bool SubmitUser(const ClientUser& user) = 0;
    virtual bool SubmitGroup(const ClientGroup& group) = 0;
    virtual bool AddItemForPoint(qint32 itemId, bool isGroup, qint32 pointId) = 0;
    virtual bool RemoveItemForPoint(qint32 itemId, bool isGroup, qint32 pointId) = 0;
    virtual bool AddItemForFlowGroup(qint32 itemId, bool isGroup, qint32 flowGroupId) = 0;
    virtual bool RemoveItemForFlowGroup(qint32 itemId, bool isGroup, qint32 flowGroupId) = 0;
    virtual void AddUserToGroup(qint32 userId, qint32 groupId, UserRoleInGroup role) = 0;
    virtual qint32 GetCachedLdapDataStatus() = 0;
    virtual bool RemoveUserFromGroup(qint32 userId, qint32 groupId, UserRoleInGroup role) = 0;
    virtual bool SubmitPermissions(const BaseClientItem& item, bool isGroup) = 0;
    virtual bool GetItemPermissions(BaseClientItem& item, bool isGroup) = 0;
    virtual ClientUserList GetUsersForGroup(qint32 groupId, UserRoleInGroup role) = 0;
    virtual ClientPointPtr AddPoint(const QString& flowId, const QString& elementId, const QString& type) = 0;
    virtual ClientUserList GetUsers(qint32 userId) = 0;
    virtual ClientGroupList GetGroups(qint32 groupId) = 0;
    virtual ClientPointList GetPoints(const QString& flowId, const QString& elementId,
                                      const QString& type) = 0;

    // Which record of a flow the flow-level operations use: "Checkpoint"
    // until set.
    void SetPointType(const QString& type);
    const QString& GetPointType() const { return mPointType; }

    ClientPointPtr AddCheckpoint(const QString& flowId, const QString& elementId);
    ClientPointPtr AddSubmitPoint(const QString& flowId, const QString& elementId);
    ClientPointPtr AddPoint(const ClientPointPtr& point);
    ClientPointPtr AddFlow(const QString& flowId, const QString& type);

    ClientUserList GetAllUsers();
    ClientUserPtr GetUser(qint32 userId);
    ClientGroupList GetAllGroups();
    ClientGroupPtr GetGroup(qint32 groupId);
    ClientPointList GetAllPoints();
    ClientPointList GetAllCheckpoints();
    ClientPointList GetAllSubmitpoints();
    ClientPointPtr GetPoint(const QString& flowId, const QString& elementId);
    ClientPointList GetAllFlows();
    ClientPointList GetAllPointsForFlow(const QString& flowId);
    ClientPointList GetCheckpointsForFlow(const QString& flowId);
    ClientPointList GetSubmitPointsForFlow(const QString& flowId);

    void AddManagerToGroup(qint32 userId, qint32 groupId);
    void AddMemberToGroup(qint32 userId, qint32 groupId);
    bool RemoveManagerFromGroup(qint32 userId, qint32 groupId);
    bool RemoveMemberFromGroup(qint32 userId, qint32 groupId);
    // Removes both roles, each on its own: true when either went.
    bool RemoveItemsFromGroup(qint32 userId, qint32 groupId);
    ClientUserList GetManagersForGroup(qint32 groupId);
    ClientUserList GetMembersForGroup(qint32 groupId);

    bool AddGroupForPoint(qint32 groupId, qint32 pointId);
    bool AddUserForPoint(qint32 userId, qint32 pointId);
    bool RemoveGroupForPoint(qint32 groupId, qint32 pointId);
    bool RemoveUserForPoint(qint32 userId, qint32 pointId);
    bool AddGroupForFlowGroup(qint32 groupId, qint32 flowGroupId);
    bool AddUserForFlowGroup(qint32 userId, qint32 flowGroupId);
    bool RemoveGroupForFlowGroup(qint32 groupId, qint32 flowGroupId);
    bool RemoveUserForFlowGroup(qint32 userId, qint32 flowGroupId);
    bool GetUserPermissions(ClientUser& user);
    bool GetGroupPermissions(ClientGroup& group);
    bool SubmitUserPermissions(const ClientUser& user);
    bool SubmitGroupPermissions(const ClientGroup& group);

    // Access to a whole flow is access to its record of the current point
    // type; adding access makes the record when the flow has none.
    bool AddGroupForFlow(qint32 groupId, const QString& flowId);
    bool AddUserForFlow(qint32 userId, const QString& flowId);
    bool RemoveGroupForFlow(qint32 groupId, const QString& flowId);
    bool RemoveUserForFlow(qint32 userId, const QString& flowId);
    ClientGroupList GetGroupsForFlow(const QString& flowId);
    ClientUserList GetUsersForFlow(const QString& flowId);

    // Brings the stored points in line with the given ones: adds the missing,
    // removes the rest. Flow records are matched and added like any point
    // but never removed here, so that a list of element points keeps the
    // access to whole flows; UpdateFlows removes them.
    void UpdatePoints(const ClientPointList& points);
    // Brings the flow records in line with the given flows: removes those of
    // other flows and gives each new flow one record of either type.
    void UpdateFlows(const QStringList& flowIds);

private:
    ClientPointPtr FlowRecord(const QString& flowId);
    bool AddItemForFlow(qint32 itemId, bool isGroup, const QString& flowId);
    bool RemoveItemForFlow(qint32 itemId, bool isGroup, const QString& flowId);

    QString mPointType;
};

}  // namespace MXCore
