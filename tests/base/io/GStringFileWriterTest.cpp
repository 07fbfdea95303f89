#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../../fuzz/StringFileFuzz.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPrefModule.h"
#include "base/io/GStringFileManager.h"
#include "base/io/GStringFileWriter.h"
#include "base/io/GWinAnsiEncoding.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using vandrelfuzz::CollectingStringFileReader;

GString U(const char* utf8) { return GString::FromUTF8(utf8); }

// Every entry of a written file, by id.
std::map<int32_t, std::u16string> ReadBack(const std::string& path, std::u16string& language) {
    CollectingStringFileReader reader;
    GFileInStream file(GPathName(path.c_str()));
    reader.Parse(file);
    std::map<int32_t, std::u16string> rows;
    for (const auto& row : reader.rows) {
        rows[row.id] = row.text;
        language = row.language;
    }
    return rows;
}

class GStringFileWriterTest : public testing::Test {
protected:
    void TearDown() override {
        GStringFileManager::RemoveLanguage(GString("qaQA"));
        GStringFileManager::SetApplicationName(GString());
    }
};

// The texts of one language in three encodings: three files, each read back
// to the same texts, with the header naming the body's encoding.
TEST_F(GStringFileWriterTest, WrittenFilesReadBackToTheSameTable) {
    filetest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const GStringFileManager::StringRow winAnsi[] = {
        {1, "a\r\nb"}, {2, "say \"hi\" \\ \ttab"}, {3, "caf\xE9"}, {4, ""}};
    GStringFileManager::RegisterStrings("qaQA", "WinAnsiEncoding", winAnsi, 4, false);
    const GStringFileManager::StringRow utf8[] = {{10, "\xE6\x97\xA5\xE6\x9C\xAC"}};
    GStringFileManager::RegisterStrings("qaQA", "UTF8Encoding", utf8, 1, false);
    GStringTable* table = GStringFileManager::GetLanguageTable(GString("qaQA"));
    GStringFileManager::SetString(table, 20, U("\xCE\xA9 \xF0\x9F\x98\x80\nz"), GEncoding::GetUnicode());
    GStringFileManager::SetString(table, 21, U("\xE3\x81\x8B"), GEncoding::GetShiftJIS());

    GStringFileManager::SetApplicationName(GString("Test"));
    const std::string out = folder.Native("out/deep");
    GStringFileManager::WriteStringFiles(GPathName(out.c_str()));

    // Groups go by the header's name: UTF-8, then UTF-16, then WinAnsi.
    const std::string files[] = {out + "/Test__StringFile_qaQA_0.lng", out + "/Test__StringFile_qaQA_1.lng",
                                 out + "/Test__StringFile_qaQA_2.lng"};
    const std::map<int32_t, std::u16string> expected[] = {
        {{10, u"\u65E5\u672C"}},
        {{20, u"\u03A9 \U0001F600\rz"}, {21, u"\u304B"}},
        {{1, u"a\rb"}, {2, u"say \"hi\" \\ \ttab"}, {3, u"caf\u00E9"}, {4, u""}},
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(filetest::Exists(files[i])) << files[i];
        std::u16string language;
        EXPECT_EQ(ReadBack(files[i], language), expected[i]) << files[i];
        EXPECT_EQ(language, u"qaQA");
    }
    EXPECT_FALSE(filetest::Exists(out + "/Test__StringFile_qaQA_3.lng"));
    // Every language is written, "Neutral" too.
    EXPECT_TRUE(filetest::Exists(out + "/Test__StringFile_enUS_0.lng"));
    EXPECT_TRUE(filetest::Exists(out + "/Test__StringFile_Neutral_0.lng") ||
                GStringFileManager::GetStrings(2000000).IsEmpty());

    // Python reads the bytes in the encodings the headers name.
    ASSERT_TRUE(tooltest::HavePython());
    const std::string script =
        "import codecs,json,sys\n"
        "names={'UTF8Encoding':'utf-8','UnicodeEncoding':'utf-16','WinAnsiEncoding':'cp1252'}\n"
        "out=[]\n"
        "for p in sys.argv[1:]:\n"
        "  b=open(p,'rb').read()\n"
        "  head=b[:2]\n"
        "  t=codecs.decode(b,'utf-16') if head==b'\\xff\\xfe' else b.decode('ascii','replace')\n"
        "  name=t.split('\\r')[0].split(' ')[2]\n"
        "  t=codecs.decode(b,names[name])\n"
        "  out.append([head.hex(), '\\n' in t, t.split('\\r')])\n"
        "print(json.dumps(out))\n";
    filetest::WriteFile(folder.Native("check.py"), script);
    std::string json = tooltest::RunCommand("python3 " + folder.Native("check.py") + " '" + files[0] + "' '" +
                                            files[1] + "' '" + files[2] + "'");
    EXPECT_EQ(
        json,
        "[[\"5374\", false, [\"StringTable qaQA UTF8Encoding\", "
        "\"\\tString\\t10,\\t\\\"\\u65e5\\u672c\\\"\", "
        "\"EndStringTable\", \"\"]], "
        "[\"fffe\", false, [\"StringTable qaQA UnicodeEncoding\", "
        "\"\\tString\\t20,\\t\\\"\\u03a9 \\ud83d\\ude00\\\\nz\\\"\", \"\\tString\\t21,\\t\\\"\\u304b\\\"\", "
        "\"EndStringTable\", \"\"]], "
        "[\"5374\", false, [\"StringTable qaQA WinAnsiEncoding\", \"\\tString\\t1,\\t\\\"a\\\\nb\\\"\", "
        "\"\\tString\\t2,\\t\\\"say \\\\\\\"hi\\\\\\\" \\\\\\\\ \\\\ttab\\\"\", "
        "\"\\tString\\t3,\\t\\\"caf\\u00e9\\\"\", \"\\tString\\t4,\\t\\\"\\\"\", \"EndStringTable\", "
        "\"\"]]]");
}

TEST_F(GStringFileWriterTest, GroupsByFileEncodingThenId) {
    const GString a(GBuffer("a"), GWinAnsiEncoding::Get(), true);
    const GString b(GBuffer("b"), GEncoding::GetShiftJIS(), true);
    const GString c = U("c");  // UTF-16
    const GString d(GBuffer("d"), GWinAnsiEncoding::Get(), true);
    std::vector<GStringFileWriter::Group> groups;
    GStringFileWriter::MakeGroups({{9, &a}, {3, &b}, {1, &c}, {2, &d}}, groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].encoding, GEncoding::GetUnicode());
    ASSERT_EQ(groups[0].entries.size(), 2u);
    EXPECT_EQ(groups[0].entries[0].id, 1);
    EXPECT_EQ(groups[0].entries[1].id, 3);
    EXPECT_EQ(groups[1].encoding, GWinAnsiEncoding::Get());
    ASSERT_EQ(groups[1].entries.size(), 2u);
    EXPECT_EQ(groups[1].entries[0].id, 2);
    EXPECT_EQ(groups[1].entries[1].id, 9);
    EXPECT_STREQ(GStringFileWriter::HeaderNameOf(GEncoding::GetUnicode()), "UnicodeEncoding");
    EXPECT_STREQ(GStringFileWriter::HeaderNameOf(GEncoding::GetUTF8()), "UTF8Encoding");
}

TEST(GStringFileDump, FolderNameStamp) {
    struct Case {
        int64_t seconds;
        int32_t pid;
        const char* name;
    };
    const Case cases[] = {
        {1801645559, 812, "strings from run App UTC_03022027_0905_812"},
        {951868799, 1, "strings from run App UTC_29022000_2359_1"},
        {-60, 7, "strings from run App UTC_31121969_2359_7"},
        {0, 0, "strings from run App UTC_01011970_0000_0"},
    };
    for (const Case& c : cases) {
        GBuffer name = GStringFileManager::MakeDumpFolderName(GString("App"), c.seconds, c.pid)
                           .ToBuffer(GEncoding::GetUTF8());
        EXPECT_EQ(std::string(name.GetData(), size_t(name.GetLength())), c.name);
    }
}

std::string Utf8(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), size_t(bytes.GetLength()));
}

// The folders below a dump's "StringFiles".
std::vector<std::string> DumpFolders(const std::string& output) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(output + "/StringFiles", ignored))
        names.push_back(item.path().filename().string());
    return names;
}

TEST(GStringFileDump, DumpsOnlyWhenThePreferenceFileIsBesideTheBundle) {
    filetest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string app = folder.Native("Tool.app/Contents/MacOS/Tool");
    GFileSystem::SetSpecialFolder(GFileSystem::kApplicationFolder, GPathName(app.c_str()));
    GPathName prefs;
    EXPECT_FALSE(GStringFileManager::FindStringFilesPrefs(prefs));
    EXPECT_EQ(filetest::NativeOf(prefs), folder.Native("OrvantaStringFiles.prefs"));
    GStringFileManager::DumpStringsFromRun(GString("Tool"));
    EXPECT_TRUE(DumpFolders(folder.Native()).empty());

    // Present, with no output folder: the dump goes below the file's folder,
    // which is written back as the output folder.
    filetest::WriteFile(folder.Native("OrvantaStringFiles.prefs"), "");
    EXPECT_TRUE(GStringFileManager::FindStringFilesPrefs(prefs));
    GStringFileManager::DumpStringsFromRun(GString("Tool"));
    {
        GPrefFileModule stored(prefs, nullptr);
        EXPECT_EQ(Utf8(stored.Get(GBuffer("General"), GBuffer("OutputFolder"))), folder.Native());
    }
    EXPECT_EQ(filetest::ReadFile(folder.Native("OrvantaStringFiles.prefs")).substr(0, 2), "\xFF\xFE");
    std::vector<std::string> dumps = DumpFolders(folder.Native());
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].rfind("strings from run Tool UTC_", 0), 0u) << dumps[0];
    EXPECT_TRUE(filetest::Exists(folder.Native("StringFiles/" + dumps[0] + "/__StringFile_enUS_0.lng")));

    // A configured output folder, in a file written by hand in ASCII, is
    // used and left as it was.
    filetest::MakeFolder(folder.Native("elsewhere"));
    const std::string text = "#BEGINPREFS\n\"General\"\n#BEGINDICT\n\"OutputFolder\" \"" +
                             folder.Native("elsewhere") + "\"\n#ENDDICT\n#ENDPREFS\n";
    filetest::WriteFile(folder.Native("OrvantaStringFiles.prefs"), text);
    GStringFileManager::DumpStringsFromRun(GString("Tool"));
    EXPECT_EQ(DumpFolders(folder.Native("elsewhere")).size(), 1u);
    EXPECT_EQ(DumpFolders(folder.Native()).size(), 1u);
    EXPECT_EQ(filetest::ReadFile(folder.Native("OrvantaStringFiles.prefs")), text);

    GFileSystem::RemoveSpecialFolder(GFileSystem::kApplicationFolder);
}

}  // namespace
