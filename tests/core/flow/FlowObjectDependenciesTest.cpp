/*
 * Checks how properties that depend on other properties are ordered, and when they count as
 * relevant. Except for the table of conditions, the tests build a flow from a list of fields, take
 * object 1 from it and ask that object about its fields by tag name. Problems are reported through
 * a recording logger, so the exact messages, or their absence, are part of what is checked. The
 * table calls the static comparison directly, which is the single step that the walk along a chain
 * of masters rests on.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FlowTestSupport.h"
#include "core/flow/Flow.h"

using flowtest::WithFields;
using MXCore::Flow;
using MXCore::FlowObject;
using MXCore::FlowObjectField;

namespace {

QStringList Tags(const QList<FlowObjectField>& fields) {
    QStringList tags;
    for (const FlowObjectField& field : fields) tags.append(field.GetTagName());
    return tags;
}

// "message|argument" of each message the logger kept.
QStringList Logged(testhost::RecordingLogger& logger) {
    // A logged message of another severity fails the calling test here. It has to be EXPECT, as
    // the ASSERT macros cannot be used in a function that returns a value.
    QStringList texts;
    for (const auto& m : logger.take()) {
        EXPECT_EQ(m.severity, MXCore::Severity::Error);
        texts.append(m.operation + u'|' + m.arguments.value(0));
    }
    return texts;
}

// B depends on C and C on A, so the order has to be A, C, B although the document lists them the
// other way round. Nine fields give seven entries: the second B is dropped as a duplicate and H is
// left out because its editor is hide. D then fails to find its master H, just as M does with
// Missing, but both stay in the result.
TEST(FlowObjectDependenciesTest, MastersComeFirst) {
    testhost::RecordingLogger logger;
    std::unique_ptr<Flow> flow = WithFields(R"(<B Dependency="C"/><X/><C Dependency="A"/><A/>
<S Dependency="S"/><B/><H Editor="hide"/><D Dependency="H"/><M Dependency="Missing"/>)");
    // The entry put in beforehand must be gone after the call, which shows that the map is rebuilt
    // and not added to. True marks a field that another one, or the field itself as with S, names
    // as its master.
    QHash<QString, bool> masters{{"stale", true}};
    const QStringList sorted = Tags(flow->getFlowObject("1").getSortedFields(&logger, masters));
    EXPECT_EQ(sorted.size(), 7) << sorted.join(",").toStdString();
    EXPECT_LT(sorted.indexOf("A"), sorted.indexOf("C"));
    EXPECT_LT(sorted.indexOf("C"), sorted.indexOf("B"));
    EXPECT_EQ(sorted.count("S"), 1);
    EXPECT_FALSE(sorted.contains("H"));
    const QHash<QString, bool> expected{{"A", true}, {"B", false}, {"C", true}, {"X", false},
                                        {"S", true}, {"D", false}, {"M", false}};
    EXPECT_EQ(masters, expected);
    EXPECT_EQ(Logged(logger),
              (QStringList{"Detected duplicated property '%1'|B", "Failed to find the master property '%1'|H",
                           "Failed to find the master property '%1'|Missing"}));

    std::unique_ptr<Flow> empty = WithFields("");
    // With no fields there is nothing to sort, and the map passed in keeps its earlier content
    // instead of being cleared.
    EXPECT_TRUE(empty->getFlowObject("1").getSortedFields(nullptr, masters).isEmpty());
    EXPECT_EQ(masters, expected);
}

// A and B are each other's master and C hangs on A. Sorting still returns all three, and the walks
// up the chain end. Each value equals the wanted x, so the comparison alone would hold; a field
// whose chain runs into the cycle is nevertheless irrelevant, and nothing is logged.
TEST(FlowObjectDependenciesTest, CycleOfMastersEnds) {
    testhost::RecordingLogger logger;
    std::unique_ptr<Flow> flow = WithFields(R"(<A Dependency="B" Dependencyvalue="x">x</A>
<B Dependency="A" Dependencyvalue="x">x</B><C Dependency="A" Dependencyvalue="x"/>)");
    const FlowObject object = flow->getFlowObject("1");
    QHash<QString, bool> masters;
    EXPECT_EQ(object.getSortedFields(&logger, masters).size(), 3);
    EXPECT_FALSE(object.HasDynamicPredecessor("A"));
    EXPECT_FALSE(object.HasDynamicPredecessor("C"));
    for (const char* tag : {"A", "B", "C"})
        EXPECT_FALSE(object.CheckDependencyRecursively(object.getField(tag, false), std::nullopt, &logger))
            << tag;
    EXPECT_TRUE(Logged(logger).isEmpty());
}

TEST(FlowObjectDependenciesTest, RelevanceAlongTheChain) {
    testhost::RecordingLogger logger;
    std::unique_ptr<Flow> flow = WithFields(R"(<Box Type="bool">Yes</Box>
<Name Type="string" Dependency="Box" Dependencyvalue="Yes">abc</Name>
<Sub Dependency="Name" DependencyCondition="Contains" Dependencyvalue="b"/>
<Off Dependency="Box" Dependencyvalue="No"/><Below Dependency="Off" Dependencyvalue=""/>
<Script Subtype="scriptexp">1</Script><OnScript Dependency="Script" Dependencyvalue="3"/>
<Orphan Dependency="Nobody" Dependencyvalue="z"/>)");
    const FlowObject object = flow->getFlowObject("1");
    // No map at all and an empty map mean different things here: without one a scripted master is
    // not compared, with one its value must be in the map.
    const auto relevant = [&](const char* tag, const std::optional<QHash<QString, QString>>& values) {
        return object.CheckDependencyRecursively(object.getField(tag, false), values, &logger);
    };
    EXPECT_TRUE(relevant("Box", std::nullopt));
    EXPECT_TRUE(relevant("Name", std::nullopt));
    EXPECT_TRUE(relevant("Sub", std::nullopt));
    EXPECT_FALSE(relevant("Off", std::nullopt));
    // Off is empty and Below wants an empty value, so that comparison would hold. Below is still
    // irrelevant because Off itself is: Box is Yes, not No.
    EXPECT_FALSE(relevant("Below", std::nullopt));
    // A master that the object does not have leaves the field relevant, without a message.
    EXPECT_TRUE(relevant("Orphan", std::nullopt));
    // Script holds the expression 1 and 3 is wanted, yet the field counts as relevant as long as
    // no calculated values are given.
    EXPECT_TRUE(relevant("OnScript", std::nullopt));
    EXPECT_TRUE(Logged(logger).isEmpty());
    EXPECT_FALSE(relevant("OnScript", QHash<QString, QString>{}));
    EXPECT_EQ(Logged(logger), QStringList{"Cannot find value of the property '%1'|Script"});
    EXPECT_TRUE(relevant("OnScript", QHash<QString, QString>{{"Script", "3"}}));
    EXPECT_FALSE(relevant("OnScript", QHash<QString, QString>{{"Script", "4"}}));
    EXPECT_TRUE(object.HasDynamicPredecessor("OnScript"));
    // Only the masters above a field count, not the field itself, so the scripted field has no
    // dynamic predecessor of its own.
    EXPECT_FALSE(object.HasDynamicPredecessor("Script"));
    EXPECT_FALSE(object.HasDynamicPredecessor("Sub"));
}

TEST(FlowObjectDependenciesTest, Conditions) {
    struct Case {
        const char* value;
        const char* type;
        const char* wanted;
        const char* condition;
        bool expected;
    };
    // Numbers compare by value: 10 is greater than 9, though as text it would sort first. Yes;No
    // is a list in which one match is enough for Equals. Text conditions depend on the type, so
    // Contains fails for bool, and they respect case. Matches needs the whole value: ab does not
    // match abc. Values that do not parse, such as 25:00 or 29.02.2024, fail the comparison, and
    // so does an unknown condition.
    const Case cases[] = {
        {"", "", "", "", true},
        {"", "", "", "Not-empty", false},
        {"x", "", "", "Not-empty", true},
        {"Yes", "bool", "Yes;No", "Equals", true},
        {"Maybe", "bool", "Yes;No", "Not-equals", true},
        {"Yes", "bool", ";", "Equals", false},
        {"3", "number", "2;5", "Greater than", false},
        {"10", "number", "9", "Greater than", true},
        {"ten", "number", "9", "Greater than", false},
        {"9", "number", "9", "Less than or equal", true},
        {"9", "number", "9", "Greater than or equal", true},
        {"8", "number", "9", "Less than", true},
        {"08:30", "time", "09:00", "Earlier than", true},
        {"25:00", "time", "09:00", "Earlier than", false},
        {"09:00", "time", "09:00", "Later than or the same", true},
        {"2024-02-29", "date", "2024-03-01", "Earlier than or the same", true},
        {"29.02.2024", "date", "2024-03-01", "Earlier than or the same", false},
        {"2024-03-02", "date", "2024-03-01", "Later than", true},
        {"abc", "enum:a;b", "b", "Contains", true},
        {"abc", "bool", "b", "Contains", false},
        {"abc", "string", "B", "Contains", false},
        {"abc", "string", "d", "Does not contain", true},
        {"abc", "password", "ab", "Starts with", true},
        {"abc", "einfo", "ab", "Does not start with", false},
        {"abc", "string", "ab", "Matches", false},
        {"ab", "string", "ab", "Matches", true},
        {"ab", "string", "(", "Does not match", true},
        {"ab", "string", "ab", "Unknown", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlowObject::CheckDependency(c.value, c.type, c.wanted, c.condition), c.expected)
            << c.value << " " << c.type << " " << c.wanted << " " << c.condition;
}

}  // namespace
