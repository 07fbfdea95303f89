#include <gtest/gtest.h>

#include <functional>

#include "core/services/ClientItems.h"
#include "core/services/FakeUserDatabase.h"

namespace {

using namespace MXCore;
using usertest::FakeUserDatabase;

const QString kSubmitUser = QStringLiteral("SUBMITUSER");
const QString kSubmitGroup = QStringLiteral("SUBMITGROUP");
const QString kPermissionsUser = QStringLiteral("SUBMITPERMISSIONSU");
const QString kPermissionsGroup = QStringLiteral("SUBMITPERMISSIONSG");

struct SetterCase {
    const char* name;
    std::function<void(BaseClientItem&)> set;
    bool throughSubmit;
};

// Each setter hands the item to the database exactly once, through its own
// path, also when the value does not change.
TEST(ClientItems, EverySetterSubmitsOnceThroughItsPath) {
    const std::vector<SetterCase> cases = {
        {"SetName", [](BaseClientItem& i) { i.SetName("n"); }, true},
        {"SetLdapFlag", [](BaseClientItem& i) { i.SetLdapFlag(false); }, true},
        {"SetViewMessages", [](BaseClientItem& i) { i.SetViewMessages(false); }, false},
        {"SetRushJobs", [](BaseClientItem& i) { i.SetRushJobs(true); }, false},
        {"SetViewAllJobs", [](BaseClientItem& i) { i.SetViewAllJobs(true); }, false},
        {"SetRDAccess", [](BaseClientItem& i) { i.SetRDAccess(2); }, false},
        {"SetJobClientAccess", [](BaseClientItem& i) { i.SetJobClientAccess(false); }, false},
        {"SetDashboardAccess", [](BaseClientItem& i) { i.SetDashboardAccess(1); }, false},
    };
    FakeUserDatabase db;
    ClientUserPtr user = db.MakeUser("u");
    ClientGroupPtr group = db.MakeGroup("g");
    for (const SetterCase& c : cases) {
        db.Forget();
        c.set(*user);
        EXPECT_EQ(db.calls, QStringList{c.throughSubmit ? kSubmitUser : kPermissionsUser}) << c.name;
        db.Forget();
        c.set(*group);
        EXPECT_EQ(db.calls, QStringList{c.throughSubmit ? kSubmitGroup : kPermissionsGroup}) << c.name;
    }
    const std::vector<std::pair<const char*, std::function<void(ClientUser&)>>> userSetters = {
        {"SetUserFullName", [](ClientUser& u) { u.SetUserFullName(""); }},
        {"SetUserEmail", [](ClientUser& u) { u.SetUserEmail("a@b"); }},
        {"SetUserPassword", [](ClientUser& u) { u.SetUserPassword("pw"); }},
        {"SetHiddenFlag", [](ClientUser& u) { u.SetHiddenFlag(false); }},
    };
    for (const auto& [name, set] : userSetters) {
        db.Forget();
        set(*user);
        EXPECT_EQ(db.calls, QStringList{kSubmitUser}) << name;
    }
}

// The database sees the new value when it is handed the item.
TEST(ClientItems, SubmitSeesTheNewValue) {
    FakeUserDatabase db;
    ClientUserPtr user = db.MakeUser("u");
    user->SetUserEmail("x@y");
    ASSERT_EQ(db.submitted.size(), 1);
    EXPECT_EQ(db.submitted[0][10].toString(), "x@y");
    user->SetRDAccess(7);
    EXPECT_EQ(db.submitted[1][4].toInt(), 7);
    EXPECT_EQ(user->GetRDAccess(), 7);
}

TEST(ClientItems, WithoutDatabaseSettersStoreAndSubmitFails) {
    ClientUser user;
    user.SetName("solo");
    EXPECT_EQ(user.GetName(), "solo");
    EXPECT_FALSE(user.Submit());
    EXPECT_FALSE(user.SubmitPermissions());
    ClientGroup group;
    EXPECT_FALSE(group.Submit());
}

TEST(ClientItems, HiddenOnlyForUsers) {
    FakeUserDatabase db;
    ClientUserPtr user = db.MakeUser("u");
    ClientGroupPtr group = db.MakeGroup("g");
    EXPECT_FALSE(user->IsHiddenItem());
    user->SetHiddenFlag(true);
    EXPECT_TRUE(user->IsHiddenItem());
    EXPECT_FALSE(group->IsHiddenItem());
    const BaseClientItem& base = *user;
    EXPECT_TRUE(base.IsHiddenItem());
}

ClientUser FilledUser(FakeUserDatabase& db) {
    ClientUser user(&db, 42);
    user.SetName("anna");
    user.SetViewMessages(true);
    user.SetViewAllJobs(false);
    user.SetRDAccess(1);
    user.SetLdapFlag(true);
    user.SetJobClientAccess(true);
    user.SetDashboardAccess(2);
    user.SetRushJobs(true);
    user.SetUserFullName("Anna A");
    user.SetUserEmail("anna@example.org");
    user.SetUserPassword("s3cret");
    user.SetHiddenFlag(true);
    return user;
}

TEST(ClientItems, UserFlatFormHas13ValuesInOrder) {
    FakeUserDatabase db;
    const QList<QVariant> values = FilledUser(db).Serialize();
    ASSERT_EQ(values.size(), 13);
    const QList<QVariant> expected = {
        42, "anna", true, false, 1, true, true, 2, true, "Anna A", "anna@example.org", "s3cret", true};
    EXPECT_EQ(values, expected);
    EXPECT_EQ(values[0].typeId(), QMetaType::Int);
    EXPECT_EQ(values[2].typeId(), QMetaType::Bool);
    EXPECT_EQ(values[4].typeId(), QMetaType::Int);
    EXPECT_EQ(values[9].typeId(), QMetaType::QString);
}

TEST(ClientItems, FlatFormRoundTripsAndReadsSeveralFromOneList) {
    FakeUserDatabase db;
    const ClientUser first = FilledUser(db);
    ClientUser second(&db, 7);
    second.SetName("bert");
    QList<QVariant> values = first.Serialize() + second.Serialize();
    ASSERT_EQ(values.size(), 26);
    db.Forget();
    ClientUser a, b;
    a.Deserialize(values);
    EXPECT_EQ(values.size(), 13);
    b.Deserialize(values);
    EXPECT_TRUE(values.isEmpty());
    EXPECT_TRUE(db.calls.isEmpty()) << "Deserialize submits nothing";
    EXPECT_EQ(a.Serialize(), first.Serialize());
    EXPECT_EQ(b.Serialize(), second.Serialize());
    EXPECT_EQ(a.GetManager(), nullptr);

    ClientGroup group(&db, 9, true);
    group.SetName("admins");
    group.SetRushJobs(true);
    QList<QVariant> groupValues = group.Serialize();
    ASSERT_EQ(groupValues.size(), 10);
    EXPECT_EQ(groupValues[9], QVariant(true));
    ClientGroup copy;
    copy.Deserialize(groupValues);
    EXPECT_TRUE(copy.IsBuiltIn());
    EXPECT_EQ(copy.Serialize(), group.Serialize());
}

TEST(ClientItems, ShortListsFollowThePartialRules) {
    FakeUserDatabase db;
    const ClientUser source = FilledUser(db);
    // 12 values: the common part is read, the three left stay.
    QList<QVariant> twelve = source.Serialize().mid(0, 12);
    ClientUser user;
    user.SetUserFullName("keep");
    user.SetUserPassword("old");
    twelve[1] = "renamed";
    user.Deserialize(twelve);
    EXPECT_EQ(user.GetName(), "renamed");
    EXPECT_EQ(user.GetId(), 42);
    EXPECT_EQ(twelve.size(), 3);
    EXPECT_EQ(user.GetUserFullName(), "keep");
    EXPECT_EQ(user.GetUserPassword(), "old");
    EXPECT_FALSE(user.IsHiddenItem());

    // 8 values: nothing is read, the list stays whole.
    for (bool asGroup : {false, true}) {
        QList<QVariant> eight = source.Serialize().mid(0, 8);
        ClientUser u(nullptr, 5);
        ClientGroup g(nullptr, 5);
        BaseClientItem& item = asGroup ? static_cast<BaseClientItem&>(g) : u;
        const QList<QVariant> before = item.Serialize();
        item.Deserialize(eight);
        EXPECT_EQ(eight.size(), 8);
        EXPECT_EQ(item.Serialize(), before);
    }

    // A group with exactly the common part keeps its built-in flag.
    QList<QVariant> nine = ClientGroup(nullptr, 3, false).Serialize().mid(0, 9);
    ClientGroup builtIn(nullptr, 1, true);
    builtIn.Deserialize(nine);
    EXPECT_TRUE(builtIn.IsBuiltIn());
    EXPECT_EQ(builtIn.GetId(), 3);

    // Values that do not convert read as 0, false or empty.
    QList<QVariant> odd = {"abc", QVariant(), "x", "y", "z", QVariant(), "no", QVariant(), "0"};
    ClientGroup converted(nullptr, 8);
    converted.Deserialize(odd);
    EXPECT_EQ(converted.GetId(), 0);
    EXPECT_TRUE(converted.GetName().isEmpty());
    EXPECT_FALSE(converted.GetRushJobs());
}

TEST(ClientItems, PointsFlatFormAndEquality) {
    ClientPoint fresh("flow", "elem", "Checkpoint");
    EXPECT_EQ(fresh.GetPointId(), -1);
    QList<QVariant> values = ClientPoint(12, "f", "0", "SubmitPoint").Serialize();
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values, (QList<QVariant>{12, "f", "0", "SubmitPoint"}));
    values << "extra";
    fresh.Deserialize(values);
    EXPECT_EQ(fresh.GetPointId(), 12);
    EXPECT_EQ(fresh.GetType(), "SubmitPoint");
    EXPECT_EQ(values, QList<QVariant>{"extra"});
    QList<QVariant> three = {1, "a", "b"};
    fresh.Deserialize(three);
    EXPECT_EQ(fresh.GetPointId(), 12);
    EXPECT_EQ(three.size(), 3);

    EXPECT_EQ(ClientPoint(1, "f", "e", "Checkpoint"), ClientPoint(2, "f", "e", "Checkpoint"));
    EXPECT_FALSE(ClientPoint(1, "f", "e", "Checkpoint") == ClientPoint(1, "f", "e", "checkpoint"));
    EXPECT_FALSE(ClientPoint(1, "f", "e", "Checkpoint") == ClientPoint(1, "f", "E", "Checkpoint"));
}

TEST(ClientItems, UsersAndGroupsEqualByIdOnly) {
    ClientUser a(nullptr, 3), b(nullptr, 3), c(nullptr, 4);
    a.SetName("a");
    b.SetName("b");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(ClientGroup(nullptr, 1, true) == ClientGroup(nullptr, 1, false));
}

// A copy holds the password in characters of its own, so that wiping one
// holder leaves the other intact.
TEST(ClientItems, PasswordCopiesAreIndependent) {
    ClientUser user;
    user.SetUserPassword("first");
    ClientUser copy(user);
    user.SetUserPassword("second");
    EXPECT_EQ(copy.GetUserPassword(), "first");
    EXPECT_NE(copy.GetUserPassword().constData(), user.GetUserPassword().constData());
    copy = user;
    EXPECT_EQ(copy.GetUserPassword(), "second");
    { ClientUser gone(user); }
    EXPECT_EQ(user.GetUserPassword(), "second");
}

}  // namespace
