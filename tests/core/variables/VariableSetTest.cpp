// Variable definitions as the host sees them, and the sets that hold them.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "VariableTestSupport.h"
#include "core/variables/VariableSet.h"

using MXCore::IVariable;
using MXCore::VariableDefinition;
using MXCore::VariableDefinitionWrapper;
using MXCore::VariableSet;
using variabletest::S;

namespace {

// The type is Integer on purpose: a fresh definition has Text, so a type lost on the way into the
// wrapper would be noticed.
QSharedPointer<VariableDefinitionWrapper> Wrapper(const QString& name, bool indexed = false) {
    VariableDefinition definition;
    definition.Name = name;
    definition.Description = "about " + name;
    definition.Type = MXCore::VariableType::Integer;
    definition.Indexed = indexed;
    definition.Arguments = {"Width", "Id"};
    definition.RequiredArguments = {"Key"};
    return QSharedPointer<VariableDefinitionWrapper>::create(definition);
}

// Only the first dot separates, so "Metadata.Text.Extra" gives "Metadata" and "Text.Extra".
// Without a dot the whole text is the group, and "A" and "A." therefore give the same two parts.
TEST(VariableSetTest, SplitsNamesAtTheFirstDot) {
    struct Case {
        const char* full;
        const char* group;
        const char* shortName;
    };
    const std::vector<Case> cases = {
        {"Job.Name", "Job", "Name"},
        {"Job", "Job", ""},
        {".Name", "", "Name"},
        {"Metadata.Text.Extra", "Metadata", "Text.Extra"},
        {"", "", ""},
        {"A.", "A", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(MXCore::GetVariableGroupName(c.full)), c.group) << c.full;
        EXPECT_EQ(S(MXCore::GetVariableShortName(c.full)), c.shortName) << c.full;
    }
    EXPECT_TRUE(MXCore::GetVariableShortName("Job").isEmpty());
}

TEST(VariableSetTest, WrapperAnswersFromItsOwnCopy) {
    VariableDefinition definition;
    definition.Name = "A.B.C";
    definition.Deprecated = true;
    VariableDefinitionWrapper wrapper(definition);
    // The source is changed after the wrapper was built. A wrapper that kept a reference would now
    // answer with "changed".
    definition.Name = "changed";
    EXPECT_EQ(S(wrapper.GetName()), "B.C");
    EXPECT_EQ(S(wrapper.GetGroupName()), "A");
    EXPECT_EQ(S(wrapper.GetFullName()), "A.B.C");
    EXPECT_TRUE(wrapper.GetDeprecated());
    EXPECT_FALSE(wrapper.GetIndexed());
    // The type was not set above, so this also fixes Text as the default of a new definition.
    EXPECT_EQ(wrapper.GetType(), MXCore::VariableType::Text);
    // The accessor returns a reference to the wrapper's own definition, so a write through it
    // shows in the later getters.
    wrapper.GetVariableDefinition().Description = "new";
    EXPECT_EQ(S(wrapper.GetDescription()), "new");

    const auto full = Wrapper("Job.Counter", true);
    EXPECT_EQ(full->GetArguments(), QStringList({"Width", "Id"}));
    EXPECT_EQ(full->GetRequiredArguments(), QStringList({"Key"}));
    EXPECT_EQ(full->GetType(), MXCore::VariableType::Integer);
    EXPECT_TRUE(full->GetIndexed());
}

TEST(VariableSetTest, LooksUpShortNamesIgnoringCase) {
    VariableSet set;
    set.SetVariables({Wrapper("Job.Name")});
    const auto found = set.GetVariable("name");
    ASSERT_TRUE(found);
    EXPECT_EQ(set.GetVariable("NAME"), found);
    EXPECT_EQ(set.GetVariable("Name"), found);
    // Both lookups must lead to the same object. They return different pointer types, hence the
    // comparison of raw pointers.
    EXPECT_EQ(set.GetVariablePrivate("nAmE").get(), found.get());
    // The group is not part of the key: the full name finds nothing in the set, and neither does
    // an empty name.
    EXPECT_FALSE(set.GetVariable("Job.Name"));
    EXPECT_FALSE(set.GetVariable(""));
}

TEST(VariableSetTest, LaterVariableOfTheSameKeyStays) {
    VariableSet set;
    // The two variables differ in group and in case, but both have the key "subject". The second
    // one replaces the first, and the listing shows its spelling.
    set.SetVariables({Wrapper("Email.Subject"), Wrapper("Doc.subject")});
    EXPECT_EQ(set.GetVariableNames(), QStringList({"subject"}));
    EXPECT_EQ(S(set.GetVariablePrivate("SUBJECT")->GetFullName()), "Doc.subject");
    // A second call replaces everything.
    set.SetVariables({Wrapper("Job.Path")});
    // The names keep their own case in the listing, although the keys are lower-case.
    EXPECT_EQ(set.GetVariableNames(), QStringList({"Path"}));
    EXPECT_FALSE(set.GetVariable("subject"));
}

TEST(VariableSetTest, EnumeratesInOrderOfLowerCaseKeys) {
    VariableSet set;
    // The input is out of order and mixed in case. Sorting by the names themselves would put
    // "Beta" and "Zeta" before "alpha", while the lower-case keys give alpha, beta, gamma, zeta.
    set.SetVariables(
        {Wrapper("G.Zeta"), Wrapper("G.alpha", true), Wrapper("G.Beta"), Wrapper("G.gamma", true)});
    EXPECT_EQ(set.GetVariableNames(), QStringList({"alpha", "Beta", "gamma", "Zeta"}));

    // The filter sees each variable through its interface. The matches keep the order of the keys,
    // and "alpha" and "gamma" are the two that were built as indexed.
    const auto indexed = [](const IVariable& variable) { return variable.GetIndexed(); };
    EXPECT_EQ(set.GetVariableNames(indexed), QStringList({"alpha", "gamma"}));
    const auto variables = set.GetVariables(indexed);
    // The size is asserted first because the next lines index into the list.
    ASSERT_EQ(variables.size(), 2);
    EXPECT_EQ(S(variables[0]->GetName()), "alpha");
    EXPECT_EQ(S(variables[1]->GetName()), "gamma");
    EXPECT_EQ(set.GetVariables().size(), 4);
    // An empty filter accepts everything rather than throwing.
    EXPECT_EQ(set.GetVariableNames(MXCore::IVariableSet::Filter()).size(), 4);
    EXPECT_EQ(set.GetVariables(MXCore::IVariableSet::Filter()).size(), 4);
}

TEST(VariableSetTest, NewSetIsEmpty) {
    VariableSet set;
    EXPECT_TRUE(set.GetName().isEmpty());
    EXPECT_TRUE(set.GetDescription().isEmpty());
    EXPECT_TRUE(set.GetFilePath().isEmpty());
    // A set that was not loaded from a file has a null date, not a zero one.
    EXPECT_TRUE(set.GetModificationDate().isNull());
    EXPECT_FALSE(set.GetGvVariableSet());
    EXPECT_TRUE(set.GetVariables().isEmpty());
    EXPECT_TRUE(set.GetVariableNames().isEmpty());
    EXPECT_FALSE(set.GetVariable("x"));

    // The values are all different, so a setter that wrote into a neighbouring field would fail
    // one of the checks below.
    set.SetName("Job");
    set.SetDescription("Job variables");
    set.SetFilePath("/a/b.ovs");
    // A fixed moment, one second after the epoch in UTC, keeps the check independent of the clock
    // and time zone of the machine.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    set.SetModificationDate(when);
    EXPECT_EQ(S(set.GetName()), "Job");
    EXPECT_EQ(S(set.GetDescription()), "Job variables");
    EXPECT_EQ(S(set.GetFilePath()), "/a/b.ovs");
    EXPECT_EQ(set.GetModificationDate(), when);
}

}  // namespace
