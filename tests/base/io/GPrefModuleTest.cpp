#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GPrefModule.h"
#include "support/FileSizeLimit.h"
#include "support/FileTestSupport.h"

namespace {

using Groups = std::map<std::string, std::map<std::string, std::string>>;

std::string Str(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

std::string Utf8(const GString& text) {
    GBuffer bytes;
    text.ConvertTo(bytes, GEncoding::GetUTF8());
    return Str(bytes);
}

Groups GroupsOf(const GPrefModule& module) {
    Groups out;
    module.GetGroupTable().ForEach([&out](const GBuffer& name, const GPrefGroup& group) {
        auto& keys = out[Str(name)];
        group.ForEach([&keys](const GBuffer& key, const GString& value) { keys[Str(key)] = Utf8(value); });
    });
    return out;
}

std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(GPrefModule, TransactionsRollBackValuesAndTheDirtyFlag) {
    GPrefMemoryModule module;
    module.Set("G", "a", GString("1"));
    module.SetDirty(false);

    module.BeginTransaction();
    module.Set("G", "a", GString("2"));
    module.Set("H", "b", GString("3"));
    EXPECT_TRUE(module.IsDirty());
    module.EndTransaction(false);
    EXPECT_EQ(GroupsOf(module), (Groups{{"G", {{"a", "1"}}}}));
    EXPECT_FALSE(module.IsDirty());

    // Nested ends gather keep: one end with true keeps everything.
    module.BeginTransaction();
    module.BeginTransaction();
    module.Set("G", "a", GString("4"));
    module.EndTransaction(true);
    module.EndTransaction(false);
    EXPECT_EQ(module.Get("G", "a"), GString("4"));
    EXPECT_TRUE(module.IsDirty());

    // A permanent value survives the rollback, and so does its dirt.
    module.SetDirty(false);
    module.BeginTransaction();
    module.Set("G", "a", GString("lost"));
    module.SetPermanent("G", "p", GString("kept"));
    module.EndTransaction(false);
    EXPECT_EQ(GroupsOf(module), (Groups{{"G", {{"a", "4"}, {"p", "kept"}}}}));
    EXPECT_TRUE(module.IsDirty());

    // An end without a begin changes nothing.
    module.EndTransaction(false);
    EXPECT_EQ(module.Get("G", "p"), GString("kept"));
}

TEST(GPrefModule, GroupsKeysAndCopies) {
    GPrefMemoryModule module;
    EXPECT_TRUE(module.Get("G", "k").IsEmpty());
    EXPECT_FALSE(module.Has("G", "k"));
    module.Set("G", "k", GString("v"));
    module.Set("G", "j", GString("w"));
    module.Set("E", "x", GString("y"));
    module.Remove("E", "x");
    module.Remove("Absent", "x");

    GArray<GBuffer> names;
    module.GetGroups(names);
    std::vector<std::string> seen;
    for (const GBuffer& n : names) seen.push_back(Str(n));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"E", "G"}));  // empty groups count

    GArray<GBuffer> keys;
    module.GetKeys("Absent", keys);
    EXPECT_EQ(keys.GetCount(), 0);
    module.GetKeys("G", keys);
    EXPECT_EQ(keys.GetCount(), 2);

    GPrefGroup copy;
    copy.Set(GBuffer("stale"), GString("x"));
    module.GetGroup("G", copy);
    EXPECT_EQ(copy.GetCount(), 2);

    GPrefMemoryModule other;
    other.Set("G", "k", GString("old"));
    other.Set("O", "o", GString("own"));
    other.CopyFrom(module);
    // Copies go key by key: the empty group "E" has none to copy.
    EXPECT_EQ(GroupsOf(other), (Groups{{"G", {{"j", "w"}, {"k", "v"}}}, {"O", {{"o", "own"}}}}));

    module.RemoveGroup("G");
    EXPECT_FALSE(module.Has("G", "k"));
}

TEST(GPrefModule, MemoryModuleTextReadsBackEqual) {
    GPrefMemoryModule module;
    module.Set("General", "UnitV3", GString("mm"));
    module.Set("General", "Name", GString::FromUTF8("Fran\xC3\xA7oise \"F\""));
    module.Set("Other", "x", GString("1"));
    GString text;
    module.GetText(text);
    GPrefMemoryModule back(text);
    EXPECT_EQ(GroupsOf(back), GroupsOf(module));
    EXPECT_FALSE(back.IsDirty());

    // Save and Load move between the live and the saved groups.
    back.Set("General", "UnitV3", GString("in"));
    back.Load();
    EXPECT_EQ(back.Get("General", "UnitV3"), GString("mm"));
    back.Set("General", "UnitV3", GString("in"));
    back.Save();
    back.Set("General", "UnitV3", GString("cm"));
    back.Load();
    EXPECT_EQ(back.Get("General", "UnitV3"), GString("in"));
}

class GPrefFileModuleTest : public testing::Test {
protected:
    filetest::TempFolder folder;
    std::string Native() const { return folder.Native("App.uprefs"); }
    GPathName Path() const { return folder.Path("App.uprefs"); }
};

TEST_F(GPrefFileModuleTest, SavesOnlyWhenDirtyAndReadsBackEqual) {
    {
        GPrefFileModule module(Path(), GEncoding::GetUnicode());
        module.Flush();
        EXPECT_FALSE(filetest::Exists(Native()));
        module.SetDirty(true);
        module.Flush();
        // A dirty module without groups writes the two markers and an empty line.
        EXPECT_EQ(filetest::ReadFile(Native()), Utf16("#BEGINPREFS\r\r#ENDPREFS\r"));
        module.Set("General", "UnitV3", GString("mm"));
        module.Set("General", "Text", GString::FromUTF8("\xE2\x82\xAC\r\\"));
        module.Set("Empty", "gone", GString("x"));
        module.Remove("Empty", "gone");
        module.Flush();
        EXPECT_FALSE(module.IsDirty());
    }
    GPrefFileModule back(Path(), GEncoding::GetUnicode());
    EXPECT_EQ(GroupsOf(back), (Groups{{"General", {{"Text", "\xE2\x82\xAC\r\\"}, {"UnitV3", "mm"}}}}));
    // Nothing left beside the file.
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder.Native()))
        names.push_back(item.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"App.uprefs"});
}

TEST_F(GPrefFileModuleTest, DamagedFileKeepsTheGroupsBeforeTheDamage) {
    filetest::WriteFile(
        Native(),
        "#BEGINPREFS\r\"A\"\r#BEGINDICT\r\"k\" \"1\"\r#ENDDICT\r\"B\"\r#BEGINDICT\r\"k\" \"unterminated");
    GPrefFileModule module(Path(), GEncoding::GetASCII());
    EXPECT_EQ(GroupsOf(module), (Groups{{"A", {{"k", "1"}}}}));
    EXPECT_FALSE(module.IsDirty());

    filetest::WriteFile(Native(), "not preferences at all");
    module.Reload();
    EXPECT_EQ(GroupsOf(module), Groups{});
}

TEST_F(GPrefFileModuleTest, FailedSaveKeepsTheOldFileAndStaysDirty) {
    {
        GPrefFileModule module(Path(), GEncoding::GetUnicode());
        module.Set("General", "UnitV3", GString("mm"));
        module.Flush();
    }
    const std::string before = filetest::ReadFile(Native());
    GPrefFileModule module(Path(), GEncoding::GetUnicode());
    module.Set("Big", "value", GString(std::string(50000, 'v').c_str()));
    int32_t code;
    {
        filetest::FileSizeLimit limit(2048);
        code = filetest::CodeOf([&] { module.Flush(); });
    }
    EXPECT_NE(code, 0);
    EXPECT_TRUE(module.IsDirty());
    EXPECT_EQ(filetest::ReadFile(Native()), before);
    // The next flush tries again.
    module.Flush();
    GPrefFileModule back(Path(), GEncoding::GetUnicode());
    EXPECT_EQ(back.Get("Big", "value").GetBuffer().GetLength() / 2, 50000);
}

TEST_F(GPrefFileModuleTest, SetPathSavesToTheNewFileAtOnce) {
    GPrefFileModule module(Path(), GEncoding::GetUnicode());
    module.Set("G", "k", GString("v"));
    module.SetPath(folder.Path("sub/Other.uprefs"));
    EXPECT_FALSE(filetest::Exists(Native()));
    GPrefFileModule other(folder.Path("sub/Other.uprefs"), GEncoding::GetUnicode());
    EXPECT_EQ(other.Get("G", "k"), GString("v"));
}

}  // namespace
