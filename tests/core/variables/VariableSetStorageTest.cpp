// The variable set storage over engine-written set files in a temporary
// folder: which files count, refresh on change, duplicate names, keys and
// types, files that do not load, and the work each lookup does.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "VariableSetFiles.h"
#include "core/variables/VariableSet.h"
#include "core/variables/VariableSetStorage.h"
#include "support/FileTestSupport.h"

using filetest::TempFolder;
using MXCore::VariableSet;
using MXCore::VariableSetStorage;
using setfiles::Var;
using setfiles::WriteSet;

namespace {

// Qt strings are turned into std::string for comparison, so that a failed expectation prints
// readable text.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// The sets' names, in the storage's order.
std::vector<std::string> Names(const VariableSetStorage::SetsByName& sets) {
    std::vector<std::string> names;
    for (const auto& set : sets) names.push_back(S(set->GetName()));
    return names;
}

// A set that comes from no file: it has a name but neither path nor variables, and the tests hand
// it to AddVariableSets.
QSharedPointer<VariableSet> DepotSet(const QString& name) {
    auto set = QSharedPointer<VariableSet>::create();
    set->SetName(name);
    return set;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and no set
// files from another test.
class VariableSetStorageTest : public setfiles::EngineSuite {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test writes below an
        // unusable folder.
        ASSERT_TRUE(folder.IsValid());
        // Taking the messages also empties the list. Leftovers from an earlier test would spoil
        // the exact message counts below.
        testhost::TakeHostMessages();
    }
    std::string At(const std::string& relative) const { return folder.Native(relative); }

    TempFolder folder{"/tmp", "varsets"};
};

TEST_F(VariableSetStorageTest, FindsSetFilesOfAnyCaseBelowItsFoldersOnly) {
    // The first three files are the ones that count. Their endings differ in case, one lies two
    // folders down, and "Sets.OVS" holds a set called "Second", so the name comes from the content
    // and not from the file name.
    WriteSet(At("top/First.ovs"), "First", {{"A"}});
    WriteSet(At("top/deep/er/Sets.OVS"), "Second", {{"B"}});
    WriteSet(At("top/Sealed.oVs"), "Sealed", {{"C"}}, true);
    // A leading dot excludes a file, and a dot folder excludes what lies inside it, even though
    // both files hold proper sets.
    WriteSet(At("top/.Hidden.ovs"), "Hidden", {{"D"}});
    WriteSet(At("top/.dot/Inside.ovs"), "InHidden", {{"D"}});
    WriteSet(At("top/Other.xml"), "Other", {{"E"}});
    WriteSet(At("elsewhere/Linked.ovs"), "Linked", {{"F"}});
    // Both links lead to a proper set outside the searched folder. If the walk followed either of
    // them, "Linked" would appear among the names.
    std::filesystem::create_symlink(At("elsewhere/Linked.ovs"), At("top/Link.ovs"));
    std::filesystem::create_directory_symlink(At("elsewhere"), At("top/linkedfolder"));
    filetest::WriteFile(At("plain.txt"), "x");

    // An empty path, a folder that does not exist and a plain file each add nothing and do not
    // stop the walk of "top". The last expectation of the test shows that they raise no message
    // either.
    VariableSetStorage storage({"", Q(At("missing")), Q(At("plain.txt")), Q(At("top"))});
    const VariableSetStorage::SetsByName sets = storage.GetVariableSets();
    // The order is that of the lower-case keys: "sealed" comes before "second" because "a" sorts
    // before "c" in the third letter.
    EXPECT_EQ(Names(sets), (std::vector<std::string>{"First", "Sealed", "Second"}));
    EXPECT_EQ(S(sets.keys().join(',')), "first,sealed,second");
    ASSERT_TRUE(storage.GetVariableSet("SECOND"));
    EXPECT_EQ(S(storage.GetVariableSet("second")->GetFilePath()), At("top/deep/er/Sets.OVS"));
    EXPECT_TRUE(storage.GetVariableSet("sealed")->GetVariable("c"));
    EXPECT_FALSE(storage.GetVariableSet("Hidden"));
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
}

TEST_F(VariableSetStorageTest, NewChangedAndRemovedFilesShowAtTheNextCall) {
    const std::string path = At("Sets/Prepress.ovs");
    WriteSet(path, "Prepress", {{"Width", GvVariableTypes::kLength}});
    // The time is set by hand because the storage compares file times, and two quick writes could
    // otherwise carry the same one. Offset 0 is second 1700000000, as the date check below shows.
    setfiles::SetTime(path, 0);
    VariableSetStorage storage({Q(At("Sets"))});
    // The null entry has to be skipped: the full lists further down hold "Job" and the file sets,
    // nothing else.
    storage.AddVariableSets({DepotSet("Job"), nullptr});

    const QSharedPointer<VariableSet> first = storage.GetVariableSet("prepress");
    ASSERT_TRUE(first);
    // Pointers are compared here, so a reload that produced an equal set would fail.
    EXPECT_EQ(storage.GetVariableSet("Prepress"), first) << "an unchanged file keeps its set";
    EXPECT_EQ(first->GetModificationDate().toSecsSinceEpoch(), 1700000000);

    WriteSet(path, "Prepress", {{"Width", GvVariableTypes::kLength}, {"Height"}});
    setfiles::SetTime(path, 10);
    const QSharedPointer<VariableSet> second = storage.GetVariableSet("prepress");
    ASSERT_TRUE(second);
    // A changed file yields a new object instead of an update in place. Whoever holds the old set
    // keeps a consistent view of it, which the check on "Width" alone confirms.
    EXPECT_NE(second, first);
    EXPECT_EQ(S(second->GetVariableNames().join(',')), "Height,Width");
    EXPECT_EQ(S(first->GetVariableNames().join(',')), "Width");

    // An older time than the loaded one does not count as a change.
    setfiles::SetTime(path, 5);
    EXPECT_EQ(storage.GetVariableSet("prepress"), second);

    // The storage already exists when this file is written, so it can only be found by walking the
    // folder again at the next call.
    WriteSet(At("Sets/New.ovs"), "New", {{"A"}});
    EXPECT_EQ(Names(storage.GetVariableSets()), (std::vector<std::string>{"Job", "New", "Prepress"}));

    std::filesystem::remove(path);
    EXPECT_FALSE(storage.GetVariableSet("prepress"));
    EXPECT_EQ(Names(storage.GetVariableSets()), (std::vector<std::string>{"Job", "New"}));
    // A holder keeps the dropped set.
    EXPECT_TRUE(second->GetVariable("height"));
    // Sets added by AddVariableSets have no file behind them, so a refresh that drops removed
    // files must leave them in place.
    EXPECT_TRUE(storage.GetVariableSet("job"));
}

TEST_F(VariableSetStorageTest, SetsSharingANameWarnEveryLookupAndKeepOneChoice) {
    WriteSet(At("b/Two.ovs"), "prepress", {{"Two"}});
    WriteSet(At("a/One.ovs"), "Prepress", {{"One"}});
    WriteSet(At("c/Job.ovs"), "Job", {{"Name"}});
    // The folders are given as b, c, a, yet the set in "a" is expected to win. The choice
    // therefore follows the file path and not the order of the folders.
    VariableSetStorage storage({Q(At("b")), Q(At("c")), Q(At("a"))});
    const QSharedPointer<VariableSet> depotJob = DepotSet("Job");
    storage.AddVariableSets({depotJob});

    const std::string fileWarning =
        "Marlox detected %11 Quenlor variable sets with the same name '%12'; all variable sets must have "
        "a unique name. At the moment Marlox is using the variable set located in '%13'.";
    for (int round = 0; round < 3; ++round) {
        const QSharedPointer<VariableSet> found = storage.GetVariableSet("PREPRESS");
        ASSERT_TRUE(found);
        EXPECT_EQ(S(found->GetFilePath()), At("a/One.ovs")) << "the first path wins at every call";
        // The list is emptied in each round, so exactly one message per round proves that the
        // warning is raised again and not just once per storage.
        auto messages = testhost::TakeHostMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].severity, MXCore::Severity::Warning);
        EXPECT_EQ(S(messages[0].operation), fileWarning);
        // The arguments are the number of sets, the name and the path. The name is spelled as in
        // the chosen set, "Prepress", not as in the lookup, "PREPRESS", or in the other file,
        // "prepress".
        EXPECT_EQ(messages[0].arguments, (QList<QString>{"2", "Prepress", Q(At("a/One.ovs"))}));

        // An added set wins over a file set of the same name, here c/Job.ovs, and this case has
        // its own warning with the name as its one argument.
        EXPECT_EQ(storage.GetVariableSet("job"), depotJob);
        messages = testhost::TakeHostMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(
            S(messages[0].operation),
            "Marlox detected at least one Quenlor variable set with the same name '%1' as the embedded "
            "variable set; all variable sets must have a unique name. At the moment Marlox is using the "
            "embedded variable set.");
        EXPECT_EQ(messages[0].arguments, (QList<QString>{"Job"}));
        // A rebuild of the cache keeps the order.
        WriteSet(At("a/Round" + std::to_string(round) + ".ovs"), "Round" + std::to_string(round), {{"X"}});
    }
    // The losing set is not discarded: the full listing keeps both under the shared lower-case
    // key, and only the lookup by name picks one.
    EXPECT_EQ(storage.GetVariableSets().values("prepress").size(), 2);
}

TEST_F(VariableSetStorageTest, VariablesAreKeyedByShortNameAndTypedFromTheirResult) {
    const std::string path = At("s/Dotted.ovs");
    // The dot in the set's name matters. Variable C becomes "A.B.C" in full, and the split at the
    // first dot gives group "A" and short name "B.C", hence the key "b.c".
    WriteSet(path, "A.B",
             {{"C", GvVariableTypes::kNumber},
              {"Len", GvVariableTypes::kLength},
              {"Text", GvVariableTypes::kString},
              {"Flag", GvVariableTypes::kBoolean},
              {"Any", GvVariableTypes::kVariant}});
    VariableSetStorage storage({Q(At("s"))});
    const QSharedPointer<VariableSet> set = storage.GetVariableSet("a.b");
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->GetVariablePrivate("c")) << "the short name of A.B.C is B.C";
    const auto c = set->GetVariablePrivate("b.c");
    ASSERT_TRUE(c);
    const MXCore::VariableDefinition& definition = c->GetVariableDefinition();
    EXPECT_EQ(S(definition.Name), "A.B.C");
    EXPECT_EQ(definition.Source, MXCore::VariableSetFile);
    EXPECT_EQ(S(definition.Description), "About C");
    // For a variable from a set file, the script field carries the path of that file.
    EXPECT_EQ(S(definition.Script), path);
    EXPECT_EQ(definition.VariableSet, set->GetGvVariableSet());
    EXPECT_TRUE(definition.Arguments.isEmpty() && definition.Libraries.isEmpty() && !definition.Indexed);

    struct Case {
        const char* name;
        int type;
    };
    // Number and length both become Rational. Variant has no counterpart and falls back to Text,
    // at the cost of the assert message checked below.
    for (const Case& t :
         {Case{"b.c", MXCore::VariableType::Rational}, Case{"B.LEN", MXCore::VariableType::Rational},
          Case{"b.text", MXCore::VariableType::Text}, Case{"b.flag", MXCore::VariableType::Boolean},
          Case{"b.any", MXCore::VariableType::Text}}) {
        ASSERT_TRUE(set->GetVariable(t.name)) << t.name;
        EXPECT_EQ(set->GetVariable(t.name)->GetType(), t.type) << t.name;
    }
    const auto messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 1u) << "only the Variant variable asserts";
    EXPECT_EQ(messages[0].severity, MXCore::Severity::Assert);
    EXPECT_EQ(S(messages[0].operation), "Unknown variable type");
    EXPECT_EQ(messages[0].arguments, (QList<QString>{"ToVariableType"}));
}

TEST_F(VariableSetStorageTest, OneWalkPerLookupAndNoSecondReadOfUnchangedOrFailedFiles) {
    // Five good files and the two bad ones below make seven files, which is where the load count
    // of 7 comes from.
    for (int i = 0; i < 5; ++i)
        WriteSet(At("s/Set" + std::to_string(i) + ".ovs"), "Set" + std::to_string(i), {{"V"}});
    const std::string bad = At("s/Broken.ovs");
    filetest::WriteFile(bad, "<not a set");
    // A known start time lets the later steps move the file forward by fixed amounts: 10, 20, then
    // 30.
    setfiles::SetTime(bad, 0);
    const std::string alien = At("s/Alien.ovs");
    // Well-formed XML with a foreign root element fails to load just as broken text does.
    filetest::WriteFile(alien, "<?xml version=\"1.0\"?><Other Version=\"1\"/>");
    VariableSetStorage storage({Q(At("s"))});

    // Each of the five sets is looked up four times. The files do not change in between, so twenty
    // walks cost no load beyond the first read of each file.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(storage.GetVariableSet("set" + QString::number(i % 5)));
    VariableSetStorage::Activity activity = storage.GetActivity();
    EXPECT_EQ(activity.folderWalks, 20);
    EXPECT_EQ(activity.fileLoads, 7) << "five sets and two failures, each read once";
    // This lookup is walk 21, which matters for the total of 26 further down.
    EXPECT_FALSE(storage.GetVariableSet("broken"));
    EXPECT_TRUE(testhost::TakeHostMessages().empty()) << "files that do not load are not reported";

    // A failed file that changes is read again, and shows once it loads.
    setfiles::SetTime(bad, 10);
    storage.GetVariableSets();
    // The content is still broken, but the newer time alone is enough for another attempt, so the
    // count goes from 7 to 8.
    EXPECT_EQ(storage.GetActivity().fileLoads, 8);
    WriteSet(bad, "Mended", {{"V"}});
    setfiles::SetTime(bad, 20);
    EXPECT_TRUE(storage.GetVariableSet("mended"));
    EXPECT_EQ(storage.GetActivity().fileLoads, 9);

    // A loaded file that turns bad drops its set and is then left alone.
    filetest::WriteFile(bad, "garbage");
    setfiles::SetTime(bad, 30);
    // This call makes load 10, which fails. The two listings after it must not add another, since
    // the failure is remembered with the file's time.
    EXPECT_FALSE(storage.GetVariableSet("mended"));
    storage.GetVariableSets();
    storage.GetVariableSets();
    activity = storage.GetActivity();
    EXPECT_EQ(activity.fileLoads, 10);
    // The walks add up from 20: the lookup of "broken", one listing, two lookups of "mended" and
    // two more listings make 26. Reading the activity does not walk.
    EXPECT_EQ(activity.folderWalks, 26);

    // A removed and rewritten failed file is read again, even at its old time.
    std::filesystem::remove(bad);
    // This walk has to happen while the file is gone, because it is what makes the storage forget
    // the failure. Without it, the rewritten file with time 30 would look unchanged and stay at 10
    // loads.
    storage.GetVariableSets();
    filetest::WriteFile(bad, "garbage");
    setfiles::SetTime(bad, 30);
    storage.GetVariableSets();
    EXPECT_EQ(storage.GetActivity().fileLoads, 11);
}

}  // namespace
