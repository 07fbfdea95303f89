// The text property parser: every row of its state table, every message
// with the texts that fill it, nested values and the quote rule.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "VariableTestSupport.h"
#include "core/variables/TextPropertyParser.h"
#include "core/variables/VariableMessages.h"
#include "support/SmallStack.h"

using MXCore::TextArgumentParser;
using MXCore::TextPropertyParser;
using variabletest::Dump;
using variabletest::Filled;
using variabletest::S;
namespace VM = MXCore::VariableMessages;

namespace {

struct Parse {
    bool ok = false;
    ParsedTextProperty result;
    QList<VariableError> errors;
};

Parse ParseText(const QString& text) {
    Parse run;
    TextPropertyParser parser(text);
    run.ok = parser.parse(run.result, run.errors);
    return run;
}

// A parse that succeeds, as the dump of its parts and variables.
struct Good {
    const char* row;
    QString text;
    QString parsed;
};

TEST(TextPropertyParserTest, AcceptedTextsGiveTheirPartsAndVariables) {
    const std::vector<Good> cases = {
        {"empty text", "", "('')"},
        {"text, other", "abc", "('abc')"},
        {"text, ]", "x]y", "('x]y')"},
        {"text, [[", "a[[b]c", "('a[b]c')"},
        {"text, [[ then [", "a[[[Job.Name]", "('a[' [Job.Name]={Job.Name} '')"},
        {"text, [; name, ]", "[Job.Name]", "('' [Job.Name]={Job.Name} '')"},
        {"name, white space", "[Job Name]", "('' [Job Name]={Job Name} '')"},
        {"name, [", "[a[b]", "('' [a[b]={a[b} '')"},
        {"literal around variables", "x[A.B]y[C.D]z", "('x' [A.B]={A.B} 'y' [C.D]={C.D} 'z')"},
        {"name, :; argument name, =; value start, quote; value, quote; argument end, ]",
         "[Job.Name:Case='upper']", "('' [Job.Name:Case='upper']={Job.Name Case=<upper>} '')"},
        {"double quotes", "[Job.Name:Case=\"upper\"]",
         "('' [Job.Name:Case=\"upper\"]={Job.Name Case=<upper>} '')"},
        {"value first, quote", "[Job.Name:Case='']", "('' [Job.Name:Case='']={Job.Name Case=<>} '')"},
        {"argument name, : and [", "[A:x:y[='1']", "('' [A:x:y[='1']={A x:y[=<1>} '')"},
        {"value, white space", "[A:x='a b']", "('' [A:x='a b']={A x=<a b>} '')"},
        {"argument end, ,; next argument, other", "[A:x='1',y=\"2\"]",
         "('' [A:x='1',y=\"2\"]={A x=<1> y=<2>} '')"},
        {"value, quote between two of the other", "[A:x=\"'\"'\"]", "('' [A:x=\"'\"'\"]={A x=<'\"'>} '')"},
        {"the same in single quotes", "[A:x='\"'\"']", "('' [A:x='\"'\"']={A x=<\"'\">} '')"},
        {"single-quoted value holding a double quote", "[A:x='a\"b']", "('' [A:x='a\"b']={A x=<a\"b>} '')"},
        {"a NUL ends the text", QString("ab") + QChar(0) + "[x", "('ab')"},
        {"arguments in the other variables are kept raw", "[A:sql='[x]']",
         "('' [A:sql='[x]']={A sql=<[x]>} '')"},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.row);
        const Parse run = ParseText(c.text);
        ASSERT_TRUE(run.ok) << S(Filled(run.errors.value(0), c.text));
        EXPECT_TRUE(run.errors.isEmpty());
        EXPECT_EQ(S(Dump(run.result)), S(c.parsed));
    }
}

// A text that fails, with the message and the texts that fill it.
struct Bad {
    const char* row;
    QString text;
    const QString& message;
    QString text12, text13, text14, text15;
    // The message as the reporter shows it, "%11" filled with "P".
    QString shown;
};

TEST(TextPropertyParserTest, EachFailureGivesOneErrorWithItsTexts) {
    const std::vector<Bad> cases = {
        {"variable start, white space",
         "[ Job.Name]",
         VM::SPACES_NOT_ALLOWED,
         {},
         {},
         {},
         {},
         "Spaces are not allowed in variable definition in 'P'"},
        {"variable start, ]", "[]", VM::EMPTY_VARIABLE_NAME, {}, {}, {}, {}, "Empty variable name in 'P'"},
        {"variable start, :",
         "[:x='1']",
         VM::EMPTY_VARIABLE_NAME,
         {},
         {},
         {},
         {},
         "Empty variable name in 'P'"},
        {"argument start, white space",
         "[A: x='1']",
         VM::SPACES_NOT_ALLOWED,
         {},
         {},
         {},
         {},
         "Spaces are not allowed in variable definition in 'P'"},
        {"argument start, ]",
         "[Job.Name:]",
         VM::ARGUMENT_NAME_START_AFTER_COLON,
         "Job.Name",
         "]",
         {},
         {},
         "Variable 'Job.Name' has incorrect syntax in 'P': argument name cannot start with ']' character "
         "after "
         "':'"},
        {"argument start, \"",
         "[A:\"x\"]",
         VM::ARGUMENT_NAME_START_AFTER_COLON,
         "A",
         "\"",
         {},
         {},
         "Variable 'A' has incorrect syntax in 'P': argument name cannot start with '\"' character after "
         "':'"},
        {"argument start, '", "[A:'x']", VM::ARGUMENT_NAME_START_AFTER_COLON, "A", "'", {}, {}, {}},
        {"argument start, ,", "[A:,]", VM::ARGUMENT_NAME_START_AFTER_COLON, "A", ",", {}, {}, {}},
        {"argument start, =", "[A:=]", VM::ARGUMENT_NAME_START_AFTER_COLON, "A", "=", {}, {}, {}},
        {"argument name, white space", "[A:x ='1']", VM::SPACES_NOT_ALLOWED, {}, {}, {}, {}, {}},
        {"argument name, ]",
         "[Job.Name:Ca]se='1']",
         VM::ARGUMENT_NAME_CONTAINS,
         "Job.Name",
         "]",
         "Ca",
         {},
         "Variable 'Job.Name' has incorrect syntax in 'P': argument name cannot contain ']' character after "
         "'Ca'"},
        {"argument name, \"", "[A:x\"", VM::ARGUMENT_NAME_CONTAINS, "A", "\"", "x", {}, {}},
        {"argument name, '", "[A:xy'", VM::ARGUMENT_NAME_CONTAINS, "A", "'", "xy", {}, {}},
        {"argument name, ,", "[A:x,", VM::ARGUMENT_NAME_CONTAINS, "A", ",", "x", {}, {}},
        {"value start, white space", "[A:x= '1']", VM::SPACES_NOT_ALLOWED, {}, {}, {}, {}, {}},
        {"value start, other",
         "[Job.Name:Case=upper]",
         VM::UNEXPECTED_AFTER_EQUALS,
         "Job.Name",
         "u",
         {},
         {},
         "Variable 'Job.Name' has incorrect syntax in 'P': unexpected 'u' character after '='; expected "
         "characters are ''' or '\"'"},
        {"argument end, other",
         "[Job.Name:Case='upper'x]",
         VM::UNEXPECTED_AFTER_VALUE,
         "Job.Name",
         "x",
         {},
         {},
         "Variable 'Job.Name' has incorrect syntax in 'P': unexpected 'x' character after the argument "
         "value; "
         "expected characters are ',' or ']'"},
        {"argument end, white space", "[Job.Name:Case='upper' ]", VM::SPACES_NOT_ALLOWED, {}, {}, {}, {}, {}},
        {"next argument, white space", "[A:x='1', y='2']", VM::SPACES_NOT_ALLOWED, {}, {}, {}, {}, {}},
        {"next argument, ]",
         "[Job.Name:a='1',]",
         VM::ARGUMENT_NAME_START_AFTER_COMMA,
         "Job.Name",
         "]",
         {},
         {},
         "Variable 'Job.Name' has incorrect syntax in 'P': argument name cannot start with ']' character "
         "after "
         "','"},
        {"next argument, \"", "[A:a='1',\"]", VM::ARGUMENT_NAME_START_AFTER_COMMA, "A", "\"", {}, {}, {}},
        {"next argument, '", "[A:a='1','", VM::ARGUMENT_NAME_START_AFTER_COMMA, "A", "'", {}, {}, {}},
        {"next argument, ,", "[A:a='1',,", VM::ARGUMENT_NAME_START_AFTER_COMMA, "A", ",", {}, {}, {}},
        {"next argument, =", "[A:a='1',=", VM::ARGUMENT_NAME_START_AFTER_COMMA, "A", "=", {}, {}, {}},
        {"end inside a name",
         "[Job.Name",
         VM::UNCLOSED_VARIABLE,
         {},
         {},
         {},
         {},
         "Encountered opening variable delimiter '[' without closing delimiter ']' in 'P'"},
        {"end inside a value", "[A:x='1", VM::UNCLOSED_VARIABLE, {}, {}, {}, {}, {}},
        {"end after a value", "[A:x='1'", VM::UNCLOSED_VARIABLE, {}, {}, {}, {}, {}},
        {"end at a nested value's first character", "[A:SQL='x", VM::UNCLOSED_VARIABLE, {}, {}, {}, {}, {}},
        {"nested value without its closing quote",
         "[Db.Value:SQL='select x",
         VM::CLOSING_QUOTE_MISSING,
         "Db.Value",
         {},
         "SQL",
         {},
         "Closing quote is missing for the value of argument 'SQL' for variable 'Db.Value' in 'P'"},
        {"error inside a nested variable",
         "[Db.Value:SQL='[ x]']",
         VM::SPACES_NOT_ALLOWED,
         {},
         {},
         {},
         {},
         {}},
        {"nested variable left open", "[Db.Value:Key='[x", VM::UNCLOSED_VARIABLE, {}, {}, {}, {}, {}},
        {"nested variable that takes the closing quote",
         "[Db.Value:Key='[x']",
         VM::CLOSING_QUOTE_MISSING,
         "Db.Value",
         {},
         "Key",
         {},
         {}},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.row);
        const Parse run = ParseText(c.text);
        ASSERT_FALSE(run.ok);
        EXPECT_TRUE(run.result.texts.isEmpty());
        EXPECT_TRUE(run.result.variables.isEmpty());
        ASSERT_EQ(run.errors.size(), 1);
        const VariableError& e = run.errors[0];
        EXPECT_EQ(S(e.message), S(c.message));
        EXPECT_TRUE(e.text11.isEmpty());
        EXPECT_EQ(S(e.text12), S(c.text12));
        EXPECT_EQ(S(e.text13), S(c.text13));
        EXPECT_EQ(S(e.text14), S(c.text14));
        EXPECT_EQ(S(e.text15), S(c.text15));
        EXPECT_TRUE(e.text16.isEmpty());
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(S(Filled(e, "P")), S(c.shown));
        }
    }
}

// Three messages guard states that a correct scan never reaches: the last
// character of a nested value always stands before the quote its nested
// parser stopped at, or before the end; and the lists of parts, texts and
// variables grow together. Their texts are fixed all the same.
TEST(TextPropertyParserTest, GuardMessagesKeepTheirTexts) {
    VariableError e;
    e.text12 = "Db.Value";
    e.text14 = "SQL";
    e.message = VM::FAILED_TO_READ_VALUE;
    EXPECT_EQ(S(Filled(e, "P")), "Failed to read the value of argument 'SQL' for variable 'Db.Value' in 'P'");
    e.message = VM::UNKNOWN_PARSE_ERROR;
    EXPECT_EQ(S(Filled(e, "P")), "Unknown parse error in 'P'");
    e.text14 = "2";
    e.text15 = "1";
    e.message = VM::DIFFERENT_VARIABLE_COUNTS;
    EXPECT_EQ(S(Filled(e, "P")), "Different numbers of original and parsed variables (2 and 1) in 'P'");
}

// "SQL", "Expression" and "Key" values hold texts with variables: kept as
// written and parsed; inner quotes do not end the outer value.
TEST(TextPropertyParserTest, NestedValuesAreKeptRawAndParsed) {
    struct Case {
        QString text;
        QString parsed;
    };
    const std::vector<Case> cases = {
        {"[Db.Value:SQL='select [Job.Name:Case='upper'] from t']",
         "('' [Db.Value:SQL='select [Job.Name:Case='upper'] from t']={Db.Value SQL=<select "
         "[Job.Name:Case='upper'] from t>('select ' [Job.Name:Case='upper']={Job.Name Case=<upper>} ' from "
         "t')} "
         "'')"},
        {"[Db.Value:Expression=\"a [[b [X.Y]\"]",
         "('' [Db.Value:Expression=\"a [[b [X.Y]\"]={Db.Value Expression=<a [[b [X.Y]>('a [b ' [X.Y]={X.Y} "
         "'')} "
         "'')"},
        {"[M.T:Key='[A.B:Case=\"x\"]',Case='y']",
         "('' [M.T:Key='[A.B:Case=\"x\"]',Case='y']={M.T Key=<[A.B:Case=\"x\"]>('' [A.B:Case=\"x\"]={A.B "
         "Case=<x>} '') Case=<y>} '')"},
        // The closing quote of a nested value follows the quote rule too.
        {"[D.V:SQL=\"a'\"'b\"]", "('' [D.V:SQL=\"a'\"'b\"]={D.V SQL=<a'\"'b>('a'\"'b')} '')"},
        {"[D.V:SQL='x']", "('' [D.V:SQL='x']={D.V SQL=<x>('x')} '')"},
        {"[D.V:SQL='[A:SQL='[B]']']",
         "('' [D.V:SQL='[A:SQL='[B]']']={D.V SQL=<[A:SQL='[B]']>('' [A:SQL='[B]']={A SQL=<[B]>('' [B]={B} "
         "'')} '')} '')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.text));
        const Parse run = ParseText(c.text);
        ASSERT_TRUE(run.ok) << S(Filled(run.errors.value(0), c.text));
        EXPECT_EQ(S(Dump(run.result)), S(c.parsed));
    }
}

TEST(TextPropertyParserTest, ArgumentParserStopsAtItsQuoteOutsideVariables) {
    struct Case {
        QString text;
        QChar quote;
        QString parsed;
    };
    const std::vector<Case> cases = {
        {"ab'cd", u'\'', "('ab')"},          {"a\"'\"b'c", u'\'', "('a\"'\"b')"},
        {"a'\"'b\"c", u'"', "('a'\"'b')"},   {"[X:Case='q']y'z", u'\'', "('' [X:Case='q']={X Case=<q>} 'y')"},
        {"no quote", u'\'', "('no quote')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.text));
        TextArgumentParser parser(c.text, c.quote);
        ParsedTextProperty result;
        QList<VariableError> errors;
        ASSERT_TRUE(parser.parse(result, errors));
        EXPECT_EQ(S(Dump(result)), S(c.parsed));
    }
}

QString Nested(int levels) {
    return QString("[V:SQL='").repeated(levels) + "[B]" + QString("']").repeated(levels);
}

TEST(TextPropertyParserTest, NestedValuesNestAtMostThirtyTwoDeep) {
    const Parse deepest = ParseText(Nested(TextPropertyParser::kMaxNesting));
    EXPECT_TRUE(deepest.ok) << S(Filled(deepest.errors.value(0), "P"));
    const Parse deeper = ParseText(Nested(TextPropertyParser::kMaxNesting + 1));
    ASSERT_FALSE(deeper.ok);
    ASSERT_EQ(deeper.errors.size(), 1);
    EXPECT_EQ(S(Filled(deeper.errors[0], "P")), "Invalid value of argument 'SQL' for variable 'V' in 'P'");
}

// A long text of nested values stays within a small stack, in time linear
// in its length.
TEST(TextPropertyParserTest, DeepValuesParseOnASmallThreadStack) {
    QString deep = Nested(20000);
    QString wide;
    for (int i = 0; i < 5000; ++i) wide += Nested(3);
    testsupport::OnSmallStack([&] {
        EXPECT_FALSE(ParseText(deep).ok);
        const Parse run = ParseText(wide);
        EXPECT_TRUE(run.ok);
        EXPECT_EQ(run.result.variables.size(), 5000);
    });
}

TEST(TextPropertyParserTest, TwoParsersOfOneTextAgree) {
    const QString text = "a[Db.Value:SQL='select [Job.Name]',Case=\"x\"]b[[c[Job.Name]";
    EXPECT_EQ(S(Dump(ParseText(text).result)), S(Dump(ParseText(text).result)));
    const Parse bad = ParseText("[A:x='1'y]");
    EXPECT_EQ(bad.errors.size(), 1);
}

}  // namespace
