/*
 * Takes a settings tree through lookup, editing, copying and storage, starting from one small
 * document that the fixture loads afresh for each test. Fields and groups obtained from the
 * settings are handles on the tree: they see later changes, and the tests rely on that. What the
 * code reports goes to the host's message store, and reading it also empties it, so each check of
 * the messages covers only what happened since the previous one. The last test also has the
 * written file read by an outside tool, xmllint.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "../runtime/services/TestHostServices.h"
#include "core/services/MarloxSettings.h"
#include "support/ToolTestSupport.h"

namespace MXCore {
namespace {

using MarloxSupportCommon::XmlField;

// Joins the first argument, which in the messages checked here names the reporting method, to the
// text, as in "Load|The file is not a settings file". A message without arguments starts with the
// bar.
QStringList Messages() {
    QStringList texts;
    for (const auto& m : testhost::TakeHostMessages())
        texts.append(m.arguments.value(0) + u'|' + m.operation);
    return texts;
}

// Laid out for the awkward lookups: "Shared/Key" exists in two groups, "Twice" appears twice in
// one, "Mail/Host" has no group called Mail, an element that is no Group carries the key "Shared"
// ahead of the real one, and the last group has no key.
const char* const kSettings =
    "<UserPreferences>"
    "<Group QSettingsKey=\"Logging\" Name=\"Log\">"
    "<UserPreference QSettingsKey=\"Logging/Level\" Type=\"int\">1</UserPreference>"
    "<UserPreference QSettingsKey=\"Shared/Key\">from logging</UserPreference>"
    "<UserPreference QSettingsKey=\"Twice\">first</UserPreference>"
    "<UserPreference QSettingsKey=\"Twice\">second</UserPreference>"
    "</Group>"
    "<Other QSettingsKey=\"Shared\"/>"
    "<Group QSettingsKey=\"Shared\" Name=\"Shared\">"
    "<UserPreference QSettingsKey=\"Shared/Key\">from shared</UserPreference>"
    "<UserPreference QSettingsKey=\"Mail/Host\">smtp</UserPreference>"
    "</Group>"
    "<Group Name=\"Unnamed\"><UserPreference QSettingsKey=\"/Root\">r</UserPreference></Group>"
    "</UserPreferences>";

class MarloxSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed load here is fatal, and the test body is then not run.
        ASSERT_TRUE(settings.LoadFromString(kSettings));
        Messages();
    }
    MarloxSettings settings;
};

TEST_F(MarloxSettingsTest, FindsPreferencesInTheNamedGroupThenInAny) {
    struct Case {
        const char* key;
        const char* value;
    };
    // The part before the slash names the group to try first, so "Shared/Key" gives "from shared"
    // although the Logging group comes earlier. "Mail/Host" is found in another group, "Twice"
    // gives the first of its two values, and a null value stands for a key that must not be found.
    const Case cases[] = {
        {"Logging/Level", "1"}, {"Shared/Key", "from shared"}, {"Mail/Host", "smtp"}, {"Twice", "first"},
        {"/Root", "r"},         {"Missing/Key", nullptr},
    };
    for (const Case& c : cases) {
        const XmlField field = settings.GetSettingsField(c.key);
        if (!c.value) {
            EXPECT_TRUE(field.IsNull()) << c.key;
            continue;
        }
        ASSERT_FALSE(field.IsNull()) << c.key;
        EXPECT_EQ(field.GetValue(), c.value) << c.key;
    }
    EXPECT_FALSE(settings.HasGroup("Logging"));
    EXPECT_TRUE(settings.HasGroup("Nothing"));
    // An empty key finds the group that has no key at all.
    EXPECT_EQ(settings.GetGroup("").GetProperty("Name"), "Unnamed");
    // The Other element has a key as well, but doesn't count as a group.
    EXPECT_EQ(settings.GetGroupList().size(), 3);
    EXPECT_EQ(settings.GetGroup("Shared").GetMarloxSettings(), &settings);
    EXPECT_EQ(settings.GetGroup("Logging").GetFields().size(), 4);
}

TEST_F(MarloxSettingsTest, SetsValuesAndEditsGroups) {
    // The last argument asks for a CDATA section, so "a<b" is written as it is. The empty type
    // leaves the old "int" in place.
    EXPECT_TRUE(settings.SetSettingsFieldValue("Logging/Level", "a<b", "", "", true));
    XmlField level = settings.GetSettingsField("Logging/Level");
    EXPECT_EQ(level.GetValue(), "a<b");
    EXPECT_EQ(level.GetAttribute("Type"), "int");
    EXPECT_TRUE(level.HasAttribute("Subtype"));
    EXPECT_TRUE(settings.ToXmlString().contains("<![CDATA[a<b]]>"));
    EXPECT_TRUE(settings.SetSettingsFieldValue("Logging/Level", "2", "spin", "text", false));
    // The field was fetched before this second write and still shows the new type.
    EXPECT_EQ(level.GetAttribute("Type"), "text");
    EXPECT_FALSE(settings.SetSettingsFieldValue("No/Key", "x", "", "", false));

    MarloxSettingsGroup logging = settings.GetGroup("Logging");
    logging.RemoveField("Twice");
    EXPECT_FALSE(logging.HasField("Twice"));
    EXPECT_EQ(logging.CreateField(settings.GetSettingsField("Mail/Host")).GetValue(), "smtp");
    // The second call adds nothing: it returns the field that is there and reports it. The message
    // names the element, not its key.
    EXPECT_EQ(logging.CreateField(settings.GetSettingsField("Mail/Host")).GetValue(), "smtp");
    EXPECT_EQ(Messages(),
              QStringList({"CreateField|Settings group already has such a field: UserPreference"}));

    // A detached copy, added shallow and then refused by its key.
    std::unique_ptr<MarloxSettingsGroup> copy(settings.GetGroup("Shared").Clone());
    EXPECT_EQ(copy->GetMarloxSettings(), nullptr);
    // Changing the key of the detached copy must not reach the tree, so no group "Copy" is found
    // yet.
    copy->SetProperty("QSettingsKey", "Copy");
    EXPECT_TRUE(settings.GetGroup("Copy").IsNull());
    // With false, only the group's own properties are copied and its fields are left out.
    const MarloxSettingsGroup added = settings.CreateGroup(*copy, false);
    EXPECT_EQ(added.GetProperty("Name"), "Shared");
    EXPECT_TRUE(added.GetFields().isEmpty());
    // Refused because the key "Copy" is now taken, though the message shows the group's Name,
    // "Shared". The count stays at the three original groups plus one.
    settings.CreateGroup(*copy, true);
    EXPECT_EQ(Messages(), QStringList({"CreateGroup|Marlox settings already contains group: Shared"}));
    EXPECT_EQ(settings.GetGroupList().size(), 4);

    // The handle is taken before the removal and must remain readable once its group has left the
    // tree.
    const MarloxSettingsGroup removed = settings.GetGroup("Shared");
    EXPECT_TRUE(settings.RemoveGroup("Shared"));
    EXPECT_EQ(removed.GetField("Mail/Host").GetValue(), "smtp");
    EXPECT_TRUE(settings.GetGroup("Shared").IsNull());
    EXPECT_TRUE(settings.RemoveGroup("Shared"));
    EXPECT_EQ(Messages(), QStringList({"RemoveGroup|Marlox settings group does not exist: Shared"}));
}

TEST_F(MarloxSettingsTest, CopiesShareTheTreeAndFailedLoadsKeepIt) {
    // A plain copy works on the same tree, so a change or a load through either shows in both;
    // Clone makes a tree of its own.
    MarloxSettings shared(settings);
    shared.SetSettingsFieldValue("Mail/Host", "changed", "", "", false);
    EXPECT_EQ(settings.GetSettingsField("Mail/Host").GetValue(), "changed");
    std::unique_ptr<MarloxSettings> clone(settings.Clone());
    clone->SetSettingsFieldValue("Mail/Host", "clone", "", "", false);
    EXPECT_EQ(settings.GetSettingsField("Mail/Host").GetValue(), "changed");

    ASSERT_TRUE(shared.LoadFromString("<UserPreferences><Group QSettingsKey=\"N\"/></UserPreferences>"));
    EXPECT_FALSE(settings.GetGroup("N").IsNull());

    // Taken ahead of the four failing loads, to show that none of them changes the tree.
    const QString before = settings.ToXmlString();
    EXPECT_FALSE(settings.LoadFromString("<Other/>"));
    EXPECT_FALSE(settings.LoadFromString("<UserPreferences>"));
    QString deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    EXPECT_FALSE(settings.LoadFromString("<UserPreferences>" + deep));
    QByteArray bytes("<Other/>");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(settings.Load(buffer));
    EXPECT_EQ(settings.ToXmlString(), before);
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[0], "LoadFromString|The file is not a settings file");
    EXPECT_TRUE(messages[1].startsWith("LoadFromString|Parse error: "));
    EXPECT_TRUE(messages[2].startsWith("LoadFromString|Parse error: "));
    EXPECT_EQ(messages[3], "Load|The file is not a settings file");

    // Clear ends the sharing for this object only: it becomes empty while the other keeps the tree
    // with group "N".
    shared.Clear();
    EXPECT_FALSE(settings.GetGroup("N").IsNull());
    EXPECT_TRUE(shared.GetGroupList().isEmpty());
    EXPECT_EQ(MarloxSettings::OpenFromString(""), nullptr);
    EXPECT_EQ(MarloxSettings::OpenFromString("<x/>"), nullptr);
    Messages();
}

TEST_F(MarloxSettingsTest, SavesAndLoadsFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty path is turned down without any message, unlike a path that can't be opened.
    EXPECT_FALSE(settings.Save(""));
    EXPECT_FALSE(settings.Load(QString()));
    EXPECT_TRUE(Messages().isEmpty());

    const QString path = dir.filePath("prefs.xml");
    ASSERT_TRUE(settings.Save(path));
    std::unique_ptr<MarloxSettings> opened(MarloxSettings::Open(path));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->FileName(), "prefs.xml");
    EXPECT_EQ(opened->GetGroupList().size(), 3);
    EXPECT_EQ(opened->GetSettingsField("Shared/Key").GetValue(), "from shared");
    EXPECT_EQ(opened->GetSettingsField("Logging/Level").GetAttribute("Type"), "int");

    EXPECT_EQ(MarloxSettings::Open(dir.filePath("missing.xml")), nullptr);
    EXPECT_EQ(Messages(), QStringList({"Load|Failed open file: " + dir.filePath("missing.xml")}));
    EXPECT_FALSE(settings.Save(dir.filePath("no/folder/prefs.xml")));
    // The second line, of the settings, says why as the handler's first does.
    EXPECT_TRUE(Messages().contains("Save|Failed save file: " + dir.filePath("no/folder/prefs.xml") +
                                    " (open: No such file or directory)"));

    // The checks above need no tool; those below have xmllint confirm that the file is well formed
    // and count its preferences.
    if (!tooltest::RequireTool("xmllint")) TOOLTEST_ORACLE_UNAVAILABLE("xmllint is not installed");
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path.toStdString() + "' 2>&1", out)) << out;
    // Seven preferences: four in Logging, both of the "Twice" entries included, two in Shared and
    // one in the group without a key.
    EXPECT_EQ(tooltest::RunCommand("xmllint --xpath 'count(//UserPreference)' '" + path.toStdString() + "'"),
              "7");
}

}  // namespace
}  // namespace MXCore
