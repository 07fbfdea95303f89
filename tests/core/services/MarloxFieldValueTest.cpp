// What a property field holds, through its nested field descriptions, and
// the condition tests the value checkers call back into.
#include <gtest/gtest.h>

#include <QDomDocument>

#include "../runtime/services/TestHostServices.h"
#include "core/fields/XmlField.h"
#include "core/services/MarloxFieldValue.h"
#include "core/variables/Condition.h"
#include "core/variables/VariableHelper.h"

using MarloxSupportCommon::XmlField;
using MXCore::MarloxFieldValue;

namespace {

// Holds the parsed document beside its root field; the document is declared first, so the field is
// destroyed before it. Text that doesn't parse is recorded as a failure with the XML printed, but
// the test carries on with whatever root the document then has.
struct FieldDoc {
    explicit FieldDoc(const QString& xml) {
        EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
        field = XmlField(document.documentElement());
    }
    QDomDocument document;
    XmlField field;
};

// Escapes the whole description, so inside a field it is plain text and not child elements. An
// argument that was itself built with Nest is escaped once more for each level around it, which is
// why a reader has to parse level by level.
QString Nest(const QString& type, const QString& fields) {
    return QStringLiteral("<ValueDescription Type=\"%1\">%2</ValueDescription>")
        .arg(type, fields)
        .toHtmlEscaped();
}

// Rows are identical, and the number of operators is set apart from the number of rows, so a test
// can build a condition whose counts don't fit together.
QString ConditionXml(int rows, int operators, int valueType, const QString& left, const QString& compared) {
    Condition condition;
    for (int i = 0; i < rows; ++i) {
        ConditionItem item;
        item.leftSideExpression = left;
        item.comparisonValue = compared;
        item.valueType = valueType;
        condition.items.append(item);
    }
    for (int i = 0; i < operators; ++i) condition.operators.append(0);
    return MXCore::VariableHelper::getXMLfromCondition(condition);
}

TEST(MarloxFieldValueTest, ContainsSearchesNestedDescriptions) {
    const QString request = "<Q Subtype=\"dbrequest\">r</Q>";
    // The request stands after an unrelated field, so a search that stopped at the first nested
    // field would miss it.
    FieldDoc nested("<P Subtype=\"metadatafields\">" + Nest("metadatafields", "<A>x</A>" + request) + "</P>");
    EXPECT_TRUE(MarloxFieldValue::ContainsDatabaseRequest(nested.field));
    // The description is opened but never closed, so it can't be parsed. The request's text is
    // still in there, and the expected false shows that a plain text match is not enough.
    FieldDoc broken("<P Subtype=\"metadatafields\">&lt;ValueDescription&gt;" + request.toHtmlEscaped() +
                    "</P>");
    EXPECT_FALSE(MarloxFieldValue::ContainsDatabaseRequest(broken.field));
    // Only the nesting subtypes are opened.
    FieldDoc other("<P Subtype=\"inline\">" + Nest("metadatafields", request) + "</P>");
    EXPECT_FALSE(MarloxFieldValue::ContainsDatabaseRequest(other.field));

    // Two levels down, with the inner description's type as container.
    const QString inner = "<X Subtype=\"dynamiclist\">" +
                          Nest("einfoedit", "<Mail SendTo=\"[Metadata.Mail:Dataset=&quot;d&quot;]\"/>") +
                          "</X>";
    // The outer field opens the first description, X in it opens the second. The variable sits in
    // the SendTo attribute of Mail, not in an element's text, so attributes must be searched too.
    FieldDoc deep("<P Subtype=\"updatexmprules\">" + Nest("updatexmprules", inner) + "</P>");
    EXPECT_TRUE(MarloxFieldValue::ContainsVariableFromGroup(deep.field, "Metadata"));
    EXPECT_FALSE(MarloxFieldValue::ContainsVariableFromGroup(deep.field, "Job"));
    EXPECT_FALSE(MarloxFieldValue::ContainsScriptExpression(deep.field));

    // Here the mark is the attribute DependencyValueSubType, not the Subtype that the other cases
    // use.
    FieldDoc script("<P Subtype=\"mapeinfoedit\">" +
                    Nest("metadatafields", "<S DependencyValueSubType=\"scriptexp\"/>") + "</P>");
    EXPECT_TRUE(MarloxFieldValue::ContainsScriptExpression(script.field));
    FieldDoc dataset("<P Subtype=\"dbrequest\">" + Nest("dbrequest", "<Path Subtype=\"xpathexp\">/a</Path>") +
                     "</P>");
    EXPECT_TRUE(MarloxFieldValue::ContainsValuesFromDataset(dataset.field));
    // The field itself first.
    FieldDoc self("<P Subtype=\"xmppathfromembeddeddataset\">p</P>");
    EXPECT_TRUE(MarloxFieldValue::ContainsValuesFromDataset(self.field));
}

TEST(MarloxFieldValueTest, DeepNestingStaysOffTheStack) {
    // Sixty levels are wrapped around one request, so the answer depends on reaching the innermost
    // field.
    QString value = "<Q Subtype=\"dbrequest\">r</Q>";
    // Each level's description goes into a CDATA section where it can, and
    // is escaped where it holds the end of one.
    for (int i = 0; i < 60; ++i) {
        const QString description = "<ValueDescription Type=\"t\">" + value + "</ValueDescription>";
        // A CDATA section ends at the first end mark, so it can't hold another one. The levels
        // therefore alternate: level 0 becomes CDATA, level 1 contains its end mark and is
        // escaped, which turns the mark into "]]&gt;", and level 2 can use CDATA again.
        const QString text =
            description.contains("]]>") ? description.toHtmlEscaped() : "<![CDATA[" + description + "]]>";
        value = "<N Subtype=\"dynamiclist\">" + text + "</N>";
    }
    FieldDoc deep(value);
    EXPECT_TRUE(MarloxFieldValue::ContainsDatabaseRequest(deep.field));
}

TEST(MarloxFieldValueTest, ParseCondition) {
    testhost::TakeHostMessages();
    Condition condition;
    // Operators stand between rows, so two rows need exactly one. Two rows with two operators are
    // refused below, and so is a condition without rows.
    EXPECT_TRUE(MarloxFieldValue::ParseCondition(ConditionXml(2, 1, 0, "a", "b"), "P", condition));
    EXPECT_EQ(condition.items.size(), 2);
    Condition twoOperators;
    EXPECT_FALSE(MarloxFieldValue::ParseCondition(ConditionXml(2, 2, 0, "a", "b"), "P", twoOperators));
    Condition none;
    EXPECT_FALSE(MarloxFieldValue::ParseCondition(ConditionXml(0, 0, 0, "a", "b"), "P", none));
    // Drops whatever the refused conditions reported, so that the count of one further down covers
    // the unreadable text alone.
    testhost::TakeHostMessages();

    Condition unread;
    EXPECT_FALSE(MarloxFieldValue::ParseCondition("<Condition><Items>", "MyProperty", unread));
    const auto messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].severity, MXCore::Severity::Debug);
    // The template is handed over unfilled, with its place marks, and the values travel beside it:
    // first the property's name, then a reason that must not be empty.
    EXPECT_EQ(messages[0].operation,
              "Condition with variables in property '%11' is incomplete or invalid: %12");
    ASSERT_EQ(messages[0].arguments.size(), 2);
    EXPECT_EQ(messages[0].arguments[0], "MyProperty");
    EXPECT_FALSE(messages[0].arguments[1].isEmpty());
    EXPECT_TRUE(messages[0].module.isEmpty());
}

TEST(MarloxFieldValueTest, ConditionTests) {
    const QString variable = "[Metadata.Text:Dataset=\"d\"]";
    struct Case {
        int valueType;
        QString left;
        QString compared;
        bool variables;
        bool script;
    };
    // The value type decides how the compared value counts. The same variable there is found with
    // type 1 and ignored with type 0, while with type 2 a compared value that isn't empty counts
    // as a script expression. The left side's variable is found with type 0.
    const Case cases[] = {
        {0, variable, "x", true, false}, {1, "x", variable, true, false}, {0, "x", variable, false, false},
        {2, "x", variable, false, true}, {2, "x", "", false, false},      {2, "", "", false, false},
    };
    for (const Case& c : cases) {
        const QString xml = ConditionXml(1, 0, c.valueType, c.left, c.compared);
        EXPECT_EQ(MarloxFieldValue::ConditionHasVariablesFromGroup(xml, "Metadata", "P"), c.variables)
            << xml.toStdString();
        EXPECT_EQ(MarloxFieldValue::ConditionHasScriptExpression(xml, "P"), c.script) << xml.toStdString();
    }
    // An incomplete condition holds nothing.
    EXPECT_FALSE(MarloxFieldValue::ConditionHasVariablesFromGroup(ConditionXml(2, 0, 0, variable, "x"),
                                                                  "Metadata", "P"));
    EXPECT_TRUE(MarloxFieldValue::HasVariablesFromGroup("a " + variable, "Metadata"));
    // "Meta" is only the start of "Metadata"; the group's name has to match as a whole.
    EXPECT_FALSE(MarloxFieldValue::HasVariablesFromGroup("a " + variable, "Meta"));
    testhost::TakeHostMessages();
}

}  // namespace
