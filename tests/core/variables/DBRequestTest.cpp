// Stored database requests and their "Database.TextIndexed" variable.
#include <gtest/gtest.h>

#include "core/variables/DBRequest.h"
#include "core/variables/Variable.h"

using MXCore::DBRequest;
using MXCore::DBVariableHelper;

namespace {

const char kSubtypeError[] = "Invalid database properties description; expected 'sltextwithvar' subtype";
const char kTypeError[] = "Invalid database properties description; expected 'dbrequest' type";

// Each row gives a description and what must be read from it. The values are compared for invalid
// descriptions too, because a wrong subtype does not hide the statement: "s" is still returned
// beside the error.
TEST(DBRequestTest, ReadsAndChecksTheDescription) {
    struct Case {
        const char* xml;
        bool valid;
        const char* error;
        const char* connection;
        const char* statement;
    };
    // The subtype is taken from Subtype or, where that is absent, from Editor, and must match as a
    // whole: "hide;sltextwithvar" fails although it ends in the right word. A missing statement is
    // allowed. A wrong root tag, a wrong Type, text that is not XML and an empty text all give the
    // same type error.
    const Case cases[] = {
        {"<ValueDescription Type=\"dbrequest\"><Connection Subtype=\"inline\">DSN</Connection>"
         "<Statement Subtype=\"sltextwithvar\">select 1</Statement></ValueDescription>",
         true, "", "DSN", "select 1"},
        {"<ValueDescription Type=\"dbrequest\"><Statement Editor=\"hide;sltextwithvar\">s</Statement>"
         "</ValueDescription>",
         false, kSubtypeError, "", "s"},
        {"<ValueDescription Type=\"dbrequest\"><Statement Editor=\"sltextwithvar\">s</Statement>"
         "</ValueDescription>",
         true, "", "", "s"},
        {"<ValueDescription Type=\"dbrequest\"><Statement Subtype=\"mltextwithvar\">s</Statement>"
         "</ValueDescription>",
         false, kSubtypeError, "", "s"},
        {"<ValueDescription Type=\"dbrequest\"/>", true, "", "", ""},
        {"<ValueDescription Type=\"dbconnections\"/>", false, kTypeError, "", ""},
        {"<Other Type=\"dbrequest\"/>", false, kTypeError, "", ""},
        {"not xml", false, kTypeError, "", ""},
        {"", false, kTypeError, "", ""},
    };
    for (const Case& c : cases) {
        const DBRequest request{QString(c.xml)};
        EXPECT_EQ(request.IsValid(), c.valid) << c.xml;
        EXPECT_EQ(request.GetErrorText(), c.error) << c.xml;
        EXPECT_EQ(request.GetConnection(), c.connection) << c.xml;
        EXPECT_EQ(request.GetSqlStatement(), c.statement) << c.xml;
    }
    // Comparing with "" cannot tell a null string from an empty one, so the null result for a
    // missing statement is checked separately.
    EXPECT_TRUE(DBRequest(QString("<ValueDescription Type=\"dbrequest\"/>")).GetSqlStatement().isNull());
}

TEST(DBRequestTest, SettersCreateTheirFieldOnce) {
    DBRequest request;
    EXPECT_TRUE(request.IsValid());
    EXPECT_TRUE(request.IsEmpty());
    EXPECT_EQ(request.GetType(), "dbrequest");
    request.SetConnection("first");
    // Replaces the value in the existing field, so three setter calls leave two fields. The
    // characters "<&>" here and "]]>" in the statement have a meaning in XML and must come back
    // unchanged.
    request.SetConnection("second <&>");
    request.SetSqlStatement("select ']]>'");
    ASSERT_EQ(request.GetFields().size(), 2);
    EXPECT_EQ(request.GetField("Connection").GetAttribute("Subtype"), "inline");
    EXPECT_EQ(request.GetField("Statement").GetAttribute("Subtype"), "sltextwithvar");
    EXPECT_EQ(request.GetConnection(), "second <&>");
    EXPECT_EQ(request.GetSqlStatement(), "select ']]>'");
}

TEST(DBRequestTest, Variables) {
    DBRequest request;
    request.SetConnection("DSN=x");
    request.SetSqlStatement("select \"a\" from t");
    const Variable variable = DBVariableHelper::ToVariable(request);
    EXPECT_EQ(variable.name, "Database.TextIndexed");
    // The connection comes first and the statement second; the statement's argument is called
    // "SQL", unlike its field "Statement".
    ASSERT_EQ(variable.arguments.size(), 2);
    EXPECT_EQ(variable.arguments[0].name, "Connection");
    EXPECT_EQ(variable.arguments[0].value, "DSN=x");
    EXPECT_EQ(variable.arguments[1].name, "SQL");
    EXPECT_EQ(variable.arguments[1].value, "select \"a\" from t");

    // Through its text and back.
    QList<Variable> read;
    // The leading "x " shows that the variable is picked out of surrounding text. The quotes
    // inside the statement have to survive being written into a quoted argument and read again.
    DBVariableHelper::FromStringWithVariable("x " + variable.formatVariableAsText(), read);
    ASSERT_EQ(read.size(), 1);
    DBRequest back;
    EXPECT_TRUE(DBVariableHelper::FromVariable(read[0], back));
    EXPECT_EQ(back.GetConnection(), "DSN=x");
    EXPECT_EQ(back.GetSqlStatement(), "select \"a\" from t");

    // Another name leaves the request alone; no arguments empty both.
    Variable other;
    other.name = "Metadata.Text";
    // False means that nothing was written: the connection read above is still in place.
    EXPECT_FALSE(DBVariableHelper::FromVariable(other, back));
    EXPECT_EQ(back.GetConnection(), "DSN=x");
    Variable bare;
    bare.name = "Database.TextIndexed";
    DBRequest emptied;
    // The name alone decides the result. Missing arguments count as empty values, and both fields
    // are created for them.
    EXPECT_TRUE(DBVariableHelper::FromVariable(bare, emptied));
    EXPECT_TRUE(emptied.HasField("Connection") && emptied.HasField("Statement"));
    EXPECT_EQ(emptied.GetConnection(), "");

    // Nested variables follow their own; a text that does not parse lists
    // none.
    QList<Variable> nested;
    DBVariableHelper::FromStringWithVariable("[Database.TextIndexed:SQL=\"select [Job.Name]\"] [Job.Id]",
                                             nested);
    // The outer variable is at index 0, the one inside its SQL at 1, and the next one of the text
    // at 2.
    ASSERT_EQ(nested.size(), 3);
    EXPECT_EQ(nested[1].name, "Job.Name");
    EXPECT_EQ(nested[2].name, "Job.Id");
    DBVariableHelper::FromStringWithVariable("[Database.TextIndexed:SQL=\"", nested);
    // The list still held three entries from the previous call, so an empty one shows that the
    // output is cleared even when parsing fails.
    EXPECT_TRUE(nested.isEmpty());
}

}  // namespace
