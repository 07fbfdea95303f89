#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/runtime/jobfiles/PropertySetsDir.h"

namespace {

class PropertySetsDirTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void MakeFolder(const QString& name) {
        ASSERT_TRUE(QDir(folder.path()).mkdir(name)) << name.toStdString();
    }
    void MakeFile(const QString& name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Path(const QString& name) const { return QDir(folder.path()).absoluteFilePath(name); }

    QTemporaryDir folder;
};

TEST_F(PropertySetsDirTest, NumbersFromZeroInAnEmptyFolder) {
    PropertySetsDir sets(folder.path());
    EXPECT_EQ(sets.CreateNew(), Path("0"));
    EXPECT_EQ(sets.CreateNew(), Path("1"));
    EXPECT_TRUE(QFileInfo(Path("0")).isDir());
    EXPECT_TRUE(QFileInfo(Path("1")).isDir());
}

TEST_F(PropertySetsDirTest, FillsTheLowestFreeNumbers) {
    for (const char* name : {"0", "2", "x", "01"}) MakeFolder(name);
    PropertySetsDir sets(folder.path());
    EXPECT_EQ(sets.CreateNew(), Path("1"));
    EXPECT_EQ(sets.CreateNew(), Path("3"));
    EXPECT_EQ(sets.CreateNew(), Path("4"));
}

// "01" does not take "1"; a hidden folder is not listed, so its name counts
// as free and its mkdir fails.
TEST_F(PropertySetsDirTest, NamesCompareExactly) {
    MakeFolder("01");
    MakeFolder("0");
    PropertySetsDir sets(folder.path());
    EXPECT_EQ(sets.CreateNew(), Path("1"));
}

TEST_F(PropertySetsDirTest, FileWithTheNextNumberFailsEveryCall) {
    MakeFolder("0");
    MakeFile("1");
    PropertySetsDir sets(folder.path());
    EXPECT_TRUE(sets.CreateNew().isNull());
    EXPECT_TRUE(sets.CreateNew().isNull());
    ASSERT_TRUE(QFile::remove(Path("1")));
    EXPECT_EQ(sets.CreateNew(), Path("1"));
}

TEST_F(PropertySetsDirTest, FolderMadeByOthersAfterConstructionFails) {
    PropertySetsDir sets(folder.path());
    EXPECT_EQ(sets.CreateNew(), Path("0"));
    MakeFolder("1");
    EXPECT_TRUE(sets.CreateNew().isNull());
    EXPECT_TRUE(sets.CreateNew().isNull());
}

TEST_F(PropertySetsDirTest, MissingFolderFails) {
    PropertySetsDir sets(folder.filePath("missing"));
    EXPECT_TRUE(sets.CreateNew().isNull());
}

}  // namespace
