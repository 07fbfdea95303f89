/*
 * Writes users and groups to XML and INI files and reads them back through the same reader and
 * writer interfaces. Export and Import build the outer structure that a host would supply, and the
 * objects write or read their own part inside it through a callback. Users come from one fake
 * database and go into another, so ids may differ and people are matched by name. The tests cover
 * full round trips, the rules for odd or missing values, broken files, group roles, and how other
 * programs read the files.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "../runtime/services/TestHostServices.h"
#include "core/fields/StringCipher.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/services/FakeUserDatabase.h"
#include "core/services/UserDataFiles.h"
#include "support/ToolTestSupport.h"

namespace {

using namespace MXCore;
using usertest::FakeUserDatabase;

enum class Form { Xml, Ini };

// A user with every field away from its default.
void Fill(ClientUser& user) {
    // The umlauts here and in the password make the encoding part of the round trip.
    user.SetUserFullName("Anna Ärger");
    user.SetUserEmail("anna@example.org");
    user.SetUserPassword("p#ss wörd");
    user.SetLdapFlag(true);
    user.SetHiddenFlag(true);
    user.SetViewAllJobs(true);
    user.SetRDAccess(int(RDAccess::ViewOnly));
    user.SetViewMessages(true);
    user.SetRushJobs(true);
    user.SetJobClientAccess(true);
    user.SetDashboardAccess(int(DashboardAccess::FullAccess));
}

// Everything but the id and the name.
QList<QVariant> Values(const ClientUser& user) { return user.Serialize().mid(2); }

// Each test gets a fresh folder and two fresh databases, as a new fixture is made for every test.
// The folder and its files are deleted with the fixture.
class UserDataFiles : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(name); }

    // The host's outer structure: a root, then one entry of a group list.
    void Export(Form form, const QString& path, const std::function<void(IWriter*)>& write) {
        if (form == Form::Xml) {
            QFile file(path);
            // A failed ASSERT leaves this method but not the test that called it, so the test goes
            // on with a missing or partial file.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            XmlWriter writer(&file);
            writer.SetRoot("Export");
            writer.BeginGroup("Entry");
            write(&writer);
            writer.EndGroup();
            ASSERT_TRUE(writer.Save());
        } else {
            TxtWriter writer(path);
            writer.SetRoot("Export");
            writer.BeginGroup("Entry");
            writer.SetGroupIndex(0);
            write(&writer);
            writer.EndGroup();
            ASSERT_TRUE(writer.Save());
        }
    }
    // False when the file did not parse.
    bool Import(Form form, const QString& path, const std::function<void(IReader*)>& read) {
        // Both forms hand this file to SetContent, but it is opened for XML alone. The INI reader
        // already has the path.
        QFile file(path);
        std::unique_ptr<IReader> reader;
        if (form == Form::Xml) {
            if (!file.open(QIODevice::ReadOnly)) return false;
            reader = std::make_unique<XmlReader>();
        } else {
            reader = std::make_unique<TxtReader>(path);
        }
        if (!reader->SetContent(&file)) return false;
        // BeginGroup gives the number of entries, or -1 after a failed parse. A file that parses
        // but has no Entry therefore also returns false here, and the callback is not run.
        if (reader->BeginGroup("Entry") < 1) return false;
        // Selects the first entry; the callback reads its values relative to this position.
        reader->SetGroupIndex(0);
        read(reader.get());
        reader->EndGroup();
        return true;
    }
    // A file that cannot be opened gives empty bytes, just like an empty file.
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The bytes go out unchanged, without line-end conversion. The file is closed when the method
    // returns, so a reader opened next finds all of it.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir dir;
    FakeUserDatabase source;
    FakeUserDatabase target;
};

TEST_F(UserDataFiles, UserRoundTripsEveryFieldInBothForms) {
    for (Form form : {Form::Xml, Form::Ini}) {
        const QString path = Path(form == Form::Xml ? "user.xml" : "user.ini");
        ClientUserPtr user = source.MakeUser("anna");
        Fill(*user);
        Export(form, path, [&](IWriter* w) { user->ExportData(w); });
        const QByteArray bytes = Read(path);
        // "ss w" is the plain ASCII middle of the password, so the search works whatever encoding
        // the umlaut would be written in.
        EXPECT_FALSE(bytes.contains("ss w")) << "the password is in clear";

        ClientUserPtr copy = target.MakeUser("anna");
        // Clears the log so that the counts below cover the import alone.
        target.Forget();
        ASSERT_TRUE(Import(form, path, [&](IReader* r) { copy->ImportData(r); }));
        // Id and name are left out: the id belongs to the database, and the name was given when
        // the copy was made.
        EXPECT_EQ(Values(*copy), Values(*user));
        EXPECT_EQ(copy->GetName(), "anna");
        // Five values through Submit, six through SubmitPermissions.
        EXPECT_EQ(target.Count("SUBMITUSER"), 5);
        EXPECT_EQ(target.Count("SUBMITPERMISSIONSU"), 6);
    }
}

TEST_F(UserDataFiles, ExportedPasswordDeciphersWithTheCipher) {
    ClientUserPtr user = source.MakeUser("anna");
    user->SetUserPassword("geheim");
    const QString path = Path("pw.xml");
    Export(Form::Xml, path, [&](IWriter* w) { user->ExportData(w); });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    XmlReader reader;
    ASSERT_TRUE(reader.SetContent(&file));
    ASSERT_EQ(reader.BeginGroup("Entry"), 1);
    // The leading # marks an enciphered value. The test undoes it with the cipher directly, so a
    // mistake made alike in export and import cannot cancel itself out.
    const QString stored = reader.Value("User_fpassword");
    EXPECT_TRUE(stored.startsWith('#')) << stored.toStdString();
    bool ok = false;
    EXPECT_EQ(StringCipher::DecipherValue(stored, 4096, &ok), "geheim");
    EXPECT_TRUE(ok);
    // Defaults are written out instead of being left away: access levels by name, flags as digits.
    EXPECT_EQ(reader.Value("User_RD_access"), "NoAccess");
    EXPECT_EQ(reader.Value("User_ldap"), "0");
}

// Values that import as the file says, and values that leave the user as
// they were.
TEST_F(UserDataFiles, ImportRulesForFlagsAccessAndPasswords) {
    // The attributes are pasted as they stand into the Entry element, so quotes and spacing belong
    // to the text. The check runs on the user after the import.
    struct Case {
        const char* attributes;
        std::function<void(const ClientUser&)> check;
    };
    const QString enciphered = StringCipher::EncipherValue("fromfile", 4096);
    // The first three rows show that a password changes only when it can be deciphered: plain
    // text, unreadable text behind the # and an empty value each leave "old" in place.
    const std::vector<Case> cases = {
        {"User_fpassword=\"plain\"", [](const ClientUser& u) { EXPECT_EQ(u.GetUserPassword(), "old"); }},
        {"User_fpassword=\"#bm90IGEgY2lwaGVy\"",
         [](const ClientUser& u) { EXPECT_EQ(u.GetUserPassword(), "old"); }},
        {"User_fpassword=\"\"", [](const ClientUser& u) { EXPECT_EQ(u.GetUserPassword(), "old"); }},
        {"",
         [](const ClientUser& u) {
             // Attributes that are missing leave their values alone, which lets a partial file
             // update a user.
             EXPECT_EQ(u.GetUserPassword(), "old");
             EXPECT_EQ(u.GetUserFullName(), "Old Name");
             EXPECT_TRUE(u.GetRushJobs());
             EXPECT_EQ(u.GetRDAccess(), 2);
         }},
        {"User_RD_access=\"fullaccess\" User_dashboard_access=\"ViewOnly\"",
         [](const ClientUser& u) {
             // Access names compare with case. An unknown name does not count as missing:
             // "fullaccess" sets 0 over the earlier 2.
             EXPECT_EQ(u.GetRDAccess(), 0);
             EXPECT_EQ(u.GetDashboardAccess(), 1);
         }},
        {"User_RD_access=\"FullAccess\"", [](const ClientUser& u) { EXPECT_EQ(u.GetRDAccess(), 2); }},
        {"User_rush_jobs=\"abc\" User_view_message=\"2\" User_hidden=\"99999999999\"",
         [](const ClientUser& u) {
             // Flags are read as numbers, and anything but zero is true, so "2" sets the flag.
             // Text that is no number, or one too large for 32 bits such as 99999999999, gives
             // false even where the flag was set.
             EXPECT_FALSE(u.GetRushJobs());
             EXPECT_TRUE(u.GetViewMessages());
             EXPECT_FALSE(u.IsHiddenItem());
         }},
        {"User_full_name=\"\"", [](const ClientUser& u) { EXPECT_EQ(u.GetUserFullName(), ""); }},
    };
    for (const Case& c : cases) {
        const QString path = Path("rules.xml");
        QByteArray xml = "<Export><Entry User_name=\"anna\" ";
        xml += c.attributes;
        xml += "/></Export>";
        Write(path, xml);
        ClientUserPtr user = target.MakeUser("anna");
        // The user starts with values set, so that a value the import left alone can be told from
        // one it reset.
        user->SetUserPassword("old");
        user->SetUserFullName("Old Name");
        user->SetRushJobs(true);
        user->SetRDAccess(2);
        user->SetHiddenFlag(true);
        ASSERT_TRUE(Import(Form::Xml, path, [&](IReader* r) { user->ImportData(r); })) << c.attributes;
        // The checks sit in lambdas far from this loop; the trace adds the row's attributes to
        // their failure messages.
        SCOPED_TRACE(c.attributes);
        c.check(*user);
    }
    Write(Path("good.xml"), "<Export><Entry User_fpassword=\"" + enciphered.toUtf8() + "\"/></Export>");
    ClientUserPtr user = target.MakeUser("bert");
    ASSERT_TRUE(Import(Form::Xml, Path("good.xml"), [&](IReader* r) { user->ImportData(r); }));
    EXPECT_EQ(user->GetUserPassword(), "fromfile");
    // An empty password that was exported imports as empty.
    Write(Path("empty.xml"), "<Export><Entry User_fpassword=\"" +
                                 StringCipher::EncipherValue("", 4096).toUtf8() + "\"/></Export>");
    // This differs from the empty attribute above: the empty text was enciphered, so it deciphers
    // correctly and replaces "fromfile".
    ASSERT_TRUE(Import(Form::Xml, Path("empty.xml"), [&](IReader* r) { user->ImportData(r); }));
    EXPECT_EQ(user->GetUserPassword(), "");
}

TEST_F(UserDataFiles, FileThatDoesNotParseChangesNothing) {
    ClientUserPtr user = target.MakeUser("anna");
    Fill(*user);
    const QList<QVariant> before = user->Serialize();
    // The inputs are an unclosed element, an empty file, a run of opening brackets, and a document
    // that is well formed but nested 100 deep. The last one is refused as well, so the reader has
    // a limit on depth.
    for (const QByteArray& broken : {QByteArray("<Export><Entry User_full_name=\"x\"></Export>"),
                                     QByteArray(""), QByteArray(200, '<').replace(0, 1, "<a>"),
                                     QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100)}) {
        Write(Path("broken.xml"), broken);
        QFile file(Path("broken.xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        XmlReader reader;
        EXPECT_FALSE(reader.SetContent(&file)) << broken.left(40).toStdString();
        // After a failed parse each group reports -1, which is distinct from a group with no
        // entries. The imports below run on this reader and must find nothing to change.
        EXPECT_EQ(reader.BeginGroup("Entry"), -1);
        EXPECT_EQ(reader.BeginGroup("User_item"), -1);
        user->ImportData(&reader);
        ClientGroupPtr group = target.MakeGroup("g", true);
        group->ImportData(&reader);
        EXPECT_EQ(user->Serialize(), before);
    }
}

// The groups' fixture: a plain group with two managers and a member, one
// of the managers listed twice, and a directory's group.
class GroupFiles : public UserDataFiles {
protected:
    // The order of these calls matters to later tests: anna is made manager before bert, and the
    // files are expected to list them in that order.
    void SetUp() override {
        anna = source.MakeUser("anna");
        bert = source.MakeUser("bert");
        carl = source.MakeUser("carl");
        Fill(*anna);
        plain = source.MakeGroup("plain");
        plain->SetRDAccess(2);
        plain->SetJobClientAccess(true);
        plain->SetDashboardAccess(1);
        plain->SetRushJobs(true);
        source.AddManagerToGroup(anna->GetId(), plain->GetId());
        source.AddManagerToGroup(bert->GetId(), plain->GetId());
        source.AddMemberToGroup(carl->GetId(), plain->GetId());
        // The second argument marks the group as a directory's. Carl manages it and anna is its
        // member, so the export has a member that it must leave out.
        ldap = source.MakeGroup("directory", true);
        source.AddManagerToGroup(carl->GetId(), ldap->GetId());
        source.AddMemberToGroup(anna->GetId(), ldap->GetId());
    }
    // Looks the user up by name in the given database, since ids from the source mean nothing in
    // the target. An unknown name has the id -1, which has no role.
    bool Role(FakeUserDatabase& db, const QString& user, const ClientGroupPtr& group, UserRoleInGroup role) {
        return db.roles.contains({db.GetUserIdByName(user), {group->GetId(), qint32(role)}});
    }
    ClientUserPtr anna, bert, carl;
    ClientGroupPtr plain, ldap;
};

TEST_F(GroupFiles, GroupsRoundTripWithTheirRoles) {
    for (Form form : {Form::Xml, Form::Ini}) {
        // A new database for each form, so that roles from the XML pass cannot make the INI pass
        // succeed. Bert is left out on purpose.
        FakeUserDatabase into;
        into.MakeUser("anna");
        into.MakeUser("carl");
        const QString path = Path(form == Form::Xml ? "plain.xml" : "plain.ini");
        Export(form, path, [&](IWriter* w) { plain->ExportData(w); });
        ClientGroupPtr copy = into.MakeGroup("plain");
        ASSERT_TRUE(Import(form, path, [&](IReader* r) { copy->ImportData(r); }));
        // Skips id and name and compares the group's own settings; the roles live in the database
        // and are checked separately.
        EXPECT_EQ(copy->Serialize().mid(2), plain->Serialize().mid(2));
        EXPECT_TRUE(Role(into, "anna", copy, UserRoleInGroup::Manager));
        EXPECT_TRUE(Role(into, "carl", copy, UserRoleInGroup::Member));
        // bert is unknown here and the group is not a directory's: skipped.
        EXPECT_EQ(into.GetUserIdByName("bert"), -1);
        // Three people have roles in the source, and bert's is dropped, which leaves anna as
        // manager and carl as member.
        EXPECT_EQ(into.roles.size(), 2);
        // A second import adds nothing that is there.
        into.Forget();
        ASSERT_TRUE(Import(form, path, [&](IReader* r) { copy->ImportData(r); }));
        EXPECT_EQ(into.Count("ADDUSERTOGROUP"), 0);
    }
}

TEST_F(GroupFiles, DirectoryGroupsExportNoMembersAndCreateUnknownManagers) {
    for (Form form : {Form::Xml, Form::Ini}) {
        const QString path = Path(form == Form::Xml ? "ldap.xml" : "ldap.ini");
        Export(form, path, [&](IWriter* w) { ldap->ExportData(w); });
        EXPECT_FALSE(Read(path).contains("Group_member_item"));
        FakeUserDatabase into;
        // The copy starts as a plain group. The mark comes from the file and has to be known
        // before the managers are read, because it decides whether unknown people are created.
        ClientGroupPtr copy = into.MakeGroup("directory");
        // Empties the messages left by earlier steps, so that the single one expected below comes
        // from this import.
        testhost::TakeHostMessages();
        ASSERT_TRUE(Import(form, path, [&](IReader* r) { copy->ImportData(r); }));
        const std::vector<LogMessage> logged = testhost::TakeHostMessages();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].severity, Severity::Info);
        EXPECT_TRUE(logged[0].operation.contains("'carl'")) << logged[0].operation.toStdString();
        EXPECT_TRUE(copy->IsLdapItem());
        const qint32 made = into.GetUserIdByName("carl");
        ASSERT_NE(made, -1);
        // The new user is marked as hidden and as a directory's user, so it differs from one made
        // by hand.
        EXPECT_TRUE(into.users[made]->IsHiddenItem());
        EXPECT_TRUE(into.users[made]->IsLdapItem());
        EXPECT_TRUE(Role(into, "carl", copy, UserRoleInGroup::Manager));
        EXPECT_EQ(into.Count("CREATEUSER"), 1);

        // A failed creation skips the entry.
        FakeUserDatabase refusing;
        refusing.failCreateUser = true;
        ClientGroupPtr other = refusing.MakeGroup("directory");
        // The import itself still runs to its end; the manager who could not be created is the one
        // thing missing.
        ASSERT_TRUE(Import(form, path, [&](IReader* r) { other->ImportData(r); }));
        EXPECT_TRUE(refusing.roles.isEmpty());
    }
    // Members in the file of a directory's group are not read.
    Write(Path("members.xml"),
          "<Export><Entry Group_ldap=\"1\"><Group_member_item><User_item "
          "User_name=\"anna\"/></Group_member_item>"
          "</Entry></Export>");
    FakeUserDatabase into;
    // Anna exists here, so the missing role cannot come from an unknown name: the member list
    // itself is passed over.
    into.MakeUser("anna");
    ClientGroupPtr copy = into.MakeGroup("directory");
    ASSERT_TRUE(Import(Form::Xml, Path("members.xml"), [&](IReader* r) { copy->ImportData(r); }));
    EXPECT_TRUE(into.roles.isEmpty());
    EXPECT_EQ(into.Count("CREATEUSER"), 0);
}

TEST_F(GroupFiles, MissingMemberListStillReadsTheManagers) {
    Write(Path("nomembers.xml"),
          "<Export><Entry><Group_manager_item><User_item User_name=\"anna\"/></Group_manager_item>"
          "</Entry></Export>");
    // Array entries count from one at both levels. The size key stands after its entry, which is
    // allowed because keys are looked up by name and not by position.
    Write(Path("nomembers.ini"),
          "[Entry]\nsize=1\n1\\Group_manager_item\\User_item\\1\\User_name=anna\n"
          "1\\Group_manager_item\\User_item\\size=1\n");
    for (Form form : {Form::Xml, Form::Ini}) {
        FakeUserDatabase into;
        into.MakeUser("anna");
        ClientGroupPtr copy = into.MakeGroup("plain");
        ASSERT_TRUE(Import(form, Path(form == Form::Xml ? "nomembers.xml" : "nomembers.ini"),
                           [&](IReader* r) { copy->ImportData(r); }));
        EXPECT_TRUE(Role(into, "anna", copy, UserRoleInGroup::Manager));
        EXPECT_EQ(into.roles.size(), 1);
    }
}

// The size key claims 2147483647 users while the file holds one. The import must stop when the
// entries run out instead of counting up to the claim.
TEST_F(GroupFiles, IniSizeBeyondTheEntriesCostsNothing) {
    Write(Path("big.ini"),
          "[Entry]\nsize=1\n1\\Group_manager_item\\User_item\\1\\User_name=anna\n"
          "1\\Group_manager_item\\User_item\\size=2147483647\n");
    FakeUserDatabase into;
    into.MakeUser("anna");
    ClientGroupPtr copy = into.MakeGroup("plain");
    ASSERT_TRUE(Import(Form::Ini, Path("big.ini"), [&](IReader* r) { copy->ImportData(r); }));
    EXPECT_TRUE(Role(into, "anna", copy, UserRoleInGroup::Manager));
    // Role above asks for the id as well, so just the rest of these two lookups belongs to the
    // import, however large the claimed size.
    EXPECT_EQ(into.Count("GETUSERIDBYNAME"), 2);
}

// The INI keys as another reader of the format sees them.
TEST_F(GroupFiles, IniKeysReadBackInConfigparser) {
    if (!tooltest::RequireTool("python3")) GTEST_SKIP() << "python3 not installed";
    const QString path = Path("keys.ini");
    Export(Form::Ini, path, [&](IWriter* w) { plain->ExportData(w); });
    // Interpolation is off so that a percent sign in a value is left alone, and optionxform keeps
    // the case of the keys, which configparser would otherwise lower. Four backslashes here are
    // two in the script and one in the key.
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1])\n"
        "s=c['Entry']\n"
        "p='1\\\\'\n"
        "print(s['size'])\n"
        "print(s[p+'Group_JobClient_access'], s[p+'Group_Build_In'], s[p+'Group_RD_access'],"
        " s[p+'User_dashboard_access'])\n"
        "print(s[p+'Group_manager_item\\\\User_item\\\\size'], "
        "s[p+'Group_manager_item\\\\User_item\\\\1\\\\User_name'],"
        " s[p+'Group_manager_item\\\\User_item\\\\2\\\\User_name'])\n"
        "print(s[p+'Group_member_item\\\\User_item\\\\1\\\\User_name'],"
        " s[p+'Group_manager_item\\\\User_item\\\\1\\\\User_fpassword'].lstrip(chr(34))[0])\n";
    QFile scriptFile(Path("read.py"));
    ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write(script.c_str());
    // Closing writes out the buffered script before python3 opens it.
    scriptFile.close();
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("python3 " + Path("read.py").toStdString() + " " + path.toStdString(), out))
        << out << Read(path).toStdString();
    // The lines are the array size, then job client access, the built-in flag and the two access
    // levels by name, then the managers with their count, then the member and the first character
    // of the enciphered password. The quote that INI may put around a value is stripped first. The
    // group's dashboard key begins with User_, not Group_.
    EXPECT_EQ(out, "1\n1 0 FullAccess ViewOnly\n2 anna bert\ncarl #\n") << Read(path).toStdString();
}

// The XML as another reader of the format sees it.
TEST_F(GroupFiles, XmlReadsBackInXmllint) {
    if (!tooltest::RequireTool("xmllint")) GTEST_SKIP() << "xmllint not installed";
    const QString path = Path("group.xml");
    Export(Form::Xml, path, [&](IWriter* w) { plain->ExportData(w); });
    // The file has no XML declaration, so other readers fall back to UTF-8, the default of the
    // standard.
    EXPECT_FALSE(Read(path).startsWith("<?xml"));
    const std::string file = path.toStdString();
    // With --noout, xmllint prints nothing but errors, and these are sent to the captured output.
    // An empty result means the file is well formed.
    EXPECT_EQ(tooltest::RunCommand("xmllint --noout " + file + " 2>&1"), "");
    EXPECT_EQ(tooltest::RunCommand("xmllint --xpath 'string(/Export/Entry/@Group_JobClient_access)' " + file),
              "1");
    EXPECT_EQ(tooltest::RunCommand("xmllint --xpath 'string(/Export/Entry/@Group_Build_In)' " + file), "0");
    // XPath counts from one, so User_item[2] is the second manager, bert.
    EXPECT_EQ(
        tooltest::RunCommand(
            "xmllint --xpath 'string(/Export/Entry/Group_manager_item/User_item[2]/@User_name)' " + file),
        "bert");
    // A manager's entry carries the user's own data and not just the name; the umlaut shows that
    // it was written as UTF-8.
    EXPECT_EQ(tooltest::RunCommand(
                  "xmllint --xpath 'string(/Export/Entry/Group_manager_item/User_item[1]/@User_full_name)' " +
                  file),
              "Anna Ärger");
    EXPECT_EQ(
        tooltest::RunCommand("xmllint --xpath 'count(/Export/Entry/Group_member_item/User_item)' " + file),
        "1");
}

// An INI array can state its size without any entry. Reading such a list must not take a missing
// name for a user, so neither a lookup nor a role may follow.
TEST_F(GroupFiles, EmptyManagerListInIniAddsNobody) {
    FakeUserDatabase lonely;
    ClientGroupPtr group = lonely.MakeGroup("alone");
    const QString path = Path("alone.ini");
    Export(Form::Ini, path, [&](IWriter* w) { group->ExportData(w); });
    EXPECT_FALSE(Read(path).contains("User_name"));
    FakeUserDatabase into;
    ClientGroupPtr copy = into.MakeGroup("alone");
    ASSERT_TRUE(Import(Form::Ini, path, [&](IReader* r) { copy->ImportData(r); }));
    EXPECT_EQ(into.Count("ADDUSERTOGROUP"), 0);
    EXPECT_EQ(into.Count("GETUSERIDBYNAME"), 0);
}

// A repeated user is written once, at the position where it came first: anna gets 0, bert 1, and
// the second anna adds nothing. The size must be 2 as well, or a reader would look for a third
// entry.
TEST_F(GroupFiles, UserListedTwiceTakesItsFirstIndex) {
    const QString path = Path("twice.ini");
    Export(Form::Ini, path, [&](IWriter* w) { plain->WriteUserData(w, {anna, bert, anna}); });
    TxtReader reader(path);
    ASSERT_EQ(reader.BeginGroup("Entry"), 1);
    reader.SetGroupIndex(0);
    EXPECT_EQ(reader.BeginGroup("User_item"), 2);
    reader.SetGroupIndex(1);
    EXPECT_EQ(reader.Value("User_name"), "bert");
    // One EndGroup for each BeginGroup, the inner one first.
    reader.EndGroup();
    reader.EndGroup();

    QFile file(Path("twice.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    XmlWriter writer(&file);
    writer.SetRoot("Export");
    plain->WriteUserData(&writer, {anna, bert, anna});
    ASSERT_TRUE(writer.Save());
    // The file has to be closed before Read opens it again, so that all of its bytes are there.
    file.close();
    // The name is counted in the raw bytes, so two hits mean two entries, each a single tag that
    // closes itself. A separate closing tag would count again.
    EXPECT_EQ(Read(Path("twice.xml")).count("User_item"), 2);
}

}  // namespace
