#include <gtest/gtest.h>

#include "FlowTestSupport.h"
#include "core/flow/EmailInfoHelper.h"
#include "core/flow/FlowObject.h"
#include "core/runtime/services/Context.h"

namespace MXCore {
namespace {

struct EvaluatorScope {
    EvaluatorScope() {
        testhost::HostVariableEvaluator().target =
            [this](const testhost::DelegatingVariableEvaluator::Call& call) {
                if (call.operation != "evaluateText") return QVariant();
                const QVariantList& a = call.arguments;
                const QString text = a[0].toString();
                auto* flow = reinterpret_cast<Flow*>(a[2].value<quintptr>());
                const auto* context = reinterpret_cast<const Context*>(a[6].value<quintptr>());
                calls.append(a[1].toString() + u'|' + a[3].toString() + u'|' +
                             (flow ? flow->getId() : QString()) + u'|' +
                             (context->isReadOnlyMode() ? "ro" : "rw") + u'|' + text);
                // "[empty]" stands for a text that evaluates to nothing.
                return QVariant(text == "[empty]" ? QString() : text.toUpper());
            };
        flowtest::Messages();
    }
    ~EvaluatorScope() { testhost::HostVariableEvaluator().target = nullptr; }
    QStringList calls;
};

QString Mapping(const QString& entries, const QString& type = "mapeinfoedit") {
    const QString description =
        QStringLiteral("<ValueDescription Type=\"%1\">%2</ValueDescription>").arg(type, entries);
    return QStringLiteral("<EmailInfo LocalizedTagName=\"E-mail info\">%1</EmailInfo>")
        .arg(description.toHtmlEscaped());
}

TEST(EmailInfoHelperTest, SplitsAddressTexts) {
    struct Case {
        QString addresses;
        QStringList expected;
    };
    const Case cases[] = {
        {"one, two\r\nthree;;four", {"one", "two", "three", "four"}},
        {"one; ;two", {"one", "", "two"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"", {}},
        {";,;", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmailInfoHelper::CreateEmailInfo(c.addresses, "body").emailAddresses, c.expected)
            << c.addresses.toStdString();
    EXPECT_EQ(EmailInfoHelper::CreateEmailInfo("x", " body\r\n").emailBody, " body\r\n");
}

TEST(EmailInfoHelperTest, MapsSubfoldersThroughTheEvaluator) {
    EvaluatorScope scope;
    auto flow =
        flowtest::WithFields(Mapping("<Value SubfolderName=\"Urgent\" SendTo=\"a@x\">first</Value>"
                                     "<Other SubfolderName=\"normal\" SendTo=\"n@x\">never</Other>"
                                     "<Row SubfolderName=\"urgent\" SendTo=\"[empty]\">second</Row>"
                                     "<Value SubfolderName=\"URGENT\" SendTo=\"b@x, c@x\">[empty]</Value>"));
    const FlowObject object = flow->getFlowObject("1");
    const EmailInfo info =
        EmailInfoHelper::GetEmailInfoFromMap(object, {"other", "URGENT"}, nullptr, nullptr);
    EXPECT_EQ(info.emailAddresses, QStringList({"A@X", "B@X", "C@X"}));
    EXPECT_EQ(info.emailBody, "FIRST\nSECOND");
    EXPECT_EQ(scope.calls, QStringList({"E-mail info|1|F|rw|a@x", "E-mail info|1|F|rw|first",
                                        "E-mail info|1|F|rw|[empty]", "E-mail info|1|F|rw|second",
                                        "E-mail info|1|F|rw|b@x, c@x", "E-mail info|1|F|rw|[empty]"}));
    EXPECT_TRUE(flowtest::Messages().isEmpty());

    const EmailInfo none = EmailInfoHelper::GetEmailInfoFromMap(object, {"elsewhere"}, nullptr, nullptr);
    EXPECT_EQ(none, EmailInfo());
}

TEST(EmailInfoHelperTest, ReportsValuesThatAreNoMapping) {
    EvaluatorScope scope;
    auto wrongType = flowtest::WithFields(Mapping("<Value SubfolderName=\"a\" SendTo=\"x\"/>", "stringlist"));
    EXPECT_EQ(EmailInfoHelper::GetEmailInfoFromMap(wrongType->getFlowObject("1"), {"a"}, nullptr, nullptr),
              EmailInfo());
    EXPECT_EQ(flowtest::Messages(),
              QStringList({"The XML string does not represent email info|GetEmailInfoFromMap"}));

    auto broken = flowtest::WithFields("<EmailInfo>&lt;ValueDescription</EmailInfo>");
    EXPECT_EQ(EmailInfoHelper::GetEmailInfoFromMap(broken->getFlowObject("1"), {"a"}, nullptr, nullptr),
              EmailInfo());
    const QStringList messages = flowtest::Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Parse error: ") && messages[0].endsWith("|GetEmailInfoFromMap"))
        << messages[0].toStdString();

    auto empty = flowtest::WithFields("<EmailInfo></EmailInfo>");
    EXPECT_EQ(EmailInfoHelper::GetEmailInfoFromMap(empty->getFlowObject("1"), {"a"}, nullptr, nullptr),
              EmailInfo());
    EXPECT_TRUE(flowtest::Messages().isEmpty());

    const FlowObject detached = *std::unique_ptr<FlowObject>(
        flowtest::WithFields(Mapping("<Value SubfolderName=\"a\" SendTo=\"x\"/>"))
            ->getFlowObject("1")
            .clone());
    EXPECT_EQ(EmailInfoHelper::GetEmailInfoFromMap(detached, {"a"}, nullptr, nullptr), EmailInfo());
    EXPECT_EQ(flowtest::Messages(), QStringList({"Flow pointer is null|GetEmailInfoFromMap"}));
    EXPECT_TRUE(scope.calls.isEmpty());
}

TEST(EmailInfoHelperTest, DecodesOneValue) {
    flowtest::Messages();
    const EmailInfo info = EmailInfoHelper::DecodeEmailInfo(
        "<ValueDescription Type=\"any\"><Value SendTo=\"a@x;b@x\">Hello</Value><Value "
        "SendTo=\"c@x\">no</Value>"
        "</ValueDescription>");
    EXPECT_EQ(info.emailAddresses, QStringList({"a@x", "b@x"}));
    EXPECT_EQ(info.emailBody, "Hello");
    EXPECT_EQ(EmailInfoHelper::DecodeEmailInfo("<ValueDescription><Other/></ValueDescription>"), EmailInfo());
    EXPECT_EQ(EmailInfoHelper::DecodeEmailInfo(""), EmailInfo());
    EXPECT_TRUE(flowtest::Messages().isEmpty());

    EXPECT_EQ(EmailInfoHelper::DecodeEmailInfo("<Root><Value SendTo=\"a\"/></Root>"), EmailInfo());
    EXPECT_EQ(flowtest::Messages(),
              QStringList({"The XML string does not represent email info|DecodeEmailInfo"}));
    EXPECT_EQ(EmailInfoHelper::DecodeEmailInfo("not xml"), EmailInfo());
    const QStringList messages = flowtest::Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Parse error: ") && messages[0].endsWith("|DecodeEmailInfo"))
        << messages[0].toStdString();
}

}  // namespace
}  // namespace MXCore
