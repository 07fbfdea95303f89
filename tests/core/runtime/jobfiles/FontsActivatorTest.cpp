#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <string>

#include "../services/TestHostServices.h"
#include "base/filehandler/FileHandlerTesting.h"
#include "core/runtime/jobfiles/FontsActivator.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "support/FileHandlerTestSupport.h"

namespace {

using namespace fhtest;

class FontsActivatorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        MakeFolder(folder.Native("fonts"));
        MakeFolder(job);
        MakeFolder(job + "/sub");
        WriteFile(job + "/a.ttf", "a top");
        WriteFile(job + "/sub/b.OTF", "b");
        WriteFile(job + "/sub/a.ttf", "a inner");
        WriteFile(job + "/doc.txt", "not a font");
        MakeFolder(other);
        WriteFile(other + "/c.pfb", "c");
    }
    void TearDown() override { Orvanta::FileHandlerTesting::SetFaultHook(nullptr); }

    QString fonts() const { return Q(folder.Native("fonts")); }
    std::string target() const { return folder.Native("fonts/Orvanta"); }

    fhtest::FastRetries fast;
    testhost::RecordingLogger logger;
    TempFolder folder{"/tmp", "fonts"};
    std::string job = folder.Native("job");
    std::string other = folder.Native("other");
};

TEST_F(FontsActivatorTest, CopiesEveryFontOfTheJobIntoOneFolder) {
    MXCore::FontsActivator activator(false);
    activator.activateFonts(Q(job), fonts(), false, &logger);
    EXPECT_EQ(activator.activeFolder(), QFileInfo(Q(target())).absoluteFilePath());
    EXPECT_EQ(Names(target()), (QStringList{"a.ttf", "b.OTF"}));
    EXPECT_EQ(ReadFile(target() + "/b.OTF"), "b");
    // Of two fonts of one name, the one listed later stays.
    QString last;
    for (const QString& font : MXCore::BaseFileHandler::GetInstance()->getFontFiles(Q(job)))
        if (font.endsWith("/a.ttf")) last = font;
    EXPECT_EQ(ReadFile(target() + "/a.ttf"), ReadFile(last.toStdString()));
    EXPECT_TRUE(logger.take().empty());
}

TEST_F(FontsActivatorTest, AnotherJobReplacesTheFolder) {
    MXCore::FontsActivator activator(true);
    activator.activateFonts(Q(job), fonts(), false, &logger);
    activator.activateFonts(Q(other), fonts(), false, &logger);
    EXPECT_EQ(Names(target()), (QStringList{"c.pfb"}));

    // A job without fonts leaves none active, and the old folder gone.
    activator.activateFonts(Q(job + "/doc.txt"), fonts(), false, &logger);
    EXPECT_TRUE(activator.activeFolder().isEmpty());
    EXPECT_FALSE(Exists(target()));
}

TEST_F(FontsActivatorTest, DeactivatingAndDestroying) {
    {
        MXCore::FontsActivator activator(true);
        activator.activateFonts(Q(job), fonts(), false, nullptr);
        activator.deactivateFonts(false);
        EXPECT_TRUE(activator.activeFolder().isEmpty());
    }
    // Forgotten, so the destructor left it.
    EXPECT_EQ(Names(target()), (QStringList{"a.ttf", "b.OTF"}));
    {
        MXCore::FontsActivator activator(true);
        activator.activateFonts(Q(other), fonts(), false, nullptr);
        ASSERT_TRUE(Exists(target() + "/c.pfb"));
    }
    EXPECT_FALSE(Exists(target()));
    {
        MXCore::FontsActivator activator(true);
        activator.activateFonts(Q(other), fonts(), false, nullptr);
        activator.deactivateFonts(true);
        EXPECT_FALSE(Exists(target()));
    }
}

TEST_F(FontsActivatorTest, ReportsAFolderThatCannotBeMade) {
    WriteFile(target(), "a file in the way");
    MXCore::FontsActivator activator(true);
    activator.activateFonts(Q(job), fonts(), false, &logger);
    EXPECT_TRUE(activator.activeFolder().isEmpty());
    const auto got = logger.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].severity, MXCore::Severity::Error);
    EXPECT_EQ(got[0].operation, "Failed to create folder '%1'");
    EXPECT_EQ(got[0].arguments, QList<QString>{QFileInfo(Q(target())).absoluteFilePath()});
    EXPECT_EQ(ReadFile(target()), "a file in the way");
}

TEST_F(FontsActivatorTest, FontsThatCannotBeCopiedAreReportedAndLeftOut) {
    WriteFile(job + "/broken.ttf", "broken");
    Orvanta::FileHandlerTesting::SetFaultHook([](const char* point, const QString& path) {
        return std::string(point) == "copy-data" && path.contains("broken") ? ENOSPC : 0;
    });
    // A stale entry that cannot be deleted keeps its font out silently.
    MakeFolder(target());
    MakeFolder(target() + "/b.OTF");
    MXCore::FontsActivator activator(true);
    activator.activateFonts(Q(job), fonts(), false, &logger);
    EXPECT_EQ(activator.activeFolder(), QFileInfo(Q(target())).absoluteFilePath());
    EXPECT_EQ(Names(target()), (QStringList{"a.ttf", "b.OTF"}));
    EXPECT_TRUE(QFileInfo(Q(target() + "/b.OTF")).isDir());
    const auto got = logger.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].operation, "Can't copy file '%1' to file '%4' in folder '%3'");
    EXPECT_EQ(got[0].arguments, QList<QString>{"broken.ttf"});
    EXPECT_EQ(got[0].outfile, "broken.ttf");
    EXPECT_EQ(got[0].outfolder, QFileInfo(Q(target())).absoluteFilePath());
}

}  // namespace
