#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/core/GflFlavorData.h"
#include "base/filehandler/GQt.h"
#include "base/filehandler/ILogInterface.h"
#include "base/filehandler/PcExchange.h"
#include "base/io/GFileSystem.h"
#include "base/io/GStringFileManager.h"
#include "base/startup/GBaseLib.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwSharedEditing.h"
#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"
#include "certification/workflow/GpwtCore.h"
#include "core/runtime/branding/GQMMarloxBranding.h"
#include "core/runtime/services/BaseInstancesFactory.h"
#include "core/startup/VandrelStaticDataInitializer.h"
#include "core/startup/VandrelVariablesInitializer.h"
#include "core/startup/XmlParserCheck.h"
#include "pdf/engine/GOLib.h"
#include "presets/actionlists/GmLib.h"
#include "support/FileTestSupport.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvmLib.h"

namespace {

std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

void RecordStep(const char* step) { Steps().push_back(step); }

int Count(const std::string& step) {
    int n = 0;
    for (const std::string& s : Steps()) n += s == step;
    return n;
}

// A name of this run's own, so that runs side by side never share a folder;
// the folder is removed at the end.
class PrivateName {
public:
    explicit PrivateName(const char* tag)
        : name(QString("i16-%1-%2-").arg(tag).arg(::getpid())),
          path("/tmp/" + name.toStdString() + "Vandrel") {
        std::filesystem::remove_all(path);
    }
    ~PrivateName() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    QString name;
    std::string path;
};

QString TempFolder() { return GQt::PathToQString(GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder)); }

QString Q(const GString& text) { return GQt::ToQStringFromGString(text); }

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Steps().clear();
        GBaseLib::SetStepTrace(RecordStep);
    }
    void TearDown() override { GBaseLib::SetStepTrace(nullptr); }

    static VandrelStaticDataInitializer* Make(const QString& tempName, int buildType = GflFlavorData::kBeta) {
        return new VandrelStaticDataInitializer(
            "Vandrel Server", "Vandrel", "Text 3", "Text 4", "VSRV", "Artwork/Host_About.png",
            "Artwork/Host_Splash.png", 13, 2, 4021, buildType, 3, "Host Brand", "13.2", "not used", tempName);
    }
};

TEST_F(StartUpTest, HostStartsAndStopsTheLibrary) {
    PrivateName folder("host");
    auto* library = Make(folder.name);

    EXPECT_EQ(TempFolder(), QString::fromStdString(folder.path));
    EXPECT_EQ(filetest::ModeOf(folder.path), 0700u);
    // The start-up's own start of the PDF engine and the action-list layer's,
    // which the certification core starts.
    EXPECT_EQ(GOLib::GetStartCount(), 2);
    EXPECT_EQ(GpwtCore::GetStartCount(), 1);

    GflFlavorData* flavor = GflFlavorData::GetInstance();
    ASSERT_NE(flavor, nullptr);
    GString text;
    flavor->GetVersionString(text);
    EXPECT_EQ(Q(text), "13.2 Beta 3");
    flavor->GetVersionBuildString(text);
    EXPECT_EQ(Q(text), "13.2 Beta 3 Build 4021");
    flavor->GetApplicationName(text);
    EXPECT_EQ(Q(text), "Vandrel Server");
    EXPECT_EQ(flavor->GetMinorVersion(), 200);
    EXPECT_EQ(Q(GStringFileManager::GetString(GflFlavorData::kVersionStringId)), "13.2 Beta 3");

    auto* branding = dynamic_cast<GQMMarloxBranding*>(GabBranding::GetInstance().get());
    ASSERT_NE(branding, nullptr);
    EXPECT_EQ(branding->GetBrandingName(), "Host Brand");
    EXPECT_EQ(GQt::BufferToQString(branding->GetSplashScreenPath()), "Artwork/Host_Splash.png");

    delete library;
    EXPECT_EQ(GOLib::GetStartCount(), 0);
    EXPECT_EQ(GpwtCore::GetStartCount(), 0);
    EXPECT_EQ(GflFlavorData::GetInstance(), nullptr);
    EXPECT_EQ(GabBranding::GetInstance(), nullptr);
    // Two starts, two stops: the base library's work ran once each way.
    EXPECT_EQ(Count("start string files"), 1);
    EXPECT_EQ(Count("stop string files"), 1);
    // The folder stays for the next run.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder.path)).isDir());
}

// The certification core is made after the flavour record published the
// product's texts: the identity new sessions record is the product's.
TEST_F(StartUpTest, CertificationCoreSeesTheProductTexts) {
    PrivateName folder("certification");
    auto* library = Make(folder.name);
    ASSERT_NE(GpwCoreLayer::GetInstance(), nullptr);
    EXPECT_EQ(KP2::Toolkit::GetApplicationDescription().GetDefaultText(), "Vandrel Server 13.2 Beta 3");
    EXPECT_EQ(KP2::Toolkit::GetApplicationVersion(), "13.2");
    EXPECT_EQ(Q(GStringFileManager::GetString(1201072)), "Active Session");
    delete library;
    EXPECT_EQ(GpwCoreLayer::GetInstance(), nullptr);
    EXPECT_EQ(KP2::Toolkit::GetStartCount(), 0);
}

// The certification layer starts with the library, nested starts only
// count, and the last stop leaves none of its objects or starts behind.
TEST_F(StartUpTest, CertificationLayerStartsAndStopsWithTheLibraryCounted) {
    PrivateName folder("nesting");
    struct Running {
        bool facade, sharedEditing, coreLayer, actionLists;
        bool operator==(const Running&) const = default;
    };
    auto running = [] {
        return Running{GpwtCertifyWorkflowCoreImp::Exists(), GpwSharedEditing::Exists(),
                       GpwCoreLayer::GetInstance() != nullptr, GmLib::GetStartCount() > 0};
    };
    const Running all{true, true, true, true};
    const Running none{false, false, false, false};
    EXPECT_EQ(running(), none);
    auto* first = Make(folder.name);
    EXPECT_EQ(running(), all);
    GpwtCertifyWorkflowCoreImp* facade = GpwtCertifyWorkflowCoreImp::Instance();
    ASSERT_NE(facade, nullptr);
    EXPECT_GE(facade->GetOwnApplicationId(), 0);
    // The report texts are there with the workflow's own.
    EXPECT_EQ(Q(GStringFileManager::GetString(1210010)), "Edit Log.pdf");
    EXPECT_EQ(Q(GStringFileManager::GetString(310300)), "EditLogKey");

    auto* second = Make(folder.name);
    EXPECT_EQ(GpwtCore::GetStartCount(), 2);
    EXPECT_EQ(GpwCertificationStartCount(), 1);
    EXPECT_EQ(GpwtCertifyWorkflowCoreImp::Instance(), facade);
    delete second;
    EXPECT_EQ(running(), all);
    EXPECT_EQ(GpwtCertifyWorkflowCoreImp::Instance(), facade);
    delete first;
    EXPECT_EQ(running(), none);
    EXPECT_EQ(GpwCertificationStartCount(), 0);
    EXPECT_EQ(GpwSharedEditingCount(), 0);
    EXPECT_EQ(GOLib::GetStartCount(), 0);
}

// What the process writes to its standard error while the object lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() : file("/tmp/i16-stderr-" + std::to_string(::getpid())) {
        std::fflush(stderr);
        saved = ::dup(2);
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    std::string Stop() {
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        std::string text = filetest::ReadFile(file);
        std::remove(file.c_str());
        return text;
    }

private:
    std::string file;
    int saved;
};

// The order a host follows: start-up, factory, variables engine, work, and
// back; every counted start is undone.
TEST_F(StartUpTest, HostSequenceLeavesEveryCountAtZero) {
    PrivateName folder("sequence");
    StandardErrorCapture errors;
    auto* library = Make(folder.name);
    // A library writes nothing to its host's stderr, the XML parser's version
    // check included, whatever it finds.
    EXPECT_EQ(errors.Stop(), "");
    EXPECT_NE(GflFlavorData::GetInstance(), nullptr);
    EXPECT_EQ(GpwtCore::GetStartCount(), 1);

    if (MXCore::BaseInstancesFactory::instance() == nullptr) MXCore::SimpleInstancesFactory::initialize();
    VandrelVariablesInitializer::Initialize();
    EXPECT_EQ(GvLib::GetStartCount(), 2);
    VandrelVariablesInitializer::Finalize();
    delete library;
    EXPECT_EQ(GvLib::GetStartCount(), 0);
    EXPECT_EQ(GvmLib::GetRegistrationCount(), 0);
    EXPECT_EQ(GOLib::GetStartCount(), 0);
    EXPECT_EQ(GpwtCore::GetStartCount(), 0);
    // The variables engine's starts and the start-up's balance out: the base
    // library stopped once, at the end.
    EXPECT_EQ(Count("stop string files"), 1);
    EXPECT_EQ(Steps().back(), "compact");
}

TEST_F(StartUpTest, ReleaseBuildShowsTheVersionTextAlone) {
    auto* library = Make(QString(), 4);
    GString text;
    GflFlavorData::GetInstance()->GetVersionString(text);
    EXPECT_EQ(Q(text), "13.2");
    // An empty name leaves the temporary folder as it was.
    EXPECT_EQ(TempFolder(), "/tmp");
    delete library;
    EXPECT_EQ(Count("stop string files"), 1);
}

TEST_F(StartUpTest, AbsoluteNameLeavesTheTemporaryFolderAndTheStartGoesOn) {
    auto* library = Make("/absolute");
    EXPECT_EQ(TempFolder(), "/tmp");
    EXPECT_NE(GflFlavorData::GetInstance(), nullptr);
    EXPECT_EQ(GOLib::GetStartCount(), 2);
    delete library;
    EXPECT_EQ(GOLib::GetStartCount(), 0);
}

TEST_F(StartUpTest, EachStartAppendsToTheTemporaryFolderOfItsMoment) {
    PrivateName outer("outer");
    ASSERT_TRUE(VandrelStaticDataInitializer::initializeBasicFramework(outer.name));
    EXPECT_EQ(TempFolder(), QString::fromStdString(outer.path));
    auto* library = Make("inner");
    EXPECT_EQ(TempFolder(), QString::fromStdString(outer.path) + "/innerVandrel");
    EXPECT_EQ(filetest::ModeOf(outer.path + "/innerVandrel"), 0700u);
    delete library;
    EXPECT_EQ(Count("stop string files"), 0);
    VandrelStaticDataInitializer::finalizeBasicFramework();
    EXPECT_EQ(Count("stop string files"), 1);
}

// The folder's name can be guessed: what another user (or a link) put there
// first is never taken as the library's private folder.
TEST_F(StartUpTest, ForeignOrOpenFolderIsRefused) {
    struct Case {
        const char* what;
        void (*prepare)(const std::string& path);
    } cases[] = {
        {"open to others",
         [](const std::string& p) {
             ASSERT_EQ(::mkdir(p.c_str(), 0777), 0);
             ::chmod(p.c_str(), 0777);
         }},
        {"group-writable",
         [](const std::string& p) {
             ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
             ::chmod(p.c_str(), 0770);
         }},
        {"a link to a private folder",
         [](const std::string& p) {
             std::string real = p + "-real";
             ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
             ASSERT_EQ(::symlink(real.c_str(), p.c_str()), 0);
         }},
        {"a file", [](const std::string& p) { filetest::WriteFile(p, "x"); }},
        {"another user's",
         [](const std::string& p) {
             ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateName folder("refused");
        c.prepare(folder.path);
        if (std::string(c.what) == "another user's" && ::geteuid() != 0) continue;
        EXPECT_FALSE(VandrelStaticDataInitializer::initializeBasicFramework(folder.name));
        EXPECT_EQ(TempFolder(), "/tmp");
        VandrelStaticDataInitializer::finalizeBasicFramework();

        auto* library = Make(folder.name);
        EXPECT_EQ(TempFolder(), "/tmp");
        EXPECT_NE(GflFlavorData::GetInstance(), nullptr);
        delete library;
        std::error_code ignored;
        std::filesystem::remove_all(folder.path + "-real", ignored);
    }
}

TEST_F(StartUpTest, ExistingPrivateFolderIsUsed) {
    PrivateName folder("reuse");
    ASSERT_EQ(::mkdir(folder.path.c_str(), 0700), 0);
    filetest::WriteFile(folder.path + "/kept", "from before");
    ASSERT_TRUE(VandrelStaticDataInitializer::initializeBasicFramework(folder.name));
    EXPECT_EQ(TempFolder(), QString::fromStdString(folder.path));
    EXPECT_EQ(filetest::ReadFile(folder.path + "/kept"), "from before");
    VandrelStaticDataInitializer::finalizeBasicFramework();
}

class Logger : public Orvanta::ILogInterface {
public:
    Logger() : ILogInterface(false) {}
    void log(Severity severity, const QString& message, const QString& source) override {
        lines.push_back({severity, message, source});
    }
    struct Line {
        int severity;
        QString message;
        QString source;
    };
    std::vector<Line> lines;
};

const QString kXmlParserFinding = QStringLiteral("Library start-up: the XML parser is version ");

// The XML parser older than the version the library is written for.
bool XmlParserIsOld() { return std::atoi(xmlParserVersion) / 100 < 211; }

// The XML parser's version check tells its finding to the installed logger
// once a process, however many starts, and writes nothing to stderr. In a
// process of its own, which no start ran in before.
TEST(StartUpXmlParserCheck, FindingGoesToTheLogOnceNeverToStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* logger = new Logger;
            Orvanta::ILogInterface::setGlobalLogger(logger);
            StandardErrorCapture errors;
            {
                PrivateName folder("xmlcheck");
                auto* first =
                    new VandrelStaticDataInitializer("A", "B", "C", "D", "E", "", "", 1, 0, 1,
                                                     GflFlavorData::kBeta, 1, "F", "1.0", "", folder.name);
                auto* second =
                    new VandrelStaticDataInitializer("A", "B", "C", "D", "E", "", "", 1, 0, 1,
                                                     GflFlavorData::kBeta, 1, "F", "1.0", "", folder.name);
                delete second;
                delete first;
            }
            const std::string written = errors.Stop();
            int findings = 0;
            for (const Logger::Line& line : logger->lines) {
                if (!line.message.startsWith(kXmlParserFinding)) continue;
                ++findings;
                const QString expected = kXmlParserFinding + QStringLiteral("%1.%2.%3, older than 2.11.2")
                                                                 .arg(std::atoi(xmlParserVersion) / 10000)
                                                                 .arg(std::atoi(xmlParserVersion) / 100 % 100)
                                                                 .arg(std::atoi(xmlParserVersion) % 100);
                if (line.severity != Orvanta::ILogInterface::Warning || line.message != expected ||
                    line.source != "VandrelStaticDataInitializer")
                    findings = 100;
            }
            Orvanta::ILogInterface::resetGlobalLogger();
            if (written.empty() && findings == (XmlParserIsOld() ? 1 : 0)) std::exit(0);
            std::fprintf(stderr, "stderr: '%s', findings: %d\n", written.c_str(), findings);
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
}

// Checks on several threads at once tell the finding once: a first one
// with no logger yet leaves it to the others. In a process of its own.
TEST(StartUpXmlParserCheck, ConcurrentChecksTellTheFindingOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CheckXmlParserVersion();
            auto* logger = new Logger;
            Orvanta::ILogInterface::setGlobalLogger(logger);
            constexpr int kThreads = 8;
            std::latch start(kThreads);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&] {
                    start.arrive_and_wait();
                    CheckXmlParserVersion();
                });
            for (std::thread& thread : threads) thread.join();
            int findings = 0;
            for (const Logger::Line& line : logger->lines)
                findings += line.message.startsWith(kXmlParserFinding);
            Orvanta::ILogInterface::resetGlobalLogger();
            if (findings == (XmlParserIsOld() ? 1 : 0)) std::exit(0);
            std::fprintf(stderr, "findings: %d\n", findings);
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
}

// A start step that fails is reported through the installed logger, and the
// stop undoes only the steps that started.
TEST_F(StartUpTest, FailingStartStepIsReportedAndOnlyStartedStepsStop) {
    PrivateName folder("failing");
    auto* logger = new Logger;
    Orvanta::ILogInterface::setGlobalLogger(logger);
    GBaseLib::SetStepTrace([](const char* step) {
        RecordStep(step);
        if (std::string(step) == "start string files") throw GSimpleException(40204);
    });
    auto* library = Make(folder.name);
    std::vector<QString> reported;
    for (const Logger::Line& line : logger->lines) {
        if (line.message.startsWith(kXmlParserFinding)) continue;
        EXPECT_EQ(line.severity, Orvanta::ILogInterface::Error);
        EXPECT_EQ(line.source, "VandrelStaticDataInitializer");
        reported.push_back(line.message.section(':', 0, 1));
    }
    EXPECT_EQ(reported, (std::vector<QString>{"Library start-up: the base library did not start",
                                              "Library start-up: the PDF engine did not start"}));
    EXPECT_EQ(GOLib::GetStartCount(), 0);
    EXPECT_EQ(GpwtCore::GetStartCount(), 1);
    delete library;
    EXPECT_EQ(GpwtCore::GetStartCount(), 0);
    // The base library never ran, so nothing of it was stopped.
    EXPECT_EQ(Count("stop string files"), 0);
    Orvanta::ILogInterface::resetGlobalLogger();

    // Before any logger exists the report goes to Qt's message handler.
    GBaseLib::SetStepTrace(RecordStep);
    MXCore::BaseInstancesFactory* factory = MXCore::BaseInstancesFactory::mInstance.exchange(nullptr);
    static std::vector<QString> handled;
    handled.clear();
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { handled.push_back(text); });
    library = Make("/absolute");
    qInstallMessageHandler(previous);
    MXCore::BaseInstancesFactory::mInstance = factory;
    delete library;
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_TRUE(handled[0].startsWith("Library start-up: the private temporary folder '/absoluteVandrel'"))
        << handled[0].toStdString();
}

TEST(BasicQt, InstallsOnceAndWarnsAfterwards) {
    filetest::TempFolder tmp("/tmp", "basicqt");
    const std::string table = tmp.Native("types.xml");
    filetest::WriteFile(
        table,
        "<Records><Record Type=\"PDF \" Creator=\"????\" PCExtension=\"pdf\" Program=\"\"/></Records>");
    auto* first = new Logger;
    Logger second;
    VandrelStaticDataInitializer::initializeBasicQt(QString::fromStdString(table), first);
    EXPECT_EQ(Orvanta::ILogInterface::globalLogger(), first);
    ASSERT_NE(Orvanta::PcExchange::instance, nullptr);
    QString extension;
    EXPECT_TRUE(Orvanta::PcExchange::instance->getPCExtension("PDF ", "CARO", extension));
    EXPECT_EQ(extension, "pdf");
    EXPECT_TRUE(first->lines.empty());

    Orvanta::PcExchange* table1 = Orvanta::PcExchange::instance;
    VandrelStaticDataInitializer::initializeBasicQt(QString::fromStdString(table), &second);
    EXPECT_EQ(Orvanta::ILogInterface::globalLogger(), first);
    EXPECT_EQ(Orvanta::PcExchange::instance, table1);
    ASSERT_EQ(second.lines.size(), 2u);
    EXPECT_EQ(second.lines[0].severity, Orvanta::ILogInterface::Warning);
    EXPECT_EQ(second.lines[0].message, "BasicQt global logger is already initialized");
    EXPECT_EQ(second.lines[0].source, "");
    EXPECT_EQ(second.lines[1].message, "Mac file type correspondence table is already initialized");

    VandrelStaticDataInitializer::finalizeBasicQt();
    EXPECT_EQ(Orvanta::ILogInterface::globalLogger(), nullptr);
    EXPECT_EQ(Orvanta::PcExchange::instance, nullptr);

    // An empty path loads nothing, even with no table installed.
    auto* third = new Logger;
    VandrelStaticDataInitializer::initializeBasicQt(QString(), third);
    EXPECT_EQ(Orvanta::PcExchange::instance, nullptr);
    ASSERT_EQ(third->lines.size(), 1u);
    EXPECT_EQ(third->lines[0].message, "Mac file type correspondence table is already initialized");
    VandrelStaticDataInitializer::finalizeBasicQt();

    auto* fourth = new Logger;
    VandrelStaticDataInitializer::initializeBasicQt(QString::fromStdString(tmp.Native("missing.xml")),
                                                    fourth);
    ASSERT_EQ(fourth->lines.size(), 1u);
    EXPECT_EQ(fourth->lines[0].severity, Orvanta::ILogInterface::Error);
    EXPECT_EQ(fourth->lines[0].message,
              "Cannot initialize Mac file type correspondence table: invalid file path '%1'");
    EXPECT_EQ(fourth->lines[0].source, QString::fromStdString(tmp.Native("missing.xml")));
    VandrelStaticDataInitializer::finalizeBasicQt();
}

}  // namespace
