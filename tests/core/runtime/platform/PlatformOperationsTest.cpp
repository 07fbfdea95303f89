#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/runtime/platform/PlatformOperations.h"
#include "core/runtime/platform/PlatformUtilities.h"
#include "support/EnvScope.h"

namespace {

struct WrapCase {
    const char* name;
    QString text;
    QString wrapped;
};

TEST(PlatformOperationsTest, WrapsText) {
    const QString letters100(100, QChar('a'));
    QString spaced = letters100;
    spaced[90] = QChar(' ');
    QString broken = spaced;
    broken[90] = QChar('\n');
    QString punctuated = letters100;
    punctuated[84] = QChar(',');
    const QString slashed = QString(85, QChar('b')) + "/" + QString(10, QChar('c'));
    // The count restarts at each line end: 60 + 60 characters stay whole.
    const QString twoLines = QString(60, QChar('d')) + "\r\n" + QString(60, QChar('e')) + " f";
    const WrapCase cases[] = {
        {"long word", letters100, letters100},
        {"blank after 80", spaced, broken},
        {"punctuation after 80", punctuated, punctuated.left(85) + "\n" + punctuated.mid(85)},
        {"slash after 80", slashed, slashed.left(86) + "\n" + slashed.mid(86)},
        {"blank at 80 stays", QString(79, QChar('g')) + " " + QString(10, QChar('h')),
         QString(79, QChar('g')) + " " + QString(10, QChar('h'))},
        {"line ends", "  one\r\ntwo\rthree\n  ", "one\ntwo\nthree"},
        {"count restarts", twoLines, QString(60, QChar('d')) + "\n" + QString(60, QChar('e')) + " f"},
        {"empty", "", ""},
    };
    for (const WrapCase& c : cases) EXPECT_EQ(WrapText(c.text), c.wrapped) << c.name;
}

TEST(PlatformOperationsTest, WrapsLongTextIntoLines) {
    QStringList words;
    for (int i = 0; i < 60; ++i) words << "word" + QString::number(i);
    const QStringList lines = WrapText(words.join(' ')).split('\n');
    ASSERT_GT(lines.size(), 1);
    for (const QString& line : lines.mid(0, lines.size() - 1)) {
        EXPECT_GE(line.size(), 80);
        EXPECT_LE(line.size(), 90);
    }
    EXPECT_EQ(lines.join(' '), words.join(' '));
}

TEST(PlatformOperationsTest, ScriptPackageTypeNames) {
    EXPECT_EQ(MXCore::kScriptPackageTypeScript, "Script");
    EXPECT_EQ(MXCore::kScriptPackageTypeConfigurator, "Configurator");
    EXPECT_EQ(MXCore::kScriptPackageTypeApp, "App");
    EXPECT_EQ(MXCore::kScriptPackageTypeTool, "Tool");
    EXPECT_EQ(MXCore::kScriptPackageTypeUnsignedApp, "UnsignedApp");
}

TEST(PlatformOperationsTest, ArmIsTheMachinesProcessor) {
    struct utsname name;
    ASSERT_EQ(::uname(&name), 0);
    const std::string machine = name.machine;
    EXPECT_EQ(MXCore::SystemInfo::IsArmMac(), machine == "aarch64" || machine == "arm64");
    EXPECT_EQ(MXCore::SystemInfo::IsArmMac(), MXCore::SystemInfo::IsArmMac());
}

// An application is found by its name, by its name with ".app", or by a
// desktop entry named after a bundle id.
TEST(PlatformOperationsTest, FindsApplications) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString bin = folder.filePath("bin");
    const QString data = folder.filePath("data");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(data + "/applications"));
    auto makeProgram = [&](const QString& name) {
        QFile file(bin + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    makeProgram("plain");
    makeProgram("Suffixed.app");
    makeProgram("by-bundle");
    {
        QFile entry(data + "/applications/com.example.tool.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Tool\nExec=by-bundle %f\n");
    }
    testsupport::EnvScope path("PATH", bin.toStdString().c_str());
    testsupport::EnvScope dataDirs("XDG_DATA_DIRS", data.toStdString().c_str());
    testsupport::EnvScope home("XDG_DATA_HOME", (data + "/none").toStdString().c_str());
    EXPECT_EQ(MXCore::AppleScriptHelper::getApplicationPath("plain"), bin + "/plain");
    EXPECT_EQ(MXCore::AppleScriptHelper::getApplicationPath("Suffixed"), bin + "/Suffixed.app");
    EXPECT_EQ(MXCore::AppleScriptHelper::getApplicationPath("com.example.tool"), bin + "/by-bundle");
    EXPECT_EQ(MXCore::AppleScriptHelper::getApplicationPath("not-installed"), QString());
    EXPECT_EQ(MXCore::AppleScriptHelper::getApplicationPath("not-installed.app"), QString());
}

TEST(PlatformOperationsTest, ShowInFinderWithoutDesktopDoesNothing) {
    testsupport::EnvScope display("DISPLAY", nullptr);
    testsupport::EnvScope wayland("WAYLAND_DISPLAY", nullptr);
    PlatformOperationsHelper::ShowInFinder("/no/such/item");
    PlatformOperationsHelper::ShowInFinder(QString());
}

TEST(PlatformOperationsTest, CurrentProcessId) { EXPECT_EQ(GetCurrentProcessId(), qint64(::getpid())); }

}  // namespace
