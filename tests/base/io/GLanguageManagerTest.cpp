#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GLanguageManager.h"
#include "base/io/GStringFileManager.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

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

TEST_F(GLanguageManagerTest, TheCacheFileKeepsTheRows) {
    const GPathName cache = folder.Path("languages.cache");
    {
        GLanguageManager table;
        table.SetScript(0);
        // No file yet: nothing is loaded.
        table.SetCachePath(cache);
        EXPECT_EQ(table.GetCount(), 0);
        table.FindOrAdd(folder.Path("Dutch.lng"));
    }
    // Deleting the table saved its row: one UTF-16 block with the four keys.
    if (tooltest::RequireTool("python3")) {
        std::string listing = tooltest::RunCommand(
            "python3 -c \"import sys,re; raw=open(sys.argv[1],'rb').read(); "
            "assert raw[:2]==b'\\xff\\xfe'; t=raw[2:].decode('utf-16-le'); "
            "print(sorted(re.findall(r'\\\"(\\w+)\\\" \\\"', t)), t.count('#BEGINDICT'), "
            "t.count('#ENDDICT'))\" " +
            folder.Native("languages.cache") + " 2>&1");
        EXPECT_EQ(listing,
                  "['LanguageID', 'LanguageNameJapaneseScript', 'LanguageNameRomanScript', 'PathName'] 1 1");
    }
    GStringFileManager::RemoveLanguage(GString("nlBE"));
    {
        GLanguageManager table;
        table.SetScript(0);
        table.SetCachePath(cache);
        ASSERT_EQ(table.GetCount(), 1);
        const GLanguageInfo* row = table.FindByID(GString("nlBE"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(UTF8Of(row->LanguageNameRomanScript), "Nederlands");
        EXPECT_EQ(UTF8Of(row->LanguageNameJapaneseScript), "\xC6\x92I");
        EXPECT_EQ(filetest::NativeOf(row->PathName), folder.Native("Dutch.lng"));
        // The cached row stands for the file: it is not read again.
        EXPECT_EQ(table.FindOrAdd(folder.Path("Dutch.lng")), row);
        EXPECT_EQ(table.GetCount(), 1);
        // Loading again doubles the rows.
        table.SetCachePath(cache);
        EXPECT_EQ(table.GetCount(), 2);
        table.SetCachePath(GPathName());
    }

    // A block without all four keys is skipped; the text's own encoding
    // (here no byte-order mark) is read.
    filetest::WriteFile(folder.Native("hand.cache"),
                        "#BEGINDICT\n\"LanguageID\" \"ptPT\"\n\"PathName\" \":a.lng\"\n#ENDDICT\n"
                        "#BEGINDICT\n\"LanguageID\" \"frFR\"\n\"PathName\" \":b.lng\"\n"
                        "\"LanguageNameRomanScript\" \"Francais\"\n\"LanguageNameJapaneseScript\" \"\"\n"
                        "#ENDDICT\n");
    GLanguageManager table;
    table.SetCachePath(folder.Path("hand.cache"));
    EXPECT_EQ(table.FindByID(GString("ptPT")), nullptr);
    ASSERT_NE(table.FindByID(GString("frFR")), nullptr);
    EXPECT_EQ(table.GetCount(), 1);
    table.SetCachePath(GPathName());
}

}  // namespace
