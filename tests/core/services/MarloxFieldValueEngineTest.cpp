// The calculation of property values: which host service receives what,
// and what becomes of the answer.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "../flow/FlowTestSupport.h"
#include "../runtime/services/TestHostServices.h"
#include "core/fields/MarloxFields.h"
#include "core/fields/XmlField.h"
#include "core/flow/Flow.h"
#include "core/flow/FlowObject.h"
#include "core/jobs/IJT.h"
#include "core/runtime/services/Context.h"
#include "core/services/MarloxFieldValueEngine.h"
#include "core/variables/CalculationContext.h"
#include "core/variables/DataEscaper.h"
#include "core/variables/NodeJSScriptExpressionProcessor.h"

using MarloxSupportCommon::MarloxFields;
using MarloxSupportCommon::XmlField;
using MXCore::CalculationContext;
using MXCore::Context;
using MXCore::MarloxFieldValueEngine;
using Call = testhost::DelegatingVariableEvaluator::Call;
using testhost::DelegatingVariableEvaluator;

namespace {

// Gives a pointer the variant form used in the expected argument lists, so a match means that the
// service got this very object and not an equal one.
QVariant P(const void* pointer) { return DelegatingVariableEvaluator::Pointer(pointer); }

// What a call's escaper makes of a text; "none" without one.
QString Escaped(const Call& call, QString text) {
    if (!call.escaper) return QStringLiteral("none");
    // The escaper changes its argument in place; the parameter is taken by value, so the caller's
    // text stays as it was.
    call.escaper->escape(text);
    return text;
}

// Answers every Node.js expression with "node:" and the expression.
class NodeProcessor : public NodeJSScriptExpressionProcessor {
public:
    // Keeps the element id of the context, so that a test can check that the context was handed
    // through along with the expression.
    QVariant CalculateValue(const QString& expression, const CalculationContext& context) override {
        seenElement = context.elementId;
        return QString("node:" + expression);
    }
    QString seenElement;
};

// Installs a Node.js processor for one test; none before and after.
class InstalledProcessor {
public:
    // The member below is initialized before this body runs, so a finished processor is published.
    // store does not look at an earlier instance, so two of these must not overlap.
    InstalledProcessor() { NodeJSScriptExpressionProcessor::mInstance.store(processor); }
    // The null is put in before the processor is deleted, so the shared pointer never refers to a
    // deleted object.
    ~InstalledProcessor() { delete NodeJSScriptExpressionProcessor::mInstance.exchange(nullptr); }
    NodeProcessor* processor = new NodeProcessor;
};

// Both placeholders are filled in one call, so a %1 inside the script is not replaced in turn.
// CDATA lets the script contain < and &, but not the sequence that closes the section.
QString ScriptValue(const QString& type, const QString& script) {
    return QStringLiteral("<ValueDescription Type=\"%1\"><Value><![CDATA[%2]]></Value></ValueDescription>")
        .arg(type, script);
}

// A field element in a document of its own.
struct FieldDoc {
    explicit FieldDoc(const QString& xml) {
        // An EXPECT is used because the fatal ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(document.setContent(xml));
        field = XmlField(document.documentElement());
    }
    QDomDocument document;
    XmlField field;
};

// A description stored in a field is text. Unescaped, its tags would become child elements of the
// field; escaped, the XML reader turns them back into the original text.
QString Escape(QString text) { return text.toHtmlEscaped(); }

// Routes the host's variable evaluator into the test: each request is added to calls, then
// answered by the answer function that the test sets. Tests that make several requests clear calls
// between them.
class MarloxFieldValueEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ticket.reset(MXCore::IJT::createEmptyIJT());
        context = CalculationContext{&flow, ticket.get(), &logger, "E7", "x1", "x2"};
        // The evaluator is shared and lives outside the fixture, while this function holds a
        // pointer to the fixture. Without an answer function, a service gives an invalid variant.
        evaluator().target = [this](const Call& call) {
            calls.push_back(call);
            return answer ? answer(call) : QVariant();
        };
        testhost::TakeHostMessages();
    }
    void TearDown() override {
        // Both targets must go before the fixture does: one refers to the fixture, the other may
        // refer to a local variable of the test.
        evaluator().target = nullptr;
        testhost::HostScriptEvaluator().target = nullptr;
    }
    static DelegatingVariableEvaluator& evaluator() { return testhost::HostVariableEvaluator(); }

    MXCore::Flow flow;
    std::unique_ptr<MXCore::IJT> ticket;
    testhost::RecordingLogger logger;
    CalculationContext context;
    Context connection{false};
    std::vector<Call> calls;
    std::function<QVariant(const Call&)> answer;
};

TEST_F(MarloxFieldValueEngineTest, EachSubtypeReachesItsServiceWithItsArgumentsInOrder) {
    answer = [](const Call& call) -> QVariant {
        if (call.operation == "runDatabaseRequest") {
            call.rows->append("row");
            return true;
        }
        return "answer";
    };
    const QVariant flowP = P(&flow), ticketP = P(ticket.get()), loggerP = P(&logger), connP = P(&connection);
    // One row gives the subtype asked for, the service it must reach, the exact arguments in
    // order, and the value that must come back.
    struct Case {
        const char* subtype;
        QString operation;
        QVariantList arguments;
        QVariant result;
    };
    // The text and condition services take the shown name second, while evaluateValue takes it
    // sixth, just before the connection. The tag name "Tag" appears in none of the lists.
    const std::vector<Case> cases = {
        {"sltextwithvar",
         "evaluateText",
         {"v", "Shown", flowP, "E7", ticketP, loggerP, connP},
         QString("answer")},
        {"mltextwithvar",
         "evaluateText",
         {"v", "Shown", flowP, "E7", ticketP, loggerP, connP},
         QString("answer")},
        {"xpathexp", "evaluateText", {"v", "Shown", flowP, "E7", ticketP, loggerP, connP}, QString("answer")},
        {"dbquery", "evaluateText", {"v", "Shown", flowP, "E7", ticketP, loggerP, connP}, QString("answer")},
        {"conditionwithvar",
         "evaluateCondition",
         {"v", "Shown", flowP, "E7", ticketP, loggerP, connP},
         QString("answer")},
        {"scriptexp",
         "evaluateValue",
         {"v", flowP, "E7", ticketP, loggerP, "Shown", connP},
         QString("answer")},
    };
    for (const Case& c : cases) {
        calls.clear();
        QString error;
        // With false as the last argument, "v" reaches evaluateValue as it stands;
        // ScriptExpressions passes true, which first takes the script out of a description.
        const QVariant result = MarloxFieldValueEngine::GetCalculatedDynamicValue(
            c.subtype, "v", "Tag", "Shown", context, connection, error, false);
        ASSERT_EQ(calls.size(), 1u) << c.subtype;
        EXPECT_EQ(calls[0].operation, c.operation) << c.subtype;
        EXPECT_EQ(calls[0].arguments, c.arguments) << c.subtype;
        EXPECT_EQ(result, c.result) << c.subtype;
        EXPECT_TRUE(error.isEmpty());
    }

    // A database request: its statement field first, then the query with
    // the statement, the flow, the ticket, the connection and the context.
    calls.clear();
    const QString request =
        "<ValueDescription Type=\"dbrequest\"><Connection Subtype=\"inline\">DSN=jobs</Connection>"
        "<Statement Subtype=\"sltextwithvar\">select [Job.Name]</Statement></ValueDescription>";
    // Plays both steps: the statement's variables are resolved to a text, then the query adds its
    // row through the pointer in the call and returns true for success.
    answer = [](const Call& call) -> QVariant {
        if (call.operation == "evaluateText") return "select 'it''s'";
        call.rows->append("one");
        return true;
    };
    QString error;
    const QVariant rows = MarloxFieldValueEngine::GetCalculatedDynamicValue(
        "dbrequest", request, "Tag", "Shown", context, connection, error, false);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "evaluateText");
    // The shown name is empty because Statement has no LocalizedTagName; the outer "Shown" is not
    // passed down to it.
    EXPECT_EQ(calls[0].arguments,
              (QVariantList{"select [Job.Name]", "", flowP, "E7", ticketP, loggerP, connP}));
    EXPECT_EQ(calls[1].operation, "runDatabaseRequest");
    // The resolved statement goes to the query unchanged: its doubled quote is not doubled a
    // second time.
    EXPECT_EQ(calls[1].arguments,
              (QVariantList{"select 'it''s'", flowP, ticketP, QString("DSN=jobs"), connP}));
    // Here the rows come back as a list; they become one text only when a field value is
    // calculated, as DatabaseRowsAreJoined checks.
    EXPECT_EQ(rows, QVariant(QStringList{"one"}));

    // Other subtypes reach no service.
    calls.clear();
    // The upper-case entry shows that subtypes are matched with regard to case. An unknown subtype
    // gives an invalid variant, so the caller can tell it from a calculated text.
    for (const char* other : {"inline", "metadatafields", "", "SLTEXTWITHVAR"})
        EXPECT_FALSE(MarloxFieldValueEngine::GetCalculatedDynamicValue(other, "v", "Tag", "Shown", context,
                                                                       connection, false)
                         .isValid());
    EXPECT_TRUE(calls.empty());
}

TEST_F(MarloxFieldValueEngineTest, DatabaseRequestFailures) {
    // A description that is not a request gives its error without a call.
    QString error;
    EXPECT_FALSE(MarloxFieldValueEngine::GetCalculatedDynamicValue("dbrequest",
                                                                   "<ValueDescription Type=\"x\"/>", "T", "L",
                                                                   context, connection, error, false)
                     .isValid());
    EXPECT_EQ(error, "Invalid database properties description; expected 'dbrequest' type");
    EXPECT_TRUE(calls.empty());

    // A failed query leaves the evaluator's detail.
    answer = [](const Call& call) -> QVariant {
        // The detail pointer can be null, so it is tested before the text is written through it.
        if (call.detail) *call.detail = "no such table";
        return false;
    };
    // The error still holds the message of the first request; clearing it shows that the next text
    // comes from the failed query.
    error.clear();
    EXPECT_FALSE(MarloxFieldValueEngine::GetCalculatedDynamicValue(
                     "dbrequest", "<ValueDescription Type=\"dbrequest\"/>", "T", "L", context, connection,
                     error, false)
                     .isValid());
    EXPECT_EQ(error, "no such table");
}

// Every value substituted into SQL is quoted: a database query of any name,
// a statement field with or without a flow, and the statement of a request.
TEST_F(MarloxFieldValueEngineTest, SqlBearingTextsGetTheEscaper) {
    struct Case {
        const char* subtype;
        const char* tag;
        bool withFlow;
        const char* escaped;
    };
    // The escaper doubles the quote, so O'Brien becomes O''Brien. Whether a text field gets it
    // depends on the tag name with regard to case: SQL_Statement does, sql_statement and Title do
    // not. For dbquery the subtype decides.
    const Case cases[] = {
        {"sltextwithvar", "SQL_Statement", true, "O''Brien"},
        {"sltextwithvar", "SQL_Statement", false, "O''Brien"},
        {"mltextwithvar", "Statement", false, "O''Brien"},
        {"dbquery", "Query", false, "O''Brien"},
        {"dbquery", "Query", true, "O''Brien"},
        {"sltextwithvar", "sql_statement", true, "none"},
        {"sltextwithvar", "Title", true, "none"},
        {"xpathexp", "Path", true, "none"},
    };
    for (const Case& c : cases) {
        calls.clear();
        CalculationContext at = context;
        // The rows without a flow guard against an escaper that is set up only when a flow is at
        // hand.
        if (!c.withFlow) at.flow = nullptr;
        QString escaped;
        answer = [&escaped](const Call& call) -> QVariant {
            // The escaper is tried while the call is running, not through the copy kept in calls,
            // so the test does not depend on how long it lives.
            escaped = Escaped(call, "O'Brien");
            return QVariant();
        };
        MarloxFieldValueEngine::GetCalculatedDynamicValue(c.subtype, "v", c.tag, "L", at, connection, false);
        EXPECT_EQ(escaped, c.escaped) << c.subtype << " " << c.tag << " " << c.withFlow;
    }

    // The request's statement, without a flow.
    QString escaped;
    answer = [&escaped](const Call& call) -> QVariant {
        // Only the text step is captured, because a query call arriving later would otherwise
        // overwrite the result. If no text step came, escaped would stay empty and the comparison
        // would fail.
        if (call.operation == "evaluateText") escaped = Escaped(call, "O'Brien");
        return QVariant();
    };
    CalculationContext noFlow = context;
    noFlow.flow = nullptr;
    MarloxFieldValueEngine::GetCalculatedDynamicValue(
        "dbrequest",
        "<ValueDescription Type=\"dbrequest\"><Statement "
        "Subtype=\"sltextwithvar\">x</Statement></ValueDescription>",
        "Request", "L", noFlow, connection, false);
    EXPECT_EQ(escaped, "O''Brien");
}

TEST_F(MarloxFieldValueEngineTest, ScriptExpressions) {
    // Echoes the first argument, so the result shows whether the service got the bare script or
    // the whole description.
    answer = [](const Call& call) { return QVariant("value of " + call.arguments[0].toString()); };
    // Read first: the script of a script-expression description.
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedDynamicValue("scriptexp", ScriptValue("scriptexp", "1+1"),
                                                                "T", "L", context, connection, true),
              QVariant("value of 1+1"));
    // Not a description: the unsigned 0, not an invalid variant.
    calls.clear();
    const QVariant unread = MarloxFieldValueEngine::GetCalculatedDynamicValue("scriptexp", "1+1", "T", "L",
                                                                              context, connection, true);
    // The type is checked as well because toUInt gives 0 for an invalid variant too.
    EXPECT_EQ(unread.typeId(), QMetaType::UInt);
    EXPECT_EQ(unread.toUInt(), 0u);
    EXPECT_TRUE(calls.empty());

    // Node.js without a processor: the unsigned 0; with one, its text.
    const QString node = ScriptValue("nodejs_scriptexp", "a.b");
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedDynamicValue("scriptexp", node, "T", "L", context,
                                                                connection, true)
                  .typeId(),
              QMetaType::UInt);
    {
        // The block ends the processor's life before the last check; a processor left behind would
        // change the tests that expect none.
        InstalledProcessor installed;
        EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedDynamicValue("scriptexp", node, "T", "L", context,
                                                                    connection, true),
                  QVariant("node:a.b"));
        EXPECT_EQ(installed.processor->seenElement, "E7");
        // The same script through a stored field: the description is escaped into the field's text
        // and has to be read back from there.
        FieldDoc field("<Prop Subtype=\"scriptexp\">" + Escape(node) + "</Prop>");
        EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(field.field, context, connection), "node:a.b");
    }
    // Nothing was recorded since the last clear, so none of the Node.js reads went to the variable
    // evaluator.
    EXPECT_TRUE(calls.empty());
}

TEST_F(MarloxFieldValueEngineTest, GetCalculatedValue) {
    // No subtype and no editor: the stored text, no service asked.
    FieldDoc plain("<Prop>[Job.Name]</Prop>");
    // The text looks like a variable, but without a subtype it is not resolved.
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(plain.field, context, connection), "[Job.Name]");
    EXPECT_TRUE(calls.empty());

    // The null-object answer of a text is the empty text, not the value.
    FieldDoc text("<Prop Subtype=\"sltextwithvar\" LocalizedTagName=\"Shown\">[Job.Name]</Prop>");
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(text.field, context, connection), "");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments.value(1), "Shown");

    // A subtype taken from the editor; an unknown subtype keeps the value.
    answer = [](const Call&) { return QVariant("done"); };
    // The leading semicolon makes the editor's first entry empty, and conditionwithvar after it is
    // used. In "hide;sltextwithvar" further down, the first entry "hide" counts instead.
    FieldDoc editor("<Prop Editor=\";conditionwithvar\">c</Prop>");
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(editor.field, context, connection), "done");
    // For the same subtype GetCalculatedDynamicValue gives an invalid variant; here the stored
    // text takes its place.
    FieldDoc unknown("<Prop Subtype=\"inline\">kept</Prop>");
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(unknown.field, context, connection), "kept");

    // Script expressions go to the script-expression evaluator.
    FieldDoc script("<Prop Editor=\"scriptexp\" LocalizedTagName=\"Shown\">" +
                    Escape(ScriptValue("scriptexp", "2*3")) + "</Prop>");
    // No evaluator available: the unchanged value.
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(script.field, context, connection),
              ScriptValue("scriptexp", "2*3"));
    const MXCore::IJT* seenTicket = nullptr;
    // Captures a local by reference, so this target must not be called after the test; TearDown
    // removes it.
    testhost::HostScriptEvaluator().target = [&seenTicket](const QString& expression, const MXCore::IJT* t) {
        seenTicket = t;
        return QVariant(expression + "=6");
    };
    // The evaluator gets the script 2*3 taken out of its description, not the description itself;
    // otherwise the echoed text would be longer.
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(script.field, context, connection), "2*3=6");
    EXPECT_EQ(seenTicket, ticket.get());
    // With an evaluator at hand, a text that is no script description gives the empty text, not
    // the unchanged value seen above when no evaluator was available.
    FieldDoc unreadable("<Prop Subtype=\"scriptexp\">2*3</Prop>");
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(unreadable.field, context, connection), "");

    // Node.js without a processor: the unchanged value.
    const QString node = ScriptValue("nodejs_scriptexp", "a.b");
    FieldDoc nodeField("<Prop Subtype=\"scriptexp\">" + Escape(node) + "</Prop>");
    // What stays is the whole description, not just the script a.b inside it.
    EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(nodeField.field, context, connection), node);
}

// A query that answers two texts gives them joined, in a field and in a
// description alike.
TEST_F(MarloxFieldValueEngineTest, DatabaseRowsAreJoined) {
    const QString request =
        "<ValueDescription Type=\"dbrequest\"><Statement "
        "Subtype=\"sltextwithvar\">s</Statement></ValueDescription>";
    // Several rows, one row and none: they give "a;b", "only" and the empty text, so a single row
    // gets no separator and an empty result does not fall back to the stored request.
    for (const QStringList& rows : {QStringList{"a", "b"}, QStringList{"only"}, QStringList{}}) {
        // Refers to the current rows of the loop and is therefore set again in each round.
        answer = [&rows](const Call& call) -> QVariant {
            if (call.operation != "runDatabaseRequest") return "s";
            call.rows->append(rows);
            return true;
        };
        FieldDoc field("<Prop Subtype=\"dbrequest\">" + Escape(request) + "</Prop>");
        EXPECT_EQ(MarloxFieldValueEngine::GetCalculatedValue(field.field, context, connection),
                  rows.join(';'));

        // The request becomes a field inside another description, so the join is also checked on
        // the path that writes the result back.
        MarloxFields description("<ValueDescription Type=\"metadatafields\"><Q Subtype=\"dbrequest\">" +
                                 Escape(request) + "</Q></ValueDescription>");
        ASSERT_TRUE(MarloxFieldValueEngine::CalculateMarloxFields(description, context, connection));
        EXPECT_EQ(description.GetField("Q").GetValue(), rows.join(';'));
    }
}

TEST_F(MarloxFieldValueEngineTest, CalculateMarloxFieldsWritesBack) {
    // A description that cannot be parsed is reported by the return value.
    MarloxFields invalid("not xml");
    EXPECT_FALSE(MarloxFieldValueEngine::CalculateMarloxFields(invalid, context, connection));

    answer = [](const Call& call) -> QVariant {
        const QString value = call.arguments.value(0).toString();
        // The answers depend on the stored text of each field, so one function serves the whole
        // description. The script fields hold plain words such as "list", and these reach
        // evaluateValue as they are, where GetCalculatedValue requires a script description.
        if (call.operation == "evaluateValue") {
            if (value == "list") return QVariantList{"a", "b"};
            if (value == "map") return QVariantMap{{"k", "v"}};
            return QVariant();
        }
        if (value == "text") return "calculated";
        return QVariant();
    };
    MarloxFields description(
        "<ValueDescription Type=\"x\">"
        "<Text Subtype=\"sltextwithvar\" LocalizedTagName=\"Shown\">text</Text>"
        "<Raw Editor=\"hide;sltextwithvar\">text</Raw>"
        "<List Subtype=\"scriptexp\">list</List>"
        "<Map Subtype=\"scriptexp\">map</Map>"
        "<Gone Subtype=\"scriptexp\">nothing</Gone>"
        "<Static Subtype=\"inline\">kept</Static>"
        "<Dynamic Subtype=\"dynamiclist\">emptied</Dynamic>"
        "</ValueDescription>");
    ASSERT_TRUE(MarloxFieldValueEngine::CalculateMarloxFields(description, context, connection));
    EXPECT_EQ(description.GetField("Text").GetValue(), "calculated");
    // The raw editor is no subtype of the table, and the field's subtype,
    // its first entry "hide", is not a calculated one.
    EXPECT_EQ(description.GetField("Raw").GetValue(), "text");
    // A list result is stored as its entries joined by semicolons.
    EXPECT_EQ(description.GetField("List").GetValue(), "a;b");
    // This is the field's old text: a map has no text form to write back, so the field is left
    // alone.
    EXPECT_EQ(description.GetField("Map").GetValue(), "map");
    // An invalid result, unlike a map, does overwrite the field and leaves it empty.
    EXPECT_EQ(description.GetField("Gone").GetValue(), "");
    EXPECT_EQ(description.GetField("Static").GetValue(), "kept");
    // A dynamiclist field ends up empty, where the inline field before it keeps its text.
    EXPECT_EQ(description.GetField("Dynamic").GetValue(), "");
}

// The flows' typed read with a ticket evaluates through the engine.
TEST_F(MarloxFieldValueEngineTest, FlowObjectReadsEvaluate) {
    const auto flowDocument = flowtest::WithFields(
        "<Greeting Subtype=\"sltextwithvar\" LocalizedTagName=\"Hello\">[Job.Name]</Greeting>");
    ASSERT_TRUE(flowDocument);
    answer = [](const Call& call) { return QVariant("evaluated " + call.arguments[0].toString()); };
    const MXCore::FlowObject object = flowDocument->getFlowObject("1");
    MXCore::FieldCalculationInfo info;
    // Without a ticket in the info, the read returns the stored text and asks no service; the
    // single call counted below belongs to the second read.
    EXPECT_EQ(object.getFieldAsString("Greeting", info), "[Job.Name]");
    info.ticket = ticket.get();
    EXPECT_EQ(object.getFieldAsString("Greeting", info), "evaluated [Job.Name]");
    ASSERT_EQ(calls.size(), 1u);
    // The flow and the element id "1" come from the object that is read, and the logger is null
    // because the info was given none. The connection is compared with itself, as the test has no
    // pointer to the one used, so its value is left open.
    EXPECT_EQ(calls[0].arguments, (QVariantList{"[Job.Name]", "Hello", P(flowDocument.get()), "1",
                                                P(ticket.get()), P(nullptr), calls[0].arguments.value(6)}));
}

}  // namespace
