/*
 * Runs the user database's convenience calls against a fake that logs each command in calls and
 * keeps points, grants and roles in memory. The tests check both sides: which commands go out and
 * in what order, and what is stored afterwards. Forget empties the log, so a test calls it between
 * preparing data and the step it measures. A flow is itself stored as a point with the element id
 * "0", and the flow tests and both update tests rest on that rule.
 */
#include <gtest/gtest.h>

#include "core/services/FakeUserDatabase.h"
#include "core/services/UserDBManager.h"

namespace {

using namespace MXCore;
using usertest::FakeUserDatabase;

// A logged point reads "ADDPOINT flow/element/type". The space at the end belongs to the entry,
// and the helper Added filters by this same prefix.
const QString kAddPoint = QStringLiteral("ADDPOINT ");

// The list is compared as a whole, so position counts as well as spelling. It is not in
// alphabetical order: GETCACHEDLDAPDATASTATUS stands before CREATEGROUP. A new command needs its
// entry here at the same place as in the table.
TEST(UserDBManager, CommandNamesAsTabled) {
    const QStringList expected = {"ADDITEMFORFLOWGROUP",
                                  "ADDITEMFORPOINT",
                                  "ADDPOINT",
                                  "ADDUSERTOGROUP",
                                  "GETCACHEDLDAPDATASTATUS",
                                  "CREATEGROUP",
                                  "CREATEUSER",
                                  "REPLACEUSER",
                                  "GETUSERIDBYNAME",
                                  "GETGROUPS",
                                  "GETGROUPSFORFLOWGROUP",
                                  "GETGROUPSFORPOINT",
                                  "GETGROUPSFORUSER",
                                  "GETITEMPERMISSIONS",
                                  "GETPOINTS",
                                  "GETUSERS",
                                  "GETUSERSFORFLOWGROUP",
                                  "GETUSERSFORPOINT",
                                  "GETUSERSFORGROUP",
                                  "ISCONTAINEDUSERINGROUP",
                                  "REMOVEGROUP",
                                  "REMOVEITEMFORFLOWGROUP",
                                  "REMOVEITEMFORPOINT",
                                  "REMOVELDAPGROUP",
                                  "REMOVELDAPUSER",
                                  "REMOVEPOINT",
                                  "REMOVEUSER",
                                  "REMOVEUSERFROMGROUP",
                                  "SUBMITGROUP",
                                  "SUBMITPERMISSIONS",
                                  "SUBMITUSER"};
    EXPECT_EQ(UserDbCommandNames::All(), expected);
    EXPECT_EQ(UserDbCommandNames::SUBMITUSER, "SUBMITUSER");
    EXPECT_EQ(UserDbCommandNames::GETCACHEDLDAPDATASTATUS, "GETCACHEDLDAPDATASTATUS");
}

TEST(UserDBManager, ShorthandsForwardWithTheirFixedArguments) {
    FakeUserDatabase db;
    EXPECT_EQ(db.GetPointType(), "Checkpoint");
    db.AddCheckpoint("f", "e1");
    db.AddSubmitPoint("f", "e2");
    // A flow has no element of its own, so it is logged with element "0", as f/0/SubmitPoint.
    db.AddFlow("f", "SubmitPoint");
    db.AddPoint(std::make_shared<ClientPoint>("g", "e3", "Checkpoint"));
    // A null point gives null back and sends no command, which is why the log below has four
    // entries for five calls.
    EXPECT_EQ(db.AddPoint(ClientPointPtr()), nullptr);
    EXPECT_EQ(db.calls, (QStringList{kAddPoint + "f/e1/Checkpoint", kAddPoint + "f/e2/SubmitPoint",
                                     kAddPoint + "f/0/SubmitPoint", kAddPoint + "g/e3/Checkpoint"}));
    EXPECT_EQ(db.GetAllPoints().size(), 4);
    // Flow records count as points of their type. The two checkpoints are f/e1 and g/e3; the two
    // submit points are f/e2 and the flow record f/0. For the same reason flow "f" has three
    // points.
    EXPECT_EQ(db.GetAllCheckpoints().size(), 2);
    EXPECT_EQ(db.GetAllSubmitpoints().size(), 2);
    EXPECT_EQ(db.GetAllFlows().size(), 1);
    EXPECT_EQ(db.GetAllPointsForFlow("f").size(), 3);
    EXPECT_EQ(db.GetCheckpointsForFlow("f").size(), 1);
    EXPECT_EQ(db.GetSubmitPointsForFlow("f").size(), 2);
    ASSERT_NE(db.GetPoint("f", "e2"), nullptr);
    EXPECT_EQ(db.GetPoint("f", "e2")->GetType(), "SubmitPoint");
    EXPECT_EQ(db.GetPoint("f", "none"), nullptr);

    ClientUserPtr user = db.MakeUser("u");
    ClientGroupPtr group = db.MakeGroup("g");
    // The same object comes back, not an equal copy, since shared pointers compare by address. An
    // unknown id gives null.
    EXPECT_EQ(db.GetUser(user->GetId()), user);
    EXPECT_EQ(db.GetUser(9999), nullptr);
    EXPECT_EQ(db.GetGroup(group->GetId()), group);
    EXPECT_EQ(db.GetGroup(9999), nullptr);
    EXPECT_EQ(db.GetAllUsers().size(), 1);
    EXPECT_EQ(db.GetAllGroups().size(), 1);

    db.Forget();
    db.AddGroupForFlowGroup(1, 2);
    db.AddUserForFlowGroup(1, 2);
    db.RemoveGroupForFlowGroup(1, 2);
    db.RemoveUserForFlowGroup(1, 2);
    db.GetUserPermissions(*user);
    db.GetGroupPermissions(*group);
    db.SubmitUserPermissions(*user);
    db.SubmitGroupPermissions(*group);
    // The last letter tells whether a group (G) or a user (U) was passed on. Swapping the two in a
    // shorthand would still compile, as both are plain ids, and shows up here.
    EXPECT_EQ(db.calls,
              (QStringList{"ADDITEMFORFLOWGROUPG", "ADDITEMFORFLOWGROUPU", "REMOVEITEMFORFLOWGROUPG",
                           "REMOVEITEMFORFLOWGROUPU", "GETITEMPERMISSIONSU", "GETITEMPERMISSIONSG",
                           "SUBMITPERMISSIONSU", "SUBMITPERMISSIONSG"}));

    EXPECT_TRUE(db.AddGroupForPoint(group->GetId(), 5));
    EXPECT_TRUE(db.AddUserForPoint(user->GetId(), 5));
    // A grant is keyed by the holder's id, a flag that is true for groups, and the point id. The
    // flag keeps a user and a group with the same number apart.
    EXPECT_TRUE(db.grants.contains({{group->GetId(), true}, 5}));
    EXPECT_TRUE(db.grants.contains({{user->GetId(), false}, 5}));
    EXPECT_TRUE(db.RemoveUserForPoint(user->GetId(), 5));
    // Taking away a grant that is no longer there gives false.
    EXPECT_FALSE(db.RemoveUserForPoint(user->GetId(), 5));
    EXPECT_TRUE(db.RemoveGroupForPoint(group->GetId(), 5));
}

// A role entry is the user id, then the group id with the role. Manager and member are separate
// entries, so one user can hold both in a group, and removing one leaves the other.
TEST(UserDBManager, GroupRoles) {
    FakeUserDatabase db;
    db.AddManagerToGroup(1, 10);
    db.AddMemberToGroup(2, 10);
    db.AddMemberToGroup(1, 10);
    EXPECT_TRUE(db.roles.contains({1, {10, qint32(UserRoleInGroup::Manager)}}));
    EXPECT_TRUE(db.RemoveMemberFromGroup(1, 10));
    EXPECT_FALSE(db.RemoveMemberFromGroup(1, 10));
    EXPECT_TRUE(db.RemoveManagerFromGroup(1, 10));

    // A plain member: the manager removal fails, the member role still goes.
    db.Forget();
    // Both removals are tried, manager first, and one success is enough for true. Stopping at the
    // first failure would leave plain members in the group.
    EXPECT_TRUE(db.RemoveItemsFromGroup(2, 10));
    EXPECT_EQ(db.calls, (QStringList{"REMOVEUSERFROMGROUP1", "REMOVEUSERFROMGROUP0"}));
    EXPECT_TRUE(db.roles.isEmpty());
    // Both roles go; neither held gives false.
    db.AddManagerToGroup(3, 10);
    db.AddMemberToGroup(3, 10);
    EXPECT_TRUE(db.RemoveItemsFromGroup(3, 10));
    EXPECT_TRUE(db.roles.isEmpty());
    EXPECT_FALSE(db.RemoveItemsFromGroup(3, 10));
    db.AddManagerToGroup(4, 10);
    EXPECT_TRUE(db.RemoveItemsFromGroup(4, 10));
}

// Access to a flow is a grant on its record, the point with element "0" and the current point
// type. Granting makes a missing record; reading and removing do not.
TEST(UserDBManager, FlowAccessThroughTheFlowRecordOfThePointType) {
    FakeUserDatabase db;
    ClientGroupPtr group = db.MakeGroup("g");
    ClientUserPtr user = db.MakeUser("u");
    // No record yet: it is made with the current point type, then granted.
    EXPECT_TRUE(db.AddGroupForFlow(group->GetId(), "flow"));
    ASSERT_EQ(db.points.size(), 1);
    const ClientPointPtr record = db.points[0];
    EXPECT_EQ(record->GetElementId(), "0");
    EXPECT_EQ(record->GetType(), "Checkpoint");
    EXPECT_TRUE(db.grants.contains({{group->GetId(), true}, record->GetPointId()}));
    // The record is found the next time.
    db.Forget();
    EXPECT_TRUE(db.AddUserForFlow(user->GetId(), "flow"));
    // One lookup and one grant, with no ADDPOINT between them: a second record of the same type
    // would split the grants of the flow.
    EXPECT_EQ(db.calls,
              (QStringList{"GETPOINTS", "ADDITEMFORPOINT" + QString::number(record->GetPointId())}));
    EXPECT_EQ(db.GetGroupsForFlow("flow"), ClientGroupList{group});
    EXPECT_EQ(db.GetUsersForFlow("flow"), ClientUserList{user});

    // Another point type uses the other record, which is missing.
    db.SetPointType("SubmitPoint");
    EXPECT_TRUE(db.GetGroupsForFlow("flow").isEmpty());
    db.Forget();
    // Removing looks for the record and stops when there is none. Creating one just to take a
    // grant off it would leave an empty record behind.
    EXPECT_FALSE(db.RemoveGroupForFlow(group->GetId(), "flow"));
    EXPECT_EQ(db.calls, QStringList{"GETPOINTS"});
    // The same user now has grants on two records of one flow, one for each point type.
    EXPECT_TRUE(db.AddUserForFlow(user->GetId(), "flow"));
    ASSERT_EQ(db.points.size(), 2);
    EXPECT_EQ(db.points[1]->GetType(), "SubmitPoint");

    db.SetPointType("Checkpoint");
    EXPECT_TRUE(db.RemoveGroupForFlow(group->GetId(), "flow"));
    EXPECT_FALSE(db.RemoveGroupForFlow(group->GetId(), "flow"));
    EXPECT_EQ(db.points.size(), 2) << "the flow record stays";

    // Making the record fails: false, and nothing is granted.
    db.failAddPoint = true;
    db.Forget();
    EXPECT_FALSE(db.AddGroupForFlow(group->GetId(), "other"));
    // The attempt is logged although it fails, and no ADDITEMFORPOINT follows, so nothing is
    // granted on a point that does not exist.
    EXPECT_EQ(db.calls, (QStringList{"GETPOINTS", kAddPoint + "other/0/Checkpoint"}));
    EXPECT_TRUE(db.GetUsersForFlow("other").isEmpty());
}

QStringList Removed(const QStringList& calls) { return calls.filter("REMOVEPOINT"); }
QStringList Added(const QStringList& calls) { return calls.filter(kAddPoint); }

// Listed points are matched with the stored ones by flow, element and type, not by point id. A
// stored point is used up by its match, so a repeated listing is added again.
TEST(UserDBManager, UpdatePointsMatchesAddsAndRemoves) {
    FakeUserDatabase db;
    const ClientPointPtr a = db.Store("f", "1", "Checkpoint");
    const ClientPointPtr b = db.Store("f", "2", "SubmitPoint");
    const ClientPointPtr flow = db.Store("f", "0", "Checkpoint");
    const ClientPointPtr c = db.Store("g", "1", "Checkpoint");
    db.Forget();
    // a matched (the given copy has no point id), b given twice, c gone,
    // a new one; the unlisted flow record stays.
    db.UpdatePoints({std::make_shared<ClientPoint>("f", "1", "Checkpoint"), b, b,
                     std::make_shared<ClientPoint>("h", "5", "SubmitPoint"),
                     std::make_shared<ClientPoint>("f", "1", "checkpoint")});
    // The second b finds its record already matched and is added once more. Types compare with
    // case, so "checkpoint" does not match the stored "Checkpoint" and becomes a new point.
    EXPECT_EQ(Added(db.calls), (QStringList{kAddPoint + "f/2/SubmitPoint", kAddPoint + "h/5/SubmitPoint",
                                            kAddPoint + "f/1/checkpoint"}));
    EXPECT_EQ(Removed(db.calls), QStringList{"REMOVEPOINT" + QString::number(c->GetPointId())});
    EXPECT_TRUE(db.points.contains(flow));

    // An empty list removes every point of an element but no flow record.
    db.Forget();
    db.UpdatePoints({});
    // Six records are stored by now: a, b, the flow record and the three just added. All but the
    // flow record go, which makes five.
    EXPECT_EQ(Removed(db.calls).size(), 5);
    ASSERT_EQ(db.points.size(), 1);
    EXPECT_EQ(db.points[0], flow);

    // A listed flow record that is not stored is added like any point.
    db.Forget();
    // The first entry matches the stored record; the second has the same flow and element but
    // another type, so it counts as missing.
    db.UpdatePoints({flow, std::make_shared<ClientPoint>("f", "0", "SubmitPoint")});
    EXPECT_EQ(Added(db.calls), QStringList{kAddPoint + "f/0/SubmitPoint"});
    EXPECT_TRUE(Removed(db.calls).isEmpty());
}

// Works on flow records alone. A flow not seen before gets one record for each of the two point
// types, and a flow missing from the list loses its records.
TEST(UserDBManager, UpdateFlowsKeepsKnownFlowsOnly) {
    FakeUserDatabase db;
    const ClientPointPtr element = db.Store("old", "7", "Checkpoint");
    const ClientPointPtr oldFlow = db.Store("old", "0", "Checkpoint");
    const ClientPointPtr kept = db.Store("kept", "0", "SubmitPoint");
    db.Forget();
    db.UpdateFlows({"new", "kept", "new", "second"});
    // The element 7 of flow "old" stays although its flow is gone from the list.
    EXPECT_EQ(Removed(db.calls), QStringList{"REMOVEPOINT" + QString::number(oldFlow->GetPointId())});
    // A flow with a record of one type is known and gets no second one; a
    // repeated id counts once.
    EXPECT_EQ(Added(db.calls),
              (QStringList{kAddPoint + "new/0/Checkpoint", kAddPoint + "new/0/SubmitPoint",
                           kAddPoint + "second/0/Checkpoint", kAddPoint + "second/0/SubmitPoint"}));
    EXPECT_TRUE(db.points.contains(element));
    EXPECT_TRUE(db.points.contains(kept));

    db.Forget();
    db.UpdateFlows({});
    // The five are the one record of "kept" and two each for "new" and "second".
    EXPECT_EQ(Removed(db.calls).size(), 5);
    EXPECT_TRUE(Added(db.calls).isEmpty());
    EXPECT_EQ(db.points, ClientPointList{element}) << "points of elements are never touched";

    db.Forget();
    db.UpdateFlows({"twice", "twice"});
    // One flow in two point types gives two records; counting the repeated id twice would give
    // four.
    EXPECT_EQ(Added(db.calls).size(), 2);
}

}  // namespace
