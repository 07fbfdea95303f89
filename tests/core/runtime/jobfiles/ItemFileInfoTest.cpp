#include <gtest/gtest.h>

#include <QFileInfo>

#include "core/runtime/jobfiles/ItemFileInfo.h"
#include "support/FileHandlerTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace fhtest;

namespace {

TEST(ItemFileInfo, DefaultAndGivenValues) {
    ItemFileInfo none;
    EXPECT_EQ(none.fileSystemEntryType(), ItemFileInfo::None);
    EXPECT_TRUE(none.fileName().isEmpty());
    EXPECT_FALSE(none.lastModified().isValid());
    EXPECT_EQ(none.size(), 0);
    QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));
    ItemFileInfo given(ItemFileInfo::File, "a.pdf", "/x/a.pdf", when, 42);
    EXPECT_TRUE(given.isFile());
    EXPECT_FALSE(given.isDir());
    EXPECT_EQ(given.absoluteFilePath(), "/x/a.pdf");
    EXPECT_EQ(given.lastModified(), when);
    given.setFileName("b.pdf");
    given.setSize(7);
    EXPECT_EQ(given.fileName(), "b.pdf");
    EXPECT_EQ(given.size(), 7);
    EXPECT_EQ(given.absoluteFilePath(), "/x/a.pdf");
}

TEST(ItemFileInfo, EqualityComparesNamesWithCase) {
    QDateTime when = QDateTime::currentDateTime();
    ItemFileInfo a(ItemFileInfo::File, "job.pdf", "/in/job.pdf", when, 1);
    ItemFileInfo b(ItemFileInfo::Folder, "job.pdf", "/out/job.pdf", QDateTime(), 99);
    ItemFileInfo c(ItemFileInfo::File, "Job.pdf", "/in/Job.pdf", when, 1);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

TEST(ItemFileInfo, FilledFromTheDisk) {
    TempFolder tmp("/tmp", "itemfile");
    const std::string file = tmp.Native("page.pdf");
    WriteFile(file, "12345");
    MakeFolder(tmp.Native("folder"));
    filetest::MakeLink(file, tmp.Native("link"));
    filetest::MakeLink(tmp.Native("nowhere"), tmp.Native("broken"));

    ItemFileInfo entry{QFileInfo(Q(file))};
    EXPECT_TRUE(entry.isFile());
    EXPECT_EQ(entry.size(), 5);
    EXPECT_EQ(entry.fileName(), "page.pdf");
    EXPECT_EQ(entry.lastModified(), QFileInfo(Q(file)).lastModified());

    ItemFileInfo folder{QFileInfo(Q(tmp.Native("folder")))};
    EXPECT_EQ(folder.fileSystemEntryType(), ItemFileInfo::Folder);
    EXPECT_EQ(folder.size(), 0);

    ItemFileInfo root{QFileInfo("/")};
    EXPECT_TRUE(root.isRoot());
    EXPECT_TRUE(root.isDir());

    ItemFileInfo link{QFileInfo(Q(tmp.Native("link")))};
    EXPECT_TRUE(link.isFile());
    EXPECT_EQ(link.size(), 5);
    EXPECT_EQ(link.fileName(), "link");

    for (const char* name : {"missing", "broken"}) {
        ItemFileInfo gone{QFileInfo(Q(tmp.Native(name)))};
        EXPECT_EQ(gone.fileSystemEntryType(), ItemFileInfo::None) << name;
        EXPECT_EQ(gone.size(), 0);
        EXPECT_FALSE(gone.lastModified().isValid());
        EXPECT_EQ(gone.absoluteFilePath(), Q(tmp.Native(name)));
    }
}

TEST(ItemFileInfo, SizeCountsTheResourceFork) {
    TempFolder tmp("/tmp", "itemfork");
    const std::string file = tmp.Native("font");
    WriteFile(file, "data");
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("python3 -c \"import os; os.setxattr('" + file +
                                      "', 'user.com.apple.ResourceFork', bytes(10))\" 2>&1",
                                  out))
        << out;
    ItemFileInfo entry{QFileInfo(Q(file))};
    EXPECT_EQ(entry.size(), 14);
    EXPECT_EQ(QFileInfo(Q(file)).size(), 4);
}

}  // namespace
