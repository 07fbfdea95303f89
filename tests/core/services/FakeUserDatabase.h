/*
 * Stands in for the user database by keeping users, groups, points, role memberships and access
 * grants in plain containers. Each override first appends its command name to calls, then works on
 * the containers or returns a fixed answer. A test seeds state with MakeUser, MakeGroup and Store,
 * which add no entry of their own to calls, runs the code under test, and then checks calls,
 * submitted and the containers. Forget empties the two records but keeps the seeded state, so it
 * belongs between the setup and the part being checked.
 */
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <utility>

#include "core/services/UserDBManager.h"

namespace usertest {

using namespace MXCore;

// An in-memory user database that records every call by its command name,
// with the arguments that matter to the tests.
class FakeUserDatabase : public UserDBManager {
public:
    // One entry per override call, in call order. Some entries carry a suffix joined to the
    // command name: a point id, G or U for group or user, a role number, or the three strings
    // given to AddPoint.
    QStringList calls;
    // Ordered by id, so the lookups below return users in ascending id, which for MakeUser is the
    // order of creation.
    std::map<qint32, ClientUserPtr> users;
    std::map<qint32, ClientGroupPtr> groups;
    ClientPointList points;
    // (user id, group id, role) triples.
    QSet<std::pair<qint32, std::pair<qint32, qint32>>> roles;
    // (item id, group flag, point id) grants.
    QSet<std::pair<std::pair<qint32, bool>, qint32>> grants;
    // One counter serves users, groups and points: if the first user gets 100, a group made next
    // gets 101. Objects made here therefore never share an id across kinds.
    qint32 nextId = 100;
    // When set, AddPoint still records its call but stores nothing, uses up no id and returns
    // null.
    bool failAddPoint = false;
    bool failCreateUser = false;
    // What each submit saw: the user's values at the time.
    QList<QList<QVariant>> submitted;

    // The name is set by a round trip through the value list, where index 1 is taken to be the
    // name. A change to the order in which ClientUser serializes its values has to be followed
    // here.
    ClientUserPtr MakeUser(const QString& name) {
        auto user = std::make_shared<ClientUser>(this, nextId++);
        QList<QVariant> values = user->Serialize();
        values[1] = name;
        user->Deserialize(values);
        users[user->GetId()] = user;
        return user;
    }
    // Works like MakeUser, but also writes index 5 as the LDAP flag, so this depends on two
    // positions in the group's value list.
    ClientGroupPtr MakeGroup(const QString& name, bool ldap = false) {
        auto group = std::make_shared<ClientGroup>(this, nextId++);
        QList<QVariant> values = group->Serialize();
        values[1] = name;
        values[5] = ldap;
        group->Deserialize(values);
        groups[group->GetId()] = group;
        return group;
    }
    // Does not look for an existing point: two calls with the same three strings give two points
    // with different ids.
    ClientPointPtr Store(const QString& flowId, const QString& elementId, const QString& type) {
        auto point = std::make_shared<ClientPoint>(nextId++, flowId, elementId, type);
        points.append(point);
        return point;
    }
    // Counts whole entries that are equal to the command. For a command recorded with a suffix,
    // the caller has to pass the suffix too, or the count is 0.
    int Count(const QString& command) const { return int(calls.count(command)); }
    void Forget() {
        calls.clear();
        submitted.clear();
    }

    // Walks users by id, so of two users with the same name the one with the lower id is found. -1
    // means that there is none.
    qint32 GetUserIdByName(const QString& name) override {
        calls << UserDbCommandNames::GETUSERIDBYNAME;
        for (const auto& [id, user] : users)
            if (user->GetName() == name) return id;
        return -1;
    }
    // The role is part of the key: a user stored under one role is not found when asked for under
    // another.
    bool IsContainedUserInGroup(qint32 userId, qint32 groupId, UserRoleInGroup role) override {
        calls << UserDbCommandNames::ISCONTAINEDUSERINGROUP;
        return roles.contains({userId, {groupId, qint32(role)}});
    }
    ClientGroupList GetGroupsForUser(qint32) override {
        calls << UserDbCommandNames::GETGROUPSFORUSER;
        return {};
    }
    // The flag inside the grant separates the kinds. With the grant ((101, true), 102), point 102
    // lists group 101 here, while GetUsersForPoint(102) does not take it for a user.
    ClientGroupList GetGroupsForPoint(qint32 pointId) override {
        calls << UserDbCommandNames::GETGROUPSFORPOINT + QString::number(pointId);
        ClientGroupList found;
        for (const auto& [id, group] : groups)
            if (grants.contains({{id, true}, pointId})) found << group;
        return found;
    }
    ClientGroupList GetGroupsForFlowGroup(qint32) override {
        calls << UserDbCommandNames::GETGROUPSFORFLOWGROUP;
        return {};
    }
    ClientUserList GetUsersForPoint(qint32 pointId) override {
        calls << UserDbCommandNames::GETUSERSFORPOINT + QString::number(pointId);
        ClientUserList found;
        for (const auto& [id, user] : users)
            if (grants.contains({{id, false}, pointId})) found << user;
        return found;
    }
    ClientUserList GetUsersForFlowGroup(qint32) override {
        calls << UserDbCommandNames::GETUSERSFORFLOWGROUP;
        return {};
    }
    // The attempt is recorded before the failure switch is read, so a test can see that a creation
    // was tried even when it gets null back.
    ClientUserPtr CreateUser(const QString& name, qint32, bool) override {
        calls << UserDbCommandNames::CREATEUSER;
        if (failCreateUser) return nullptr;
        return MakeUser(name);
    }
    // Passes on only the name, so the new group has the LDAP flag false whatever the caller gave
    // as the last argument.
    ClientGroupPtr CreateGroup(const QString& name, qint32, bool) override {
        calls << UserDbCommandNames::CREATEGROUP;
        return MakeGroup(name);
    }
    bool ReplaceUser(qint32, const ClientUser&) override {
        calls << UserDbCommandNames::REPLACEUSER;
        return false;
    }
    // False means that the id was unknown. Entries in roles and grants that name the user stay;
    // the list lookups walk users and so stop returning it, while IsContainedUserInGroup reads
    // roles alone.
    bool RemoveUser(qint32 userId) override {
        calls << UserDbCommandNames::REMOVEUSER;
        return users.erase(userId) > 0;
    }
    bool RemoveGroup(qint32 groupId) override {
        calls << UserDbCommandNames::REMOVEGROUP;
        return groups.erase(groupId) > 0;
    }
    bool RemoveLdapUser(const QString&) override {
        calls << UserDbCommandNames::REMOVELDAPUSER;
        return false;
    }
    bool RemoveLdapGroup(const QString&) override {
        calls << UserDbCommandNames::REMOVELDAPGROUP;
        return false;
    }
    void RemovePoint(qint32 pointId) override {
        calls << UserDbCommandNames::REMOVEPOINT + QString::number(pointId);
        points.removeIf([pointId](const ClientPointPtr& p) { return p->GetPointId() == pointId; });
    }
    bool SubmitUser(const ClientUser& user) override {
        calls << UserDbCommandNames::SUBMITUSER;
        submitted << user.Serialize();
        return true;
    }
    // Shares submitted with SubmitUser and SubmitPermissions, so a test tells the entries apart by
    // their order in calls.
    bool SubmitGroup(const ClientGroup& group) override {
        calls << UserDbCommandNames::SUBMITGROUP;
        submitted << group.Serialize();
        return true;
    }
    // Granting the same thing twice leaves one grant in the set and returns true both times,
    // whereas RemoveItemForPoint returns true only if the grant was there.
    bool AddItemForPoint(qint32 itemId, bool isGroup, qint32 pointId) override {
        calls << UserDbCommandNames::ADDITEMFORPOINT + QString::number(pointId);
        grants.insert({{itemId, isGroup}, pointId});
        return true;
    }
    bool RemoveItemForPoint(qint32 itemId, bool isGroup, qint32 pointId) override {
        calls << UserDbCommandNames::REMOVEITEMFORPOINT + QString::number(pointId);
        return grants.remove({{itemId, isGroup}, pointId});
    }
    bool AddItemForFlowGroup(qint32, bool isGroup, qint32) override {
        calls << UserDbCommandNames::ADDITEMFORFLOWGROUP + (isGroup ? "G" : "U");
        return true;
    }
    bool RemoveItemForFlowGroup(qint32, bool isGroup, qint32) override {
        calls << UserDbCommandNames::REMOVEITEMFORFLOWGROUP + (isGroup ? "G" : "U");
        return true;
    }
    void AddUserToGroup(qint32 userId, qint32 groupId, UserRoleInGroup role) override {
        calls << UserDbCommandNames::ADDUSERTOGROUP;
        roles.insert({userId, {groupId, qint32(role)}});
    }
    qint32 GetCachedLdapDataStatus() override {
        calls << UserDbCommandNames::GETCACHEDLDAPDATASTATUS;
        return 0;
    }
    bool RemoveUserFromGroup(qint32 userId, qint32 groupId, UserRoleInGroup role) override {
        calls << UserDbCommandNames::REMOVEUSERFROMGROUP + QString::number(qint32(role));
        return roles.remove({userId, {groupId, qint32(role)}});
    }
    bool SubmitPermissions(const BaseClientItem& item, bool isGroup) override {
        calls << UserDbCommandNames::SUBMITPERMISSIONS + (isGroup ? "G" : "U");
        submitted << item.Serialize();
        return true;
    }
    // Leaves the item untouched and reports success, so the caller goes on with the permissions
    // that the item already had.
    bool GetItemPermissions(BaseClientItem&, bool isGroup) override {
        calls << UserDbCommandNames::GETITEMPERMISSIONS + (isGroup ? "G" : "U");
        return true;
    }
    ClientUserList GetUsersForGroup(qint32 groupId, UserRoleInGroup role) override {
        calls << UserDbCommandNames::GETUSERSFORGROUP;
        ClientUserList found;
        for (const auto& [id, user] : users)
            if (roles.contains({id, {groupId, qint32(role)}})) found << user;
        return found;
    }
    // For flow "f", element "e" and type "t" the entry is the command name followed by " f/e/t".
    ClientPointPtr AddPoint(const QString& flowId, const QString& elementId, const QString& type) override {
        calls << UserDbCommandNames::ADDPOINT + " " + flowId + "/" + elementId + "/" + type;
        if (failAddPoint) return nullptr;
        return Store(flowId, elementId, type);
    }
    // -1 asks for all users; any other id gives a list of at most one, empty if the id is unknown.
    // GetGroups follows the same rule.
    ClientUserList GetUsers(qint32 userId) override {
        calls << UserDbCommandNames::GETUSERS;
        ClientUserList found;
        for (const auto& [id, user] : users)
            if (userId == -1 || id == userId) found << user;
        return found;
    }
    ClientGroupList GetGroups(qint32 groupId) override {
        calls << UserDbCommandNames::GETGROUPS;
        ClientGroupList found;
        for (const auto& [id, group] : groups)
            if (groupId == -1 || id == groupId) found << group;
        return found;
    }
    // An empty string leaves its criterion out and the others must all match: ("f", "", "") gives
    // each point of flow "f", and three empty strings give all points.
    ClientPointList GetPoints(const QString& flowId, const QString& elementId, const QString& type) override {
        calls << UserDbCommandNames::GETPOINTS;
        ClientPointList found;
        for (const ClientPointPtr& p : points)
            if ((flowId.isEmpty() || p->GetFlowId() == flowId) &&
                (elementId.isEmpty() || p->GetElementId() == elementId) &&
                (type.isEmpty() || p->GetType() == type))
                found << p;
        return found;
    }
    using UserDBManager::AddPoint;
};

}  // namespace usertest
