// Questions about property texts (variables, groups, positions) and the XML
// form of conditions with variables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "VariableTestSupport.h"
#include "core/variables/TextPropertyParser.h"
#include "core/variables/VariableHelper.h"
#include "core/variables/VariableMessages.h"
#include "support/SmallStack.h"
#include "support/ToolTestSupport.h"

using MXCore::VariableHelper;
using variabletest::Dump;
using variabletest::Row;
using variabletest::S;
namespace VM = MXCore::VariableMessages;

namespace {

// A variable needs both its brackets: 'x]' and the unclosed '[Job.Name' hold none. A doubled '[['
// stands for a plain bracket and opens nothing.
TEST(VariableHelperTest, TellsWhetherATextHoldsVariables) {
    for (const char* text : {"", "abc", "a[[b", "[Job.Name", "x]"})
        EXPECT_FALSE(VariableHelper::hasVariablesInText(text)) << text;
    EXPECT_TRUE(VariableHelper::hasVariablesInText("x[Job.Name]y"));
}

// The group must match as a whole and in its exact case, so neither 'Jobs' nor 'job' counts as
// 'Job'. The search covers all variables of the text and goes down into argument values.
TEST(VariableHelperTest, FindsVariablesOfAGroupAtAnyDepth) {
    struct Case {
        const char* text;
        const char* group;
        bool holds;
    };
    // Nested variables are found in the arguments SQL, Key and Expression, here down to the second
    // level, but not in 'sql': the names of these arguments are compared with their case. If the
    // outer variable is not closed, the one inside it does not count either.
    const std::vector<Case> cases = {
        {"[Jobs.Name]", "Job", false},
        {"[Job.Name]", "Job", true},
        {"[job.Name]", "Job", false},
        {"[Db.Value:SQL='select [Metadata.Text:Path='/a'] from t']", "Metadata", true},
        {"[Db.Value:Key='[A:Expression=\"[Metadata.Text]\"]']", "Metadata", true},
        {"[Db.Value:sql='select [Metadata.Text] from t']", "Metadata", false},
        {"[Db.Value:SQL='select [Metadata.Text] from t'", "Metadata", false},
        {"x[Stats.Size]y[Job.Name]", "Job", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariableHelper::hasVariablesFromGroupInText(c.text, c.group), c.holds)
            << c.text << " " << c.group;
}

// Returns the first variable of a text and drops the parser's errors. If nothing was parsed,
// value(0) supplies a default entry, so the caller gets a variable without a name and no crash.
Variable Parsed(const QString& text) {
    ParsedTextProperty parsed;
    QList<VariableError> errors;
    MXCore::TextPropertyParser(text).parse(parsed, errors);
    return parsed.variables.value(0).second;
}

// Joins the names with single spaces, so that one string comparison checks number, order and
// repeats.
QString Names(const QList<Variable>& variables) {
    QString names;
    for (const Variable& variable : variables) names += (names.isEmpty() ? "" : " ") + variable.name;
    return names;
}

// The list holds the variables inside the arguments, not the variable asked about. Arguments are
// followed in their order, and a child's own children come directly after it.
TEST(VariableHelperTest, ChildVariablesComeInDepthFirstOrder) {
    EXPECT_EQ(S(Names(VariableHelper::getChildVariables(
                  Parsed("[Db.Value:SQL='select [Metadata.Text:Path='/a'] from t']")))),
              "Metadata.Text");
    EXPECT_EQ(S(Names(VariableHelper::getChildVariables(Parsed("[Job.Name:Case='upper']")))), "");
    // The lower-case argument name keeps its value a plain text, so '[A.B]' is not listed.
    EXPECT_EQ(S(Names(VariableHelper::getChildVariables(Parsed("[D.V:sql='[A.B]']")))), "");
    // Traced: SQL holds A, whose Key holds B and C, then D; after that Expression holds B again.
    // The result is 'A B C D B', with the repeated B kept.
    EXPECT_EQ(S(Names(VariableHelper::getChildVariables(
                  Parsed("[D.V:SQL='[A:Key=\"[B][C]\"][D]',Expression='[B]']")))),
              "A B C D B");
}

// Collects the output parameters of validateTextProperty. start and end begin at -1, a value none
// of the cases expects, so that a call which leaves them unset is noticed.
struct Extent {
    bool ok = false;
    Variable variable;
    QList<VariableError> errors;
    int start = -1;
    int end = -1;
    QList<Variable> variables;
};

Extent Validate(const QString& text, int position) {
    Extent e;
    e.ok = VariableHelper::validateTextProperty(text, position, e.variable, e.errors, e.start, e.end,
                                                e.variables);
    return e;
}

// A position on the edge of a variable is outside it. '[Job.Name]' in 'ab[Job.Name]cd' spans 2 to
// 12, so 3 and 11 find it while 2 and 12 do not. The call succeeds either way; an empty name with
// the extent 0 to 0 means that nothing was found.
TEST(VariableHelperTest, ValidationFindsTheVariableStrictlyAroundAPosition) {
    struct Case {
        QString text;
        int position;
        const char* found;
        int start, end;
        const char* listed;
    };
    // The list stops at the variable found, including its children: position 1 in '[A.B][C.D]'
    // lists A.B alone, position 0 lists both. Positions count in the rebuilt text, where
    // '[[x[A.B]' has become '[x[A.B]', so A.B spans 2 to 7 and position 3 is inside it.
    const std::vector<Case> cases = {
        {"ab[Job.Name]cd", 3, "Job.Name", 2, 12, "Job.Name"},
        {"ab[Job.Name]cd", 11, "Job.Name", 2, 12, "Job.Name"},
        {"ab[Job.Name]cd", 2, "", 0, 0, "Job.Name"},
        {"ab[Job.Name]cd", 12, "", 0, 0, "Job.Name"},
        {"[A.B][C.D]", 1, "A.B", 0, 5, "A.B"},
        {"[A.B][C.D]", 0, "", 0, 0, "A.B C.D"},
        {"[A.B][C.D]", 6, "C.D", 5, 10, "A.B C.D"},
        // "[[" counts as one character of the rebuilt text.
        {"[[x[A.B]", 3, "A.B", 2, 7, "A.B"},
        {"[D.V:SQL='[E.F]'][G.H]", 0, "", 0, 0, "D.V E.F G.H"},
        {"[D.V:SQL='[E.F]'][G.H]", 2, "D.V", 0, 17, "D.V E.F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.text) + " at " + std::to_string(c.position));
        const Extent e = Validate(c.text, c.position);
        ASSERT_TRUE(e.ok);
        EXPECT_TRUE(e.errors.isEmpty());
        EXPECT_EQ(S(e.variable.name), c.found);
        EXPECT_EQ(e.start, c.start);
        EXPECT_EQ(e.end, c.end);
        EXPECT_EQ(S(Names(e.variables)), c.listed);
    }
    // A text that does not parse fails as a whole, with one error and no variables. The extent is
    // still set to 0, as the -1 from Extent must be gone.
    const Extent bad = Validate("[ x]", 0);
    EXPECT_FALSE(bad.ok);
    ASSERT_EQ(bad.errors.size(), 1);
    EXPECT_EQ(S(bad.errors[0].message), "Spaces are not allowed in variable definition in '%11'");
    EXPECT_TRUE(bad.variables.isEmpty());
    EXPECT_EQ(bad.start, 0);
    EXPECT_EQ(bad.end, 0);
}

// Writes all fields into one line, so that a failed comparison shows the whole condition. The
// operators follow 'ops' even when there are no items, because the reader fills the two lists
// independently.
QString Dump(const Condition& c) {
    QString out = QString("precedence %1;").arg(c.precedence);
    for (const ConditionItem& i : c.items)
        out += QString(" <%1|%2|%3|%4|%5>")
                   .arg(i.leftSideExpression)
                   .arg(i.variableOperation)
                   .arg(i.comparisonValue)
                   .arg(i.valueType)
                   .arg(i.variableType);
    out += " ops";
    for (int op : c.operators) out += QString(" %1").arg(op);
    return out;
}

// The error starts with a marker text, which shows that a successful read does not write to it.
struct Read {
    bool ok = false;
    Condition condition;
    QString error = "untouched";
};

Read ReadXml(const QString& xml) {
    Read r;
    r.ok = VariableHelper::getConditionFromXML(xml, r.condition, r.error);
    return r;
}

// Writes a condition, reads it back and compares the two through Dump, then has an outside tool
// look at the XML itself. The second part matters because a writer and a reader with the same
// mistake would still agree with each other.
TEST(ConditionXmlTest, WrittenConditionsReadBackEqual) {
    Condition condition;
    condition.precedence = 1;
    // The values hold markup characters, both kinds of quotes and letters outside ASCII, which
    // must survive escaping and encoding. The three numbers differ between rows, so that swapped
    // attributes would show.
    condition.items = {Row("[Job.Name:Case=\"upper\"]", 3, "A&B <c> \"d\" 'e'", 1, 0),
                       Row("[Job.Size] x", 0, "12", 0, 3), Row("[Stats.Pages]", 5, "Zoë 日本", 2, 4)};
    condition.operators = {1, 0};
    const QString xml = VariableHelper::getXMLfromCondition(condition);
    const Read back = ReadXml(xml);
    ASSERT_TRUE(back.ok) << S(back.error);
    EXPECT_EQ(S(back.error), "untouched");
    EXPECT_EQ(S(Dump(back.condition)), S(Dump(condition)));

    // The numbering and the layout, one space per level.
    EXPECT_TRUE(xml.startsWith("<Condition Precedence=\"1\">\n <Items>\n  <ConditionItem ")) << S(xml);
    // Texts of white space alone survive as well; their line ends become
    // line feeds.
    Condition spaces;
    // These rows have the variable type 3, for which the reader refuses an empty comparison value.
    // They read back only if white space is kept and counts as content.
    spaces.items = {Row(" ", 0, "\t ", 0, 3), Row("\u00a0", 0, "\r\n", 0, 3), Row("", 0, "x", 0, 3)};
    const Read spaced = ReadXml(VariableHelper::getXMLfromCondition(spaces));
    ASSERT_TRUE(spaced.ok) << S(spaced.error);
    // An XML parser turns a carriage return with line feed into a single line feed, so the
    // expected value is changed before the comparison.
    spaces.items[1].comparisonValue = "\n";
    EXPECT_EQ(S(Dump(spaced.condition)), S(Dump(spaces)));

    const QString empty = VariableHelper::getXMLfromCondition(Condition());
    // The empty Items element must be written even without rows, because the reader refuses a
    // condition that lacks it.
    EXPECT_EQ(S(empty), "<Condition Precedence=\"0\">\n <Items/>\n <Operators/>\n</Condition>\n");
    const Read none = ReadXml(empty);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(S(Dump(none.condition)), "precedence 0; ops");

    // xmllint finds the numbering and the codes where they belong.
    if (!tooltest::RequireTool("xmllint")) return;
    QTemporaryDir dir;
    QFile file(dir.filePath("condition.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
    // The file has to be closed before xmllint starts, as buffered text might not be on disk yet.
    file.close();
    // Puts several lookups into one line. For this condition they give 3 rows, the left side
    // '[Job.Size] x', value type 1, operation 5, variable type 3, the operators 1 and 0 written
    // together as '10', and 1 because ComparisonValue is the first child of its row.
    const char* expression =
        "concat(count(/Condition/Items/ConditionItem), ' ', /Condition/Items/ConditionItem[@Id='2']/"
        "LeftSideExpression, '|', /Condition/Items/ConditionItem[@Id='1']/ComparisonValue/@ValueType, ' ', "
        "/Condition/Items/ConditionItem[@Id='3']/@VariableOperation, ' ', "
        "/Condition/Items/ConditionItem[@Id='2']/@VariableType, ' ', "
        "/Condition/Operators/OpItem[@Num='1']/@Value, /Condition/Operators/OpItem[@Num='2']/@Value, ' ', "
        "count(/Condition/Items/ConditionItem[1]/*[1][self::ComparisonValue]))";
    QProcess lint;
    lint.start("xmllint", {"--xpath", expression, file.fileName()});
    // No bound of its own: ctest's guards against a hang.
    ASSERT_TRUE(lint.waitForFinished(-1));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    EXPECT_EQ(lint.readAllStandardOutput().trimmed().toStdString(), "3 [Job.Size] x|1 5 3 10 1");
}

// The return value alone tells whether a condition can be used. A failed read may leave the part
// read so far, as with an empty comparison value, or an empty condition, as with a negative code.
TEST(ConditionXmlTest, ReaderAnswersAsTabled) {
    struct Case {
        const char* what;
        QString xml;
        bool ok;
        const char* error;
        const char* condition;
    };
    // %1 takes the variable type and %2 the comparison value, so that several cases can differ in
    // just these two.
    const QString items =
        "<Condition Precedence='1'><Items><ConditionItem VariableOperation='2' VariableType='%1'>"
        "<ComparisonValue ValueType='1'>%2</ComparisonValue><LeftSideExpression>[A.B]</LeftSideExpression>"
        "</ConditionItem></Items><Operators><OpItem Num='1' Value='1'/></Operators></Condition>";
    // An empty text or a root not named exactly 'Condition' counts as an empty condition, not as
    // an error. Codes that are no numbers or do not fit an int become 0. Operators keep the order
    // of the document whatever their Num says. A legacy row has its variable rebuilt as text, in
    // single quotes if the value holds a double one, and an argument without a name is dropped.
    const std::vector<Case> cases = {
        {"empty text", "", true, "untouched", "precedence 0; ops"},
        {"a root in another case", "<condition><Items/></condition>", true, "untouched", "precedence 0; ops"},
        {"another root", "<Data/>", true, "untouched", "precedence 0; ops"},
        {"not XML", "not xml", false, "condition is not well-formed XML", "precedence 0; ops"},
        {"a broken document", "<Condition><Items>", false, "condition is not well-formed XML",
         "precedence 0; ops"},
        {"no items", "<Condition Precedence='1'><Operators/></Condition>", false, "missing condition items",
         "precedence 1; ops"},
        {"an empty comparison value", items.arg(3).arg(""), false, "comparison value must not be empty",
         "precedence 1; <[A.B]|2||1|3> ops 1"},
        {"an empty text value", items.arg(0).arg(""), true, "untouched",
         "precedence 1; <[A.B]|2||1|0> ops 1"},
        {"an empty Boolean value", items.arg(2).arg(""), true, "untouched",
         "precedence 1; <[A.B]|2||1|2> ops 1"},
        {"a negative code", items.arg(-1).arg("v"), false, "condition row is invalid", "precedence 0; ops"},
        {"codes that are no numbers",
         "<Condition Precedence='x'><Items><ConditionItem VariableOperation='abc' VariableType='99999999999'>"
         "<ComparisonValue ValueType='-'>v</ComparisonValue><LeftSideExpression>l</LeftSideExpression>"
         "</ConditionItem></Items><Operators><OpItem Value='y'/><OpItem Num='5'/><OpItem Num='1' Value='1'/>"
         "</Operators></Condition>",
         true, "untouched", "precedence 0; <l|0|v|0|0> ops 0 1"},
        {"operators in document order",
         "<Condition><Items/><Operators><OpItem Num='2' Value='0'/><OpItem Num='1' Value='1'/></Operators>"
         "</Condition>",
         true, "untouched", "precedence 0; ops 0 1"},
        {"legacy row",
         "<Condition><Items><ConditionItem VariableOperation='1' ComparisonValue='x'>"
         "<Variable Name='Job.Name'><Argument Name='Case' Value='upper'/><Argument Value='dropped'/>"
         "</Variable></ConditionItem></Items></Condition>",
         true, "untouched", "precedence 0; <[Job.Name:Case=\"upper\"]|1|x|0|0> ops"},
        {"legacy row with a quote in a value",
         "<Condition><Items><ConditionItem ComparisonValue='x'><Variable Name='J.N'>"
         "<A Name='Search' Value='say &quot;hi&quot;'/></Variable></ConditionItem></Items></Condition>",
         true, "untouched", "precedence 0; <[J.N:Search='say \"hi\"']|0|x|0|0> ops"},
        {"legacy row without a variable",
         "<Condition><Items><ConditionItem ComparisonValue='x'><Other/></ConditionItem></Items></Condition>",
         true, "untouched", "precedence 0; <[]|0|x|0|0> ops"},
        {"a text node among the rows", "<Condition><Items>t</Items></Condition>", true, "untouched",
         "precedence 0; <[]|0||0|0> ops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadXml(c.xml);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(S(r.error), c.error);
        EXPECT_EQ(S(Dump(r.condition)), c.condition);
    }
}

// The legacy row's written left side is a text the parser reads back.
TEST(ConditionXmlTest, LegacyLeftSideParses) {
    // The two values hold different quotes, so each needs the other kind around it: 'say "hi"'
    // goes into single quotes and "it's" into double ones. With one fixed kind, the parser would
    // end a value too early.
    const Read r = ReadXml(
        "<Condition><Items><ConditionItem ComparisonValue='x'><Variable Name='J.N'>"
        "<A Name='Search' Value='say &quot;hi&quot;'/><A Name='Case' Value='it&apos;s'/></Variable>"
        "</ConditionItem></Items></Condition>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(S(Dump(Parsed(r.condition.items.value(0).leftSideExpression))),
              "{J.N Search=<say \"hi\"> Case=<it's>}");
}

// The reader must stop at a depth limit instead of following the nesting, since one call per level
// would use up a small stack. It reports this with the same error as for text that is not XML.
TEST(ConditionXmlTest, DeepDocumentsAreRefusedOnASmallThreadStack) {
    QString deep = "<Condition><Items>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    testsupport::OnSmallStack([&] {
        const Read r = ReadXml(deep);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(S(r.error), S(VM::CONDITION_NOT_XML));
    });
    // With Condition and Items around them, 254 nested elements make a depth of 256, which must
    // still be accepted.
    QString nested = "<Condition><Items>";
    for (int i = 0; i < 254; ++i) nested += "<a>";
    for (int i = 0; i < 254; ++i) nested += "</a>";
    nested += "</Items></Condition>";
    const Read fits = ReadXml(nested);
    EXPECT_TRUE(fits.ok) << S(fits.error);
    // The outermost 'a' counts as the one row; the elements nested inside it add none.
    EXPECT_EQ(fits.condition.items.size(), 1);
}

}  // namespace
