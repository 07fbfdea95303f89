#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "core/services/BasicDataGatherer.h"

namespace {

class BasicDataGathererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, dir.filePath("system"));
        savedSupport = GFileSystem::GetSpecialFolder(GFileSystem::kApplicationSupportFolder);
        GFileSystem::SetSpecialFolder(GFileSystem::kApplicationSupportFolder,
                                      GPathName(dir.filePath("support").toUtf8().constData()));
        MakeFolder("package");
        gatherer.initGathering(dir.filePath("package"), &informer);
    }
    void TearDown() override {
        GFileSystem::SetSpecialFolder(GFileSystem::kApplicationSupportFolder, savedSupport);
        BasicDataGatherer::SetInstallationFolder(QString());
    }
    void MakeFolder(const QString& path) { ASSERT_TRUE(QDir().mkpath(dir.filePath(path))); }
    void Write(const QString& path, const QByteArray& bytes) {
        QFile file(dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const QString& path) {
        QFile file(dir.filePath(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const QString& path) { return QFileInfo::exists(dir.filePath(path)); }
    void SetDataRoot(const QString& settingsFolder) {
        QSettings settings("Org", "Server");
        settings.setValue("SettingsFolder", settingsFolder);
    }

    QTemporaryDir dir;
    GPathName savedSupport;
    BasicStatusInformer informer;
    BasicDataGatherer gatherer{"Org", "Designer", "Server", "Executor"};
};

TEST_F(BasicDataGathererTest, InformerResetsBothTexts) {
    informer.setStatusText("s");
    informer.setErrorText("e");
    informer.reset();
    EXPECT_TRUE(informer.getStatusText().isEmpty());
    EXPECT_TRUE(informer.getErrorText().isEmpty());
}

TEST_F(BasicDataGathererTest, CopiesFoldersOfTheDataRoot) {
    EXPECT_FALSE(gatherer.isDataRootAvailable());
    SetDataRoot(dir.filePath("R/missing"));
    EXPECT_TRUE(gatherer.isDataRootAvailable());
    EXPECT_FALSE(gatherer.gatherLogs());
    EXPECT_TRUE(informer.getErrorText().startsWith("application data path '"))
        << informer.getErrorText().toStdString();

    MakeFolder("R/settings");
    MakeFolder("R/logs/old");
    Write("R/logs/old/server.log", "logged");
    MakeFolder("R/flows");
    SetDataRoot(dir.filePath("R/settings"));
    EXPECT_EQ(gatherer.getDataRootFolder(), QDir(dir.filePath("R")).absolutePath());
    ASSERT_TRUE(gatherer.gatherLogs()) << informer.getErrorText().toStdString();
    EXPECT_EQ(Read("package/ApplicationData/logs/old/server.log"), "logged");
    EXPECT_EQ(informer.getStatusText(), "copying 'logs'");
    ASSERT_TRUE(gatherer.gatherPreferences());
    EXPECT_TRUE(Exists("package/ApplicationData/settings"));

    // No PropertySets: the flows are not tried.
    EXPECT_FALSE(gatherer.gatherFlows());
    EXPECT_EQ(
        informer.getErrorText(),
        "logs folder '" + QDir(dir.filePath("R")).absoluteFilePath("PropertySets") + "' is not accessible");
    EXPECT_FALSE(Exists("package/ApplicationData/flows"));
    MakeFolder("R/PropertySets");
    EXPECT_TRUE(gatherer.gatherFlows());
    EXPECT_TRUE(Exists("package/ApplicationData/flows"));
    EXPECT_FALSE(gatherer.gatherJobtickets());
}

TEST_F(BasicDataGathererTest, NamesTheDestinationFolders) {
    EXPECT_TRUE(gatherer.getFolderFor(static_cast<BasicDataGatherer::FolderFor>(8)).isEmpty());
    EXPECT_EQ(gatherer.getFolderFor(BasicDataGatherer::ForExportedFlows),
              QDir(dir.filePath("package/ExportedFlows")).absolutePath());
    EXPECT_EQ(gatherer.getFolderFor(BasicDataGatherer::ForDatasets),
              QDir(dir.filePath("package/ApplicationData")).absolutePath());
    gatherer.finalizeGathering();
    EXPECT_TRUE(gatherer.getFolderFor(BasicDataGatherer::ForReport).isEmpty());
    EXPECT_FALSE(gatherer.gatherSettings());
}

TEST_F(BasicDataGathererTest, CopiesTheCompanionLogsThatExist) {
    MakeFolder("support/ScriptExecutor/logs");
    Write("support/ScriptExecutor/logs/run.log", "ran");
    ASSERT_TRUE(gatherer.gatherInternalLogs()) << informer.getErrorText().toStdString();
    EXPECT_EQ(Read("package/InternalLogs/ScriptExecutor/logs/run.log"), "ran");
    EXPECT_FALSE(Exists("package/InternalLogs/MarloxSite"));
    EXPECT_FALSE(gatherer.gatherInternalLogs());
    EXPECT_EQ(informer.getErrorText(), "failed to create 'InternalLogs' folder");
}

TEST_F(BasicDataGathererTest, DumpsSettingsWithSecretsRedacted) {
    {
        QSettings server("Org", "Server");
        server.setValue("SettingsFolder", "/data/settings");
        server.setValue("Mail/SmtpPassword", "hunter2");
        server.setValue("ApiKey", "#AbCd");
        QSettings designer("Org", "Designer");
        designer.setValue("AccessToken", "t0k3n");
        designer.setValue("Window/Width", 640);
    }
    ASSERT_TRUE(gatherer.gatherSettings()) << informer.getErrorText().toStdString();
    const QString dump = QString::fromUtf8(Read("package/Settings/ApplicationSettings.txt"));
    const QString serverFile = QSettings("Org", "Server").fileName();
    EXPECT_TRUE(dump.startsWith("[" + serverFile + "]\n")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("\"SettingsFolder\"=\"/data/settings\"\n"));
    EXPECT_TRUE(dump.contains("\"Mail/SmtpPassword\"=\"<redacted>\"\n"));
    EXPECT_TRUE(dump.contains("\"ApiKey\"=\"#AbCd\"\n"));
    EXPECT_TRUE(dump.contains("\"AccessToken\"=\"<redacted>\"\n"));
    EXPECT_TRUE(dump.contains("\"Window/Width\"=\"640\"\n"));
    EXPECT_FALSE(dump.contains("hunter2"));
    EXPECT_FALSE(dump.contains("t0k3n"));
    EXPECT_TRUE(Exists("package/Settings/UserSettings/Server.conf"));
    EXPECT_TRUE(Exists("package/Settings/UserSettings/Designer.conf"));

    EXPECT_FALSE(gatherer.gatherSettings());
    EXPECT_EQ(informer.getErrorText(),
              "destination file '" +
                  QDir(dir.filePath("package/Settings")).absoluteFilePath("ApplicationSettings.txt") +
                  "' already exists");
}

TEST_F(BasicDataGathererTest, ReportsWithoutTheLayout) {
    ASSERT_TRUE(gatherer.generateReport(false));
    const QStringList lines = QString::fromUtf8(Read("package/Report/Report.txt")).split(u'\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "[Package Details]");
    EXPECT_TRUE(QRegularExpression(R"(^Timestamp: \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}$)")
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "[Installation Layout]");
    EXPECT_EQ(lines[4], "<layout info option was unchecked>");
    EXPECT_EQ(lines[5], "");
    EXPECT_FALSE(gatherer.generateReport(false));
    EXPECT_TRUE(informer.getErrorText().endsWith("Report.txt' already exists"));
}

TEST_F(BasicDataGathererTest, ReportsTheLayoutWithForksAndEndsLinkLoops) {
    MakeFolder("install/bin");
    Write("install/bin/tool", "0123456789");
    const QByteArray fork(286, 'f');
    ASSERT_EQ(::setxattr(dir.filePath("install/bin/tool").toUtf8().constData(), "user.com.apple.ResourceFork",
                         fork.constData(), fork.size(), 0),
              0);
    Write("install/readme", "abc");
    ASSERT_EQ(::symlink("..", dir.filePath("install/bin/loop").toUtf8().constData()), 0);
    BasicDataGatherer::SetInstallationFolder(dir.filePath("install"));

    ASSERT_TRUE(gatherer.generateReport(true));
    const QStringList lines = QString::fromUtf8(Read("package/Report/Report.txt")).split(u'\n');
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[4], "Installation Folder: " + QDir(dir.filePath("install")).absolutePath());
    EXPECT_EQ(lines[5], QString(59, u' ') +
                            "*<size,created,last modified,last read,executable,hidden,readable,"
                            "symlink,writable,owner,group,permissions>");
    const auto lineOf = [&](const QString& start) {
        for (const QString& line : lines)
            if (line.startsWith(start)) return line;
        return QString();
    };
    const QString bin = lineOf("bin ");
    EXPECT_TRUE(bin.startsWith("bin" + QString(57, u' ') + "<dir,")) << bin.toStdString();
    const QString tool = lineOf("    tool ");
    EXPECT_TRUE(tool.startsWith("    tool" + QString(56, u' ') + "<296,")) << tool.toStdString();
    EXPECT_TRUE(QRegularExpression(R"(,0,0,1,0,1,[^,]*,[^,]*,[01]+>$)").match(tool).hasMatch())
        << tool.toStdString();
    EXPECT_TRUE(lineOf("    loop ").contains("<dir,"));
    EXPECT_TRUE(lineOf("readme ").contains("<3,"));
    // An empty line, the total, an empty line.
    EXPECT_EQ(lines[lines.size() - 4], "");
    EXPECT_EQ(lines[lines.size() - 3], "Total Installation Size: 299");
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "");
}

}  // namespace
