#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <thread>

#include "../services/TestHostServices.h"
#include "base/filehandler/ILogInterface.h"
#include "core/runtime/logging/BasicQtLogger.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/LibXmlLogRedirecter.h"
#include "core/runtime/logging/LogRecord.h"
#include "support/ToolTestSupport.h"

using MXCore::Severity;

namespace {

class CoreDiagnosticsTest : public testing::Test {
protected:
    void SetUp() override { testhost::TakeHostMessages(); }
};

TEST_F(CoreDiagnosticsTest, ReportsReachTheHostWithTheOperationAsArgument) {
    _log_assert("Failed to remove user info from url: ftp://host/", "getUrlWithoutUserInfo");
    _log_debug("trace, with a comma", "load");
    const auto got = testhost::TakeHostMessages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].severity, Severity::Assert);
    EXPECT_EQ(got[0].operation, QStringLiteral("Failed to remove user info from url: ftp://host/"));
    EXPECT_EQ(got[0].arguments, QList<QString>{"getUrlWithoutUserInfo"});
    EXPECT_EQ(got[1].severity, Severity::Debug);
    EXPECT_EQ(got[1].arguments, QList<QString>{"load"});
}

TEST_F(CoreDiagnosticsTest, FileHandlerMessagesKeepTheirSeverityAndSource) {
    Orvanta::ILogInterface::setGlobalLogger(new MXCore::BasicQtLogger);
    Orvanta::logError("Failed to remove file: /x", "FileHandler::removeFile");
    Orvanta::logAssert("a", "FileHandler::copy");
    Orvanta::logDebug("b", "FileHandler::rename");
    // A list template takes the source apart at its commas.
    Orvanta::logWithSeverity(Orvanta::ILogInterface::Warning, "Copy '%11' to '%12'", "in,out");
    Orvanta::ILogInterface::resetGlobalLogger();
    const auto got = testhost::TakeHostMessages();
    ASSERT_EQ(got.size(), 4u);
    const struct {
        Severity severity;
        QList<QString> arguments;
    } expected[] = {{Severity::Error, {"FileHandler::removeFile"}},
                    {Severity::Assert, {"FileHandler::copy"}},
                    {Severity::Debug, {"FileHandler::rename"}},
                    {Severity::Warning, {"in", "out"}}};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].severity, expected[i].severity) << i;
        EXPECT_EQ(got[i].arguments, expected[i].arguments) << i;
    }
    EXPECT_EQ(got[0].operation, QStringLiteral("Failed to remove file: /x"));
}

TEST_F(CoreDiagnosticsTest, BasicQtLoggerDoesNotListen) {
    {
        MXCore::BasicQtLogger logger;  // made, not installed
        Orvanta::logError("nobody", "here");
    }
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
}

TEST_F(CoreDiagnosticsTest, RecordsOfTheHostRoundTripThroughTheirTexts) {
    _log_assert("Property '%11' is invalid: %12", "first");
    MXCore::ILogInterface* logger = MXCore::BaseLogManager::instance()->defaultLogger();
    logger->log(Severity::Progress, "Step '%11' of '%12'", "3,10", false);
    auto got = testhost::TakeHostMessages();
    ASSERT_EQ(got.size(), 2u);
    for (const MXCore::LogMessage& message : got) {
        LogRecord record;
        record.assignLogMessage(message, QDateTime::currentDateTime());
        LogRecord stored;  // as a store keeps it: texts only
        stored.type = record.type;
        stored.operation = record.operation;
        stored.SetArgumentString(record.GetArgumentAsString(), record.operation);
        MXCore::LogMessage back;
        stored.assignToLogMessage(back);
        EXPECT_EQ(back.severity, message.severity);
        EXPECT_EQ(back.arguments, message.arguments);
    }
    EXPECT_EQ(got[1].arguments, (QList<QString>{"3", "10"}));
    EXPECT_EQ(got[1].severity, Severity::Progress);
}

TEST_F(CoreDiagnosticsTest, LibXmlErrorTextHasEveryPart) {
    xmlError error{};
    error.code = 4;
    char message[] = "Document is empty\n";
    error.message = message;
    error.line = 0;
    MXCore::logLibXmlOutputStructured(nullptr, &error);
    char file[] = "/in/a.xml";
    error.file = file;
    error.line = 12;
    error.message = nullptr;
    MXCore::logLibXmlOutputStructured(nullptr, &error);
    const auto got = testhost::TakeHostMessages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].operation, QStringLiteral("Libxml error 4: 'Document is empty\n' in file '' on line 0"));
    EXPECT_EQ(got[0].severity, Severity::Assert);
    EXPECT_EQ(got[0].arguments, QList<QString>{"logLibXmlOutputStructured"});
    EXPECT_EQ(got[1].operation, QStringLiteral("Libxml error 4: '' in file '/in/a.xml' on line 12"));
}

// The message libxml2 itself gives for the same bytes, through xmllint.
std::string XmllintMessage(const QString& path) {
    std::string out;
    tooltest::RunTool("xmllint --noout '" + path.toStdString() + "' 2>&1", out);
    const std::string marker = "error : ";
    const size_t at = out.find(marker);
    if (at == std::string::npos) return {};
    const size_t end = out.find('\n', at);
    return out.substr(at + marker.size(), end - at - marker.size() + 1);
}

TEST_F(CoreDiagnosticsTest, ParserErrorsAreLoggedWhileARedirecterLives) {
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.xml");
    const QByteArray bytes = "<a><b></a>";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    {
        MXCore::LibXmlLogRedirecter redirect;
        xmlDocPtr doc = xmlReadFile(path.toUtf8().constData(), nullptr, XML_PARSE_NONET);
        EXPECT_EQ(doc, nullptr);
        if (doc) xmlFreeDoc(doc);
    }
    const auto got = testhost::TakeHostMessages();
    ASSERT_FALSE(got.empty());
    const QString first = got[0].operation;
    EXPECT_TRUE(first.startsWith("Libxml error ")) << first.toStdString();
    EXPECT_TRUE(first.contains("' in file '" + path + "' on line 1")) << first.toStdString();
    if (tooltest::RequireTool("xmllint")) {
        const std::string expected = XmllintMessage(path);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(first.contains("'" + QString::fromStdString(expected) + "'"))
            << first.toStdString() << " / " << expected;
    }
    // Gone with the redirecter.
    xmlResetLastError();
    xmlDocPtr again = xmlReadMemory(bytes.constData(), bytes.size(), "mem.xml", nullptr, XML_PARSE_NOERROR);
    if (again) xmlFreeDoc(again);
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
}

void Marker(void*, xmlErrorPtr) {}

// Redirecters on one thread, ended in any order: the redirect holds while any
// of them lives, and the host's handler and context come back with the last.
TEST_F(CoreDiagnosticsTest, TheHostsHandlerComesBackWhateverOrderRedirectersEnd) {
    int context = 0;
    const struct {
        const char* order;
        bool firstEndsFirst;
    } cases[] = {{"A then B end", true}, {"B then A end", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        xmlSetStructuredErrorFunc(&context, &Marker);
        auto a = std::make_unique<MXCore::LibXmlLogRedirecter>();
        auto b = std::make_unique<MXCore::LibXmlLogRedirecter>();
        EXPECT_EQ(xmlStructuredError, &MXCore::logLibXmlOutputStructured);
        (c.firstEndsFirst ? a : b).reset();
        EXPECT_EQ(xmlStructuredError, &MXCore::logLibXmlOutputStructured);
        EXPECT_EQ(xmlStructuredErrorContext, nullptr);
        // A third one made and ended meanwhile changes nothing.
        { MXCore::LibXmlLogRedirecter c2; }
        EXPECT_EQ(xmlStructuredError, &MXCore::logLibXmlOutputStructured);
        a.reset();
        b.reset();
        EXPECT_EQ(xmlStructuredError, &Marker);
        EXPECT_EQ(xmlStructuredErrorContext, &context);
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

// Each thread has its own handler and count: a redirecter on one leaves the
// other's handler alone, and ends there without touching this one's.
TEST_F(CoreDiagnosticsTest, RedirectersCountPerThread) {
    int context = 0;
    xmlSetStructuredErrorFunc(&context, &Marker);
    auto here = std::make_unique<MXCore::LibXmlLogRedirecter>();
    xmlStructuredErrorFunc seenBefore = nullptr, seenWhile = nullptr, seenAfter = nullptr;
    std::thread other([&] {
        int otherContext = 0;
        xmlSetStructuredErrorFunc(&otherContext, &Marker);
        seenBefore = xmlStructuredError;
        {
            MXCore::LibXmlLogRedirecter there;
            seenWhile = xmlStructuredError;
        }
        seenAfter = xmlStructuredErrorContext == &otherContext ? xmlStructuredError : nullptr;
        xmlSetStructuredErrorFunc(nullptr, nullptr);
    });
    other.join();
    EXPECT_EQ(seenBefore, &Marker);
    EXPECT_EQ(seenWhile, &MXCore::logLibXmlOutputStructured);
    EXPECT_EQ(seenAfter, &Marker);
    EXPECT_EQ(xmlStructuredError, &MXCore::logLibXmlOutputStructured);
    here.reset();
    EXPECT_EQ(xmlStructuredError, &Marker);
    EXPECT_EQ(xmlStructuredErrorContext, &context);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

}  // namespace
