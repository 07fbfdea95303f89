#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../services/TestHostServices.h"
#include "core/runtime/jobfiles/StaticFileManager.h"

using MXCore::StaticFileManager;

namespace {

TEST(StaticFileManagerTest, PrefixNeedsSevenCharactersAndOneMore) {
    const struct {
        const char* name;
        const char* code;  // null: no prefix
    } cases[] = {
        {"_AB12C_x", "AB12C"},
        {"_AB12C_", nullptr},
        {"_ab12c_x", nullptr},
        {"-AB12C_x", nullptr},
        {"_AB12C-x", nullptr},
        {"_AB1C_xy", nullptr},
        {"_ZZZZZ_a.pdf", "ZZZZZ"},
        {"", nullptr},
        {"_AB\xc3\x84"
         "2C_x",
         nullptr},
        {"_00000__", "00000"},
        {"_AB12\n_x", nullptr},
    };
    for (const auto& c : cases) {
        const QString got = StaticFileManager::getPrefix(QString::fromUtf8(c.name));
        if (c.code)
            EXPECT_EQ(got, QString(c.code)) << c.name;
        else
            EXPECT_TRUE(got.isNull()) << c.name;
    }
}

TEST(StaticFileManagerTest, GeneratedNamesCarryAndLoseTheirPrefix) {
    testhost::TakeHostMessages();
    EXPECT_EQ(StaticFileManager::generateFileName("job.pdf", "AB12C", false, false),
              QStringLiteral("_AB12C_job.pdf"));
    EXPECT_EQ(StaticFileManager::generateFileName("_AB12C_job.pdf", "XY999", true, false),
              QStringLiteral("_XY999_job.pdf"));
    EXPECT_EQ(StaticFileManager::generateFileName("_AB12C_job.pdf", "XY999", false, false),
              QStringLiteral("_XY999__AB12C_job.pdf"));
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
    // Nothing to strip: reported unless quiet, and the name is kept whole.
    EXPECT_EQ(StaticFileManager::generateFileName("job.pdf", "XY999", true, true),
              QStringLiteral("_XY999_job.pdf"));
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
    EXPECT_EQ(StaticFileManager::generateFileName("job.pdf", "bad", true, false),
              QStringLiteral("_bad_job.pdf"));
    auto reports = testhost::TakeHostMessages();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].operation, QStringLiteral("Can't strip prefix: job.pdf"));
    EXPECT_EQ(reports[0].arguments, QList<QString>{"generateFileName"});
    EXPECT_EQ(reports[0].severity, MXCore::Severity::Assert);

    EXPECT_EQ(StaticFileManager::fileNameWithoutPrefix("_AB12C_job.pdf"), QStringLiteral("job.pdf"));
    EXPECT_EQ(StaticFileManager::fileNameWithoutPrefix("_AB12C_"), QStringLiteral("_AB12C_"));
    EXPECT_EQ(StaticFileManager::filePathWithoutPrefix("/in/_AB12C_job.pdf", false),
              QStringLiteral("/in/job.pdf"));
    EXPECT_EQ(StaticFileManager::filePathWithoutPrefix("/in/job.pdf", false), QStringLiteral("/in/job.pdf"));
    reports = testhost::TakeHostMessages();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].operation, QStringLiteral("Can't strip prefix: /in/job.pdf"));
    EXPECT_EQ(reports[0].arguments, QList<QString>{"filePathWithoutPrefix"});
    EXPECT_EQ(StaticFileManager::filePathWithoutPrefix("rel/_AB12C_a", true),
              QDir::current().absoluteFilePath("rel/a"));
}

TEST(StaticFileManagerTest, UnallowedSymbolsBecomeUnderscores) {
    EXPECT_EQ(StaticFileManager::fixupUnallowedSymbols("a/b:c.d|e", false, false),
              QStringLiteral("a_b_c_d_e"));
    EXPECT_EQ(StaticFileManager::fixupUnallowedSymbols("a/b:c.d|e", true, true), QStringLiteral("a_b_c.d|e"));
    EXPECT_EQ(StaticFileManager::fixupUnallowedSymbols("\\*?\"<>ok", true, true), QStringLiteral("______ok"));
}

TEST(StaticFileManagerTest, PathTidying) {
    EXPECT_EQ(StaticFileManager::absoluteFilePath("C:\\jobs\\in\\"), QStringLiteral("C:/jobs/in"));
    EXPECT_EQ(StaticFileManager::absoluteFilePath("rel\\a//"), QStringLiteral("rel/a"));
    EXPECT_EQ(StaticFileManager::absoluteFilePath("//server/share/"), QStringLiteral("//server/share"));
    EXPECT_EQ(StaticFileManager::cleanPath("rel\\a/"), QDir::current().absoluteFilePath("rel/a"));
    EXPECT_EQ(StaticFileManager::makePath("/a\\b/", "c.pdf"), QStringLiteral("/a/b/c.pdf"));
    EXPECT_EQ(StaticFileManager::checkPath("/a/./b/../c"), QStringLiteral("/a/c"));
    EXPECT_EQ(StaticFileManager::fileName("/a/b/c.pdf"), QStringLiteral("c.pdf"));
    EXPECT_EQ(StaticFileManager::fileName("c.pdf"), QStringLiteral("c.pdf"));
    EXPECT_EQ(StaticFileManager::absolutePath("/a/b/c.pdf"), QStringLiteral("/a/b"));
    EXPECT_EQ(StaticFileManager::absolutePath("c.pdf"), QStringLiteral("c.pdf"));
    EXPECT_EQ(StaticFileManager::getPathElement("//a/b", 0), QStringLiteral("a"));
    EXPECT_EQ(StaticFileManager::getPathElement("/ab/cd", 2), QStringLiteral("b"));
    EXPECT_TRUE(StaticFileManager::getPathElement("///", 0).isNull());
    EXPECT_EQ(StaticFileManager::getFileDirOrDriveName("/a/b.pdf"), QStringLiteral("b.pdf"));
    EXPECT_EQ(StaticFileManager::getFileDirOrDriveName("/a/b/"), QStringLiteral("b"));
    EXPECT_TRUE(StaticFileManager::getFileDirOrDriveName("/").isEmpty());
}

TEST(StaticFileManagerTest, RootsAndContainment) {
    for (const char* root : {"/", "C:/", "c:\\", "x:y"}) EXPECT_TRUE(StaticFileManager::isRoot(root)) << root;
    for (const char* other : {"", "C:", "1:/", "//", "/a", "C:/a"})
        EXPECT_FALSE(StaticFileManager::isRoot(other)) << other;
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {{"/a/b", "/a/b", true},     {"/a/b/c", "/a/b", true},   {"/a/bc", "/a/b", false},
                 {"/a/b/c", "/a/b/", false}, {"/a/b//c", "/a/b/", true}, {"/A/b/c", "/a/b", false},
                 {"/a", "/a/b", false}};
    for (const auto& c : cases)
        EXPECT_EQ(StaticFileManager::isFirstInSecond(c.path, c.folder), c.inside)
            << c.path << " in " << c.folder;
}

class StaticFileManagerFiles : public testing::Test {
protected:
    QString make(const QString& relative, const QByteArray& bytes = "x") {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(StaticFileManagerFiles, CleanupRemovesContentAndReadOnlyFiles) {
    const QString root = dir.filePath("job");
    const QString locked = make("job/sub/read-only.pdf");
    make("job/.hidden");
    ::chmod(locked.toUtf8().constData(), 0444);
    ::chmod(QFileInfo(locked).absolutePath().toUtf8().constData(), 0555);
    EXPECT_TRUE(StaticFileManager::cleanupDir(root, false));
    EXPECT_TRUE(QFileInfo::exists(root));
    EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(StaticFileManager::cleanupDir(root, true));
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST_F(StaticFileManagerFiles, CleanupNeverFollowsLinks) {
    const QString kept = make("kept/inside.pdf");
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(QFileInfo(kept).absolutePath(), link));
    EXPECT_FALSE(StaticFileManager::cleanupDir(link, true));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // A link inside a folder is removed, not walked.
    const QString outer = dir.filePath("outer");
    QDir().mkpath(outer);
    ASSERT_TRUE(QFile::link(QFileInfo(kept).absolutePath(), outer + "/to-kept"));
    EXPECT_TRUE(StaticFileManager::cleanupDir(outer, true));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(outer));
    EXPECT_FALSE(StaticFileManager::cleanupDir("", false));
    EXPECT_FALSE(StaticFileManager::cleanupDir(kept, false));
    EXPECT_FALSE(StaticFileManager::cleanupDir(dir.filePath("missing"), false));
}

}  // namespace
