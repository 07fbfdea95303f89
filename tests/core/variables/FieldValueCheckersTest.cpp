// The property value checkers, case by case along their summary table.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "core/fields/XmlField.h"
#include "core/variables/Condition.h"
#include "core/variables/FieldValueCheckers.h"
#include "core/variables/VariableHelper.h"

using MarloxSupportCommon::XmlField;

namespace {

// Belongs to the group "Metadata", for which the variable checker in the test is built;
// "[Job.Name]" serves as the counterexample from another group.
const QString kVariable = "[Metadata.Text:Dataset=\"d\"]";

// Builds a condition with a single item. Its XML is escaped because it becomes the text of a field
// that is XML itself; unescaped, it would be parsed as child elements.
QString ConditionXml(int valueType, const QString& left, const QString& compared) {
    Condition condition;
    ConditionItem item;
    item.leftSideExpression = left;
    item.comparisonValue = compared;
    item.valueType = valueType;
    condition.items.append(item);
    return MXCore::VariableHelper::getXMLfromCondition(condition).toHtmlEscaped();
}

// The values index the array of checkers in the test, so both must keep the same order.
enum Checker { Variables, Script, Dataset, Database };

// One field, the container type passed along with it, and the answer expected from one checker;
// "what" names the row when a check fails.
struct Case {
    const char* what;
    Checker checker;
    QString container;
    QString field;
    bool expected;
};

TEST(FieldValueCheckersTest, SummaryTable) {
    // Without escaping, the quotes around "d" would end the SendTo attribute early and the row
    // would not be valid XML.
    const QString v = kVariable.toHtmlEscaped();
    // Many rows come in pairs that differ in one detail. SendTo counts in "einfoedit" but not in
    // "metadatafields", nor beside an Editor attribute. Dependency attributes count only in
    // "metadatafields", and there a script subtype is enough without any value, whereas Subtype
    // "scriptexp" needs a non-empty text. For conditions the value type decides: with 1 the
    // compared value is searched for variables, with 2 it is a script, and with 0 a variable in it
    // is ignored. Subtypes are case-sensitive, as "XPathExp" shows.
    const std::vector<Case> cases = {
        // Variables of the group.
        {"e-mail SendTo", Variables, "einfoedit", "<F SendTo=\"" + v + "\"/>", true},
        {"map e-mail value", Variables, "mapeinfoedit", "<F>" + v + "</F>", true},
        {"e-mail in another type", Variables, "metadatafields", "<F SendTo=\"" + v + "\"/>", false},
        {"e-mail with an editor", Variables, "einfoedit", "<F Editor=\"x\" SendTo=\"" + v + "\"/>", false},
        {"dependency value", Variables, "metadatafields",
         "<F DependencyValueSubType=\"sltextwithvar\" Dependencyvalue=\"" + v + "\"/>", true},
        {"dependency of another subtype", Variables, "metadatafields",
         "<F DependencyValueSubType=\"mltextwithvar\" Dependencyvalue=\"" + v + "\"/>", false},
        {"dependency outside", Variables, "",
         "<F DependencyValueSubType=\"sltextwithvar\" Dependencyvalue=\"" + v + "\"/>", false},
        {"sltextwithvar", Variables, "", "<F Subtype=\"sltextwithvar\">" + v + "</F>", true},
        {"mltextwithvar", Variables, "x", "<F Subtype=\"mltextwithvar\">" + v + "</F>", true},
        {"xpathexp", Variables, "", "<F Subtype=\"xpathexp\">" + v + "</F>", true},
        {"dbquery from editor", Variables, "", "<F Editor=\"dbquery\">" + v + "</F>", true},
        {"other group", Variables, "", "<F Subtype=\"sltextwithvar\">[Job.Name]</F>", false},
        {"empty value", Variables, "", "<F Subtype=\"sltextwithvar\" SendTo=\"" + v + "\"></F>", false},
        {"other subtype", Variables, "", "<F Subtype=\"inline\">" + v + "</F>", false},
        {"condition left side", Variables, "",
         "<F Subtype=\"conditionwithvar\">" + ConditionXml(0, kVariable, "x") + "</F>", true},
        {"condition text value", Variables, "",
         "<F Subtype=\"conditionwithvar\">" + ConditionXml(1, "x", kVariable) + "</F>", true},
        {"condition plain value", Variables, "",
         "<F Subtype=\"conditionwithvar\">" + ConditionXml(0, "x", kVariable) + "</F>", false},
        // Script expressions.
        {"dependency script", Script, "metadatafields", "<F DependencyValueSubType=\"scriptexp\"/>", true},
        {"dependency script outside", Script, "einfoedit", "<F DependencyValueSubType=\"scriptexp\"/>",
         false},
        {"scriptexp", Script, "", "<F Subtype=\"scriptexp\">s</F>", true},
        {"empty scriptexp", Script, "", "<F Subtype=\"scriptexp\"></F>", false},
        {"condition script", Script, "",
         "<F Subtype=\"conditionwithvar\">" + ConditionXml(2, "x", "s") + "</F>", true},
        {"condition no script", Script, "",
         "<F Subtype=\"conditionwithvar\">" + ConditionXml(1, "x", "s") + "</F>", false},
        // Dataset values.
        {"xpathexp", Dataset, "", "<F Subtype=\"xpathexp\">/a</F>", true},
        {"embedded xmp", Dataset, "x", "<F Subtype=\"xmppathfromembeddeddataset\">p</F>", true},
        {"case differs", Dataset, "", "<F Subtype=\"XPathExp\">/a</F>", false},
        {"empty path", Dataset, "", "<F Subtype=\"xpathexp\"/>", false},
        // Database requests.
        {"dbrequest", Database, "", "<F Subtype=\"dbrequest\">r</F>", true},
        {"empty dbrequest", Database, "", "<F Subtype=\"dbrequest\"/>", false},
        {"dbquery", Database, "", "<F Subtype=\"dbquery\">q</F>", false},
    };
    // Only variables of this group are found; the other checkers take no group.
    const MXCore::VariableChecker variables("Metadata");
    const MXCore::ScriptExpressionChecker script;
    const MXCore::ValueFromDatasetChecker dataset;
    const MXCore::DatabaseRequestChecker database;
    // Same order as the enum above; a swap would run rows against the wrong checker without any
    // compile error.
    const MXCore::FieldValueChecker* checkers[] = {&variables, &script, &dataset, &database};
    for (const Case& c : cases) {
        QDomDocument document;
        // A malformed row ends the test at once, since checking an empty element could pass for a
        // row that expects false.
        ASSERT_TRUE(document.setContent(c.field)) << c.what;
        const XmlField field(document.documentElement());
        EXPECT_EQ(checkers[c.checker]->Check(field, c.container), c.expected) << c.what;
    }
    // Empties the host's message record, so that nothing logged during these checks is counted by
    // a later test.
    testhost::TakeHostMessages();
}

}  // namespace
