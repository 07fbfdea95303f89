// The holder of the host's Node.js processor and its conversions of the
// host's results, with their error reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QVariant>
#include <QVariantMap>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "core/variables/NodeJSScriptExpressionProcessor.h"

using MXCore::CalculationContext;

namespace {

// Answers every expression with the value it is given.
class FakeProcessor : public NodeJSScriptExpressionProcessor {
public:
    explicit FakeProcessor(QVariant value) : value(std::move(value)) {}
    // Reports only processors marked as installed, so the fakes on the stack of other tests stay
    // silent. The counter is shared by all instances, and the output goes to stderr because that
    // is what the death test matches.
    ~FakeProcessor() override {
        static int deleted = 0;
        if (installed) std::fprintf(stderr, "processor deleted %d\n", ++deleted);
    }
    // Keeps what arrived, so a test can see that Calculate passes on the expression and the
    // context unchanged.
    QVariant CalculateValue(const QString& expression, const CalculationContext& context) override {
        seen = expression;
        seenElement = context.elementId;
        return value;
    }
    QVariant value;
    bool installed = false;
    QString seen;
    QString seenElement;
};

const char kNotAString[] =
    "Failed to calculate the Node.js script expression: the returned value cannot be converted to a string";
const char kNotABool[] =
    "Failed to calculate the Node.js script expression: the returned value cannot be converted to bool";

// Reduces messages to their texts and checks on the way that each is an error, so callers compare
// only wording and order.
std::vector<std::string> Errors(std::vector<MXCore::LogMessage> messages) {
    std::vector<std::string> texts;
    for (const auto& m : messages) {
        EXPECT_EQ(m.severity, MXCore::Severity::Error);
        texts.push_back(m.operation.toStdString());
    }
    return texts;
}

TEST(NodeJSScriptExpressionProcessorTest, NoneIsInstalledAtFirst) {
    // Holds only while no test installs a processor in this process; the death test does so in a
    // child process.
    EXPECT_EQ(NodeJSScriptExpressionProcessor::GetInstance(), nullptr);
}

TEST(NodeJSScriptExpressionProcessorTest, ValuesThatConvertAreReturned) {
    CalculationContext context;
    context.elementId = "e1";
    FakeProcessor number(QVariant(42));
    EXPECT_EQ(number.Calculate("6*7", context).toStdString(), "42");
    EXPECT_EQ(number.seen.toStdString(), "6*7");
    EXPECT_EQ(number.seenElement.toStdString(), "e1");
    // The same number converts both ways: 42 is "42" as a string and true as a bool, while 0.0
    // below is false.
    EXPECT_EQ(number.CalculateBoolean("6*7", context), std::optional<bool>(true));
    FakeProcessor zero(QVariant(0.0));
    EXPECT_EQ(zero.CalculateBoolean("0", context), std::optional<bool>(false));
    FakeProcessor text(QVariant(QString("a")));
    EXPECT_EQ(text.Calculate("'a'", context).toStdString(), "a");
    EXPECT_TRUE(Errors(testhost::TakeHostMessages()).empty());
}

// The errors go to the context's logger, or to the default one without.
TEST(NodeJSScriptExpressionProcessorTest, ValuesThatDoNotConvertAreReportedAsErrors) {
    testhost::TakeHostMessages();
    // An invalid value and a map: neither converts to a string or to a bool, so each gives both
    // errors.
    for (const QVariant& value : {QVariant(), QVariant(QVariantMap{{"a", 1}})}) {
        // An invalid QVariant can have no type name, so a fixed word replaces the null pointer.
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        FakeProcessor processor(value);
        testhost::RecordingLogger job;
        CalculationContext withLogger;
        withLogger.logger = &job;
        const QString text = processor.Calculate("x", withLogger);
        // Null rather than merely empty, so a failure differs from a script that returned "". In
        // the same way, nullopt keeps a failed bool apart from false.
        EXPECT_TRUE(text.isNull());
        EXPECT_EQ(processor.CalculateBoolean("x", withLogger), std::nullopt);
        EXPECT_THAT(Errors(job.take()), testing::ElementsAre(kNotAString, kNotABool));
        // With a logger in the context, nothing may reach the default one as well.
        EXPECT_TRUE(testhost::TakeHostMessages().empty());

        EXPECT_TRUE(processor.Calculate("x", CalculationContext()).isNull());
        EXPECT_EQ(processor.CalculateBoolean("x", CalculationContext()), std::nullopt);
        EXPECT_THAT(Errors(testhost::TakeHostMessages()), testing::ElementsAre(kNotAString, kNotABool));
    }
}

// The installed processor is handed out and deleted once, at exit.
TEST(NodeJSScriptExpressionProcessorDeathTest, InstalledProcessorIsDeletedOnceAtExit) {
    // In this style the child runs the test binary afresh instead of going on from a plain fork,
    // so it starts with no processor installed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child installs a processor on the heap and leaves through std::exit, which runs the
    // static destructors and so the deletion. A wrong instance leaves through std::_Exit(3), which
    // skips them and fails the check for code 0. A second deletion would print "deleted 2".
    EXPECT_EXIT(
        {
            auto* processor = new FakeProcessor(QVariant(1));
            processor->installed = true;
            NodeJSScriptExpressionProcessor::mInstance = processor;
            if (NodeJSScriptExpressionProcessor::GetInstance() != processor) std::_Exit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        testing::AllOf(testing::HasSubstr("processor deleted 1\n"),
                       testing::Not(testing::HasSubstr("deleted 2"))));
}

}  // namespace
