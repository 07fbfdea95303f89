// The records of texts with variables: escapers, argument lookups, the
// written form of a variable and the validity of conditions.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <string>
#include <vector>

#include "VariableTestSupport.h"
#include "core/variables/Condition.h"
#include "core/variables/DataEscaper.h"
#include "core/variables/TextPropertyParser.h"
#include "core/variables/Variable.h"
#include "support/ToolTestSupport.h"

using variabletest::Dump;
using variabletest::Row;
using variabletest::S;

namespace {

// The escaper changes the text in place. Taking the text by value leaves the caller's string as it
// was and lets the tests pass literals.
QString Escaped(const DataEscaper& escaper, QString text) {
    escaper.escape(text);
    return text;
}

TEST(SQLEscaperTest, DoublesEverySingleQuote) {
    const SQLEscaper sql;
    EXPECT_EQ(S(Escaped(sql, "O'Brien")), "O''Brien");
    // Two quotes become four: a pair is not taken for an already escaped quote, so escaping a text
    // twice changes it twice.
    EXPECT_EQ(S(Escaped(sql, "''")), "''''");
    EXPECT_EQ(S(Escaped(sql, "no quote")), "no quote");
    EXPECT_EQ(S(Escaped(sql, "")), "");
}

// sqlite3 reads each escaped value back, as the literal of a statement,
// to the original text.
TEST(SQLEscaperTest, SqliteReadsEscapedLiteralsBackToTheOriginal) {
    // The check needs the command line tool, so it is skipped where the tool is not installed.
    if (!tooltest::RequireTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    // The values cover quotes at the edges, text beyond ASCII, a quote followed by statement
    // syntax, and a backslash, which SQLite treats as an ordinary character.
    const std::vector<QString> values = {
        "O'Brien", "''", "'", "Zoë Ł'ódź ß 日本'語", "x'; drop table t; --", "a\\'b", "plain"};
    for (const QString& value : values) {
        SCOPED_TRACE(S(value));
        QProcess sqlite;
        // The arguments go to the process as a list, without a shell, so the quotes in the
        // statement reach sqlite3 unchanged.
        sqlite.start("sqlite3", {":memory:", "select '" + Escaped(SQLEscaper(), value) + "'"});
        // No bound of its own: ctest's guards against a hang.
        ASSERT_TRUE(sqlite.waitForFinished(-1));
        ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
        // sqlite3 ends the row with a line break, which is added to the expected text instead of
        // being trimmed from the output.
        EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).toStdString(), S(value + "\n"));
    }
}

// Only the name and the raw value are set. The parsed value stays as a new argument has it, since
// nothing is parsed here.
Argument Named(const QString& name, const QString& value = {}) {
    Argument argument;
    argument.name = name;
    argument.value = value;
    return argument;
}

TEST(ArgumentTest, OnlyTheExactSqlNameEscapesAndOnlyThreeNamesNest) {
    // An argument works as an escaper itself, and its name decides what happens: "SQL" doubles
    // quotes, while the names in the loop below leave the text alone.
    EXPECT_EQ(S(Escaped(Named("SQL"), "O'Brien")), "O''Brien");
    for (const char* name : {"sql", "Sql", "Case", ""})
        EXPECT_EQ(S(Escaped(Named(name), "O'Brien")), "O'Brien");
    // These names are compared with case, unlike the lookups in Variable, which ignore it.
    for (const char* name : {"SQL", "Expression", "Key"}) EXPECT_TRUE(Named(name).supportsNestedVariables());
    for (const char* name : {"Sql", "expression", "key", "KEY", ""})
        EXPECT_FALSE(Named(name).supportsNestedVariables()) << name;
}

TEST(ArgumentTest, NewAndClearedArgumentsHoldOneEmptyPart) {
    Argument argument = Named("SQL", "x");
    argument.parsedValue.texts = {"a", "b"};
    // Clearing has to restore the state of a new argument, so both go through the same checks. The
    // name and value become null, and the text list holds one empty entry instead of none.
    argument.clear();
    for (const Argument& a : {Argument(), argument}) {
        EXPECT_TRUE(a.name.isNull());
        EXPECT_TRUE(a.value.isNull());
        EXPECT_EQ(a.parsedValue.texts, QList<QString>{QString()});
        EXPECT_TRUE(a.parsedValue.variables.isEmpty());
    }
}

TEST(VariableTest, ArgumentLookupsIgnoreCaseAndTakeTheFirstMatch) {
    Variable variable;
    variable.name = "Job.Name";
    // Two arguments differ only in case, so the expected "upper" shows that the first one wins
    // whatever the spelling of the lookup.
    variable.arguments = {Named("Case", "upper"), Named("case", "lower"), Named("Empty", "")};
    EXPECT_TRUE(variable.findArgument("case"));
    EXPECT_TRUE(variable.findArgument("CASE"));
    // The whole name has to match, a prefix is not enough.
    EXPECT_FALSE(variable.findArgument("Cas"));
    EXPECT_EQ(S(variable.getArgValue("CASE", "d")), "upper");
    EXPECT_EQ(S(variable.getArgValue("Segment", "d")), "d");
    // The default is only for an argument that is absent. One that is present with an empty value
    // returns the empty text.
    EXPECT_EQ(S(variable.getArgValue("empty", "d")), "");
    variable.clear();
    EXPECT_TRUE(variable.name.isNull());
    EXPECT_TRUE(variable.arguments.isEmpty());
}

TEST(VariableTest, FormatsWithDoubleQuotes) {
    Variable variable;
    EXPECT_EQ(S(variable.formatVariableAsText()), "[]");
    variable.name = "Job.Name";
    EXPECT_EQ(S(variable.formatVariableAsText()), "[Job.Name]");
    variable.arguments = {Named("Case", "upper"), Named("Segment", "1,3")};
    // The colon appears only when there are arguments, and a comma inside a quoted value needs no
    // special form.
    EXPECT_EQ(S(variable.formatVariableAsText()), "[Job.Name:Case=\"upper\",Segment=\"1,3\"]");
}

// What is written parses back to the same variable: a value that a double
// quote would end is written between single quotes.
TEST(VariableTest, WrittenFormParsesBackToTheSameVariable) {
    struct Case {
        QString text;
        QString written;
    };
    // A double quote in the value does not by itself lead to single quotes. The quotes around "q"
    // stand outside the nested variable and force them, whereas in the case after it the quotes
    // belong to the nested variable and the value is written between double quotes.
    const std::vector<Case> cases = {
        {"[A:x='say \"hi\"']", "[A:x='say \"hi\"']"},
        {"[A:x=\"it's\"]", "[A:x=\"it's\"]"},
        {"[A:x=\"'\"'\"]", "[A:x=\"'\"'\"]"},
        {"[A:x='\"'\"']", "[A:x='\"'\"']"},
        {"[A:x='a\"b',y='c']", "[A:x='a\"b',y=\"c\"]"},
        {"[D.V:SQL='select [J.N:Case=\"u\"] \"q\"']", "[D.V:SQL='select [J.N:Case=\"u\"] \"q\"']"},
        {"[D.V:SQL='select [J.N:Case=\"u\"]']", "[D.V:SQL=\"select [J.N:Case=\"u\"]\"]"},
        {"[D.V:SQL='[a\"]']", "[D.V:SQL=\"[a\"]\"]"},
        {"[D.V:Key='[[x [B]']", "[D.V:Key=\"[[x [B]\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.text));
        ParsedTextProperty first;
        QList<VariableError> errors;
        ASSERT_TRUE(MXCore::TextPropertyParser(c.text).parse(first, errors));
        const Variable& variable = first.variables.at(0).second;
        const QString written = variable.formatVariableAsText();
        EXPECT_EQ(S(written), S(c.written));
        ParsedTextProperty again;
        // The error list may be empty at this point, and value(0) then returns a default error
        // where an index would fail.
        ASSERT_TRUE(MXCore::TextPropertyParser(written).parse(again, errors)) << S(errors.value(0).message);
        ASSERT_EQ(again.variables.size(), 1);
        // The variables are compared through Dump because the text may differ: y='c' is written as
        // y="c". Dump includes nested values, so those have to survive as well.
        EXPECT_EQ(S(Dump(again.variables[0].second)), S(Dump(variable)));
    }
}

TEST(ConditionTest, CodesAreCheckedAsTheEvaluatorTakesThem) {
    EXPECT_TRUE(Row({}, 0, {}, 0, 0).isValid());
    // The order is left side, operation, value, value type, variable type. The three rows after
    // this one each make a single code negative, and that alone makes the row invalid.
    EXPECT_TRUE(Row({}, 7, {}, 2, 5).isValid());
    EXPECT_FALSE(Row({}, -1, {}, 0, 0).isValid());
    EXPECT_FALSE(Row({}, 0, {}, -1, 0).isValid());
    EXPECT_FALSE(Row({}, 0, {}, 0, -1).isValid());
    EXPECT_TRUE(ConditionItem().isEmpty());
    // A row counts as empty as soon as one of its two sides is, so only the last row, with both
    // filled, is not.
    EXPECT_TRUE(Row("[A.B]", 0, {}, 0, 0).isEmpty());
    EXPECT_TRUE(Row({}, 0, "v", 0, 0).isEmpty());
    EXPECT_FALSE(Row("[A.B]", 0, "v", 0, 0).isEmpty());

    Condition condition;
    EXPECT_TRUE(condition.isValid());
    // There are three operators and no items, and the condition is still valid: the check looks at
    // the codes, not at whether the counts fit together.
    condition.operators = {0, 1, 1};
    EXPECT_TRUE(condition.isValid());
    for (int bad : {2, -1}) {
        Condition c;
        // The bad code stands second, so a check of the first operator alone would miss it. For
        // operators and precedence alike, 0 is accepted, and 2 and -1 are refused.
        c.operators = {0, bad};
        EXPECT_FALSE(c.isValid()) << bad;
        Condition p;
        p.precedence = bad;
        EXPECT_FALSE(p.isValid()) << bad;
    }
    condition.items = {Row({}, 0, {}, 0, 0)};
    condition.precedence = 1;
    condition.clear();
    EXPECT_TRUE(condition.items.isEmpty());
    EXPECT_TRUE(condition.operators.isEmpty());
    EXPECT_EQ(condition.precedence, 0);
}

}  // namespace
