#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GLanguageManager.h"
#include "base/io/GStringFileManager.h"
#include "support/FileTestSupport.h"

namespace {

std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), size_t(bytes.GetLength()));
}

class GLanguageManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        filetest::WriteFile(folder.Native("Dutch.lng"),
                            "StringTable nlBE WinAnsiEncoding\r String 921032, \"Nederlands\"\r"
                            " String 921033, \"\x83I\"\rEndStringTable\r");
    }
    void TearDown() override { GStringFileManager::RemoveLanguage(GString("nlBE")); }
    filetest::TempFolder folder;
};

TEST_F(GLanguageManagerTest, TheStartInstallsOne) { EXPECT_NE(GLanguageManager::GetInstance(), nullptr); }

TEST_F(GLanguageManagerTest, RowsComeFromStringFilesOnce) {
    GLanguageManager table;
    table.SetScript(0);
    const GLanguageInfo* row = table.FindOrAdd(folder.Path("Dutch.lng"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(UTF8Of(row->LanguageID), "nlBE");
    EXPECT_EQ(UTF8Of(row->LanguageNameRomanScript), "Nederlands");
    // The same file in another case is the same row.
    EXPECT_EQ(table.FindOrAdd(folder.Path("DUTCH.LNG")), row);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.FindByID(GString("nlBE")), row);
    EXPECT_EQ(table.FindByID(GString("xxXX")), nullptr);
    EXPECT_EQ(table.FindByName(GString("Nederlands")), row);

    GString out;
    table.GetName(GString("nlBE"), out);
    EXPECT_EQ(UTF8Of(out), "Nederlands");
    table.GetIDFromName(GString("Nederlands"), out);
    EXPECT_EQ(UTF8Of(out), "nlBE");
    // English needs no row.
    table.GetIDFromName(GString("English"), out);
    EXPECT_EQ(UTF8Of(out), "enUS");
    table.GetIDFromName(GString("Klingon"), out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(UTF8Of(table.GetRomanName(GString("enUS"))), "English");

    table.SetScript(1);
    EXPECT_EQ(UTF8Of(table.GetJapaneseName(GString("nlBE"))), "\xC6\x92I");
    EXPECT_EQ(table.FindByName(GString("Nederlands")), nullptr);
    table.SetScript(2);
    table.GetName(GString("nlBE"), out);
    EXPECT_TRUE(out.IsEmpty());
    table.GetIDFromName(GString("English"), out);
    EXPECT_TRUE(out.IsEmpty());

    EXPECT_THROW(table.FindOrAdd(folder.Path("missing.lng")), GException);
    EXPECT_EQ(table.GetCount(), 1);
}

std::vector<std::string> gSaved;

void SaveRows(const GPathName&, const GArray<GLanguageInfo>& rows) {
    for (const GLanguageInfo& row : rows) gSaved.push_back(UTF8Of(row.LanguageID));
}

void LoadRows(const GPathName&, GArray<GLanguageInfo>& rows) {
    GLanguageInfo row;
    row.LanguageID = GString("ptPT");
    row.LanguageNameRomanScript = GString("Portugues");
    rows.Append(row);
}

TEST_F(GLanguageManagerTest, TheCacheGoesThroughItsFormat) {
    GLanguageManager::SetCacheFormat(&SaveRows, &LoadRows);
    gSaved.clear();
    {
        GLanguageManager table;
        table.SetScript(0);
        // No file yet: nothing is loaded.
        table.SetCachePath(folder.Path("languages.cache"));
        EXPECT_EQ(table.GetCount(), 0);
        filetest::WriteFile(folder.Native("languages.cache"), "");
        table.SetCachePath(folder.Path("languages.cache"));
        EXPECT_EQ(table.GetCount(), 1);
        EXPECT_NE(table.FindByName(GString("Portugues")), nullptr);
        table.FindOrAdd(folder.Path("Dutch.lng"));
    }
    // Deleting the table saves its rows.
    EXPECT_EQ(gSaved, (std::vector<std::string>{"ptPT", "nlBE"}));
    GLanguageManager::SetCacheFormat(nullptr, nullptr);
}

}  // namespace
