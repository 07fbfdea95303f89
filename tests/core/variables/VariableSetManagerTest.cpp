// The variable set manager over the depot and engine-written set files:
// the depot's sets by group, lookups by full name, library functions and the
// process-wide manager.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "VariableSetFiles.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "core/variables/VariableSetManager.h"
#include "support/FileTestSupport.h"

using filetest::TempFolder;
using MXCore::VariableDefinition;
using MXCore::VariableSetManager;
using setfiles::Var;
using setfiles::WriteSet;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

class VariableSetManagerTest : public setfiles::EngineSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        testhost::TakeHostMessages();
    }
    std::string At(const std::string& relative) const { return folder.Native(relative); }

    TempFolder folder{"/tmp", "varmanager"};
};

TEST_F(VariableSetManagerTest, DefinitionsBecomeOneSetPerGroupInGroupOrder) {
    QList<VariableDefinition> definitions;
    for (const char* name :
         {"Job.Name", "Email.Subject", "Job.Path", "Iptc.Title", "job.lower", "Metadata.Text.Extra"}) {
        VariableDefinition definition;
        definition.Name = name;
        definitions.append(definition);
    }
    const auto sets = VariableSetManager::ToVariableSets(
        definitions, {{"Job", "Job variables"}, {"IPTC", "IPTC variables"}});
    std::vector<std::string> names;
    for (const auto& set : sets) names.push_back(S(set->GetName()) + ":" + S(set->GetDescription()));
    EXPECT_EQ(names, (std::vector<std::string>{"Email:", "Iptc:", "Job:Job variables", "Metadata:", "job:"}));
    EXPECT_EQ(S(sets[2]->GetVariableNames().join(',')), "Name,Path");
    EXPECT_TRUE(sets[3]->GetVariable("text.extra"));
    EXPECT_TRUE(sets[2]->GetFilePath().isEmpty());
}

TEST_F(VariableSetManagerTest, DepotGroupsAreItsTwelveSetsAndItsLibraryFunctions) {
    VariableSetManager manager({Q(At("none")), ""});
    EXPECT_EQ(manager.GetVariableSetNames(),
              (QStringList{"Connection", "Database", "Doc", "Email", "Image", "Iptc", "Job", "Marlox",
                           "Metadata", "Office", "Photo", "Stats"}));
    EXPECT_TRUE(manager.GetAvailableVariableSets().isEmpty());
    const auto name = manager.GetVariable("Job.Name");
    ASSERT_TRUE(name);
    for (const char* spelling : {"job.name", "JOB.NAME", "jOb.NaMe"})
        EXPECT_EQ(manager.GetVariable(spelling), name);
    EXPECT_FALSE(manager.HasVariable("Job"));
    EXPECT_TRUE(manager.HasVariable("job.name"));
    ASSERT_TRUE(manager.GetVariable("Iptc", "Title"));
    EXPECT_EQ(S(manager.GetVariableSet("iptc")->GetDescription()), "");
    EXPECT_EQ(S(manager.GetVariableSet("Job")->GetDescription()), "Job variables");

    MXCore::LibraryDefinition library;
    ASSERT_TRUE(manager.GetLibraryDefinition("GETCOUNTER", true, library));
    EXPECT_TRUE(library.ReadOnly);
    EXPECT_NE(S(library.Script).find("width, false"), std::string::npos);
    ASSERT_TRUE(manager.GetLibraryDefinition("getCounter", false, library));
    EXPECT_FALSE(library.ReadOnly);
    EXPECT_NE(S(library.Script).find("width, true"), std::string::npos);
    ASSERT_TRUE(manager.GetLibraryDefinition("formatSize", true, library));
    EXPECT_EQ(S(library.Name), "formatSize");
    EXPECT_FALSE(library.ReadOnly);
    MXCore::LibraryDefinition untouched{"keep", "script", true};
    EXPECT_FALSE(manager.GetLibraryDefinition("noSuchFunction", true, untouched));
    EXPECT_EQ(S(untouched.Name + "|" + untouched.Script), "keep|script");
    EXPECT_TRUE(untouched.ReadOnly);
}

TEST_F(VariableSetManagerTest, ASetFileNamedLikeADepotGroupDoesNotHideIt) {
    WriteSet(At("sets/Job.ovs"), "job", {{"Extra"}});
    VariableSetManager manager({Q(At("sets"))});
    EXPECT_EQ(manager.GetAvailableVariableSets(), QStringList{"job"});
    EXPECT_EQ(manager.GetVariableSetNames()
                  .filter(QRegularExpression("^job$", QRegularExpression::CaseInsensitiveOption))
                  .size(),
              2);
    testhost::TakeHostMessages();
    EXPECT_TRUE(manager.GetVariable("Job.Name"));
    EXPECT_FALSE(manager.GetVariable("Job.Extra"));
    const auto messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages) {
        EXPECT_EQ(message.severity, MXCore::Severity::Warning);
        EXPECT_EQ(message.arguments, QList<QString>{"Job"});
    }
}

TEST_F(VariableSetManagerTest, TheProcessManagerReadsTheVariableSetsOfTheUserPrefsFolder) {
    VariableSetManager* before = VariableSetManager::mInstance.exchange(nullptr);
    const GPathName prefs = GFileSystem::GetSpecialFolder(GFileSystem::kUserPrefsFolder);
    GFileSystem::SetSpecialFolder(GFileSystem::kUserPrefsFolder, GPathName(At("prefs").c_str()));
    WriteSet(At("prefs/Variable Sets/Mine.ovs"), "Mine", {{"Value"}});
    VariableSetManager* manager = VariableSetManager::GetInstance();
    EXPECT_EQ(VariableSetManager::GetInstance(), manager);
    EXPECT_EQ(S(GQt::PathToQString(GFileSystem::GetSpecialFolder(GFileSystem::kVariableSetsFolder))),
              At("prefs/Variable Sets"));
    EXPECT_EQ(manager->GetAvailableVariableSets(), QStringList{"Mine"});
    EXPECT_TRUE(manager->HasVariable("mine.value"));
    delete VariableSetManager::mInstance.exchange(before);
    GFileSystem::SetSpecialFolder(GFileSystem::kUserPrefsFolder, prefs);
    GFileSystem::RemoveSpecialFolder(GFileSystem::kVariableSetsFolder);
}

TEST_F(VariableSetManagerTest, LooksUpVariablesOfSetFilesByFullNameIgnoringCase) {
    WriteSet(At("sets/Prepress.ovs"), "Prepress", {{"Title"}, {"Count"}, {"Fixed"}});
    VariableSetManager manager({Q(At("sets"))});
    const auto title = manager.GetVariable("prepress.TITLE");
    ASSERT_TRUE(title);
    EXPECT_EQ(S(title->GetFullName()), "Prepress.Title");
    EXPECT_EQ(manager.GetVariable("PREPRESS.title"), title);
    ASSERT_TRUE(manager.GetVariable("prepress", "count"));
    EXPECT_EQ(S(manager.GetVariable("prepress", "count")->GetName()), "Count");
    EXPECT_TRUE(manager.HasVariable("Prepress.Fixed"));
    EXPECT_FALSE(manager.HasVariable("Prepress"));
    EXPECT_FALSE(manager.HasVariable("Prepress.None"));
    EXPECT_FALSE(manager.GetVariable("Nothing.Title"));
    EXPECT_EQ(manager.GetAvailableVariableSets(), QStringList{"Prepress"});
    EXPECT_TRUE(manager.GetVariableSetNames().contains("Prepress"));

    // A new file shows at the next lookup.
    WriteSet(At("sets/more/Later.ovs"), "Later", {{"X"}});
    EXPECT_TRUE(manager.HasVariable("later.x"));
}

}  // namespace
