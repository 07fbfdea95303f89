#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <memory>
#include <string>

#include "PresetTestSupport.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmConfigurationInfo.h"
#include "presets/database/GfmFileBaseFactory.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmFileSingle.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace presettest;
using filetest::Exists;
using filetest::MakeFolder;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

namespace {

GFileType* SetType() { return GFileTypeRegistry::FindByID(42); }

std::string PresetText(const std::string& name) {
    return "<?xml version=\"1.0\"?>\n<TestPreset xmlns=\"x\"><Version>2</Version><Name>" + name +
           "</Name></TestPreset>\n";
}

std::string Utf16(const std::string& ascii) {
    std::string out("\xFF\xFE", 2);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Rewrites a file keeping its modification time, so only a cache tells.
void RewriteKeepingDate(const std::string& path, const std::string& content) {
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    WriteFile(path, content);
    struct utimbuf times {
        st.st_atime, st.st_mtime
    };
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

std::string NameAt(GfmFileDatabase& db, const GPathName& path) {
    GRef<GfmFileSingle> single = db.FindSingleFile(path);
    if (!single) return "<none>";
    GString name;
    single->GetName(name);
    return Utf8(name);
}

class ConfigurationInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.IsValid());
        GfmFileBaseFactory::RegisterClient(
            SetType(), std::make_unique<GfmFileBaseFactoryClientT<TestPresetFile>>(), true);
        MakeFolder(work.Native("root"));
        MakeFolder(work.Native("root/sub"));
        MakeFolder(work.Native("cache"));
        WriteFile(work.Native("root/sub/A.xml"), PresetText("Disk"));
        WriteFile(work.Native("root/other.txt"), "x");
    }
    TempFolder work{"/tmp", "configinfo"};
};

}  // namespace

TEST_F(ConfigurationInfoTest, SortingInfoPath) {
    EXPECT_EQ(Utf8(GfmConfigurationInfo::GetSortingInfoPath(GPathName("/x/Presets.txt")).GetPathString()),
              "/x/Presets_SortingInfo.txt");
    EXPECT_EQ(Utf8(GfmConfigurationInfo::GetSortingInfoPath(GPathName("/x/cache")).GetPathString()),
              "/x/cache_SortingInfo");
    EXPECT_TRUE(GfmConfigurationInfo::GetSortingInfoPath(GPathName()).IsEmpty());
}

TEST_F(ConfigurationInfoTest, WrittenAtDestructionAndTrustedOnRebuild) {
    const GPathName cfg = work.Path("cache/Presets.txt");
    {
        GfmFileDatabase db;
        db.AddRootFolder(work.Path("root"), SetType(), cfg, true);
        EXPECT_EQ(NameAt(db, work.Path("root/sub/A.xml")), "Disk");
    }
    const std::string bytes = ReadFile(work.Native("cache/Presets.txt"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    EXPECT_TRUE(Exists(work.Native("cache/Presets_SortingInfo.txt")));
    if (tooltest::RequireTool("python3")) {
        std::string text;
        ASSERT_TRUE(
            tooltest::RunTool("python3 -c \"import sys; t=open(sys.argv[1],'rb').read().decode('utf-16');"
                              "print(t.count('\\\"Version\\\" \\\"5\\\"'), t.count('UnknownFile'), "
                              "t.count('\\\"InfoType\\\" \\\"File\\\"'))\" '" +
                                  work.Native("cache/Presets.txt") + "'",
                              text));
        EXPECT_EQ(text, "1 1 1\n") << "the header, the unknown file and the one preset";
    }

    // The file changes but keeps its date: the cache is trusted.
    RewriteKeepingDate(work.Native("root/sub/A.xml"), PresetText("Changed"));
    {
        GfmFileDatabase db;
        db.AddRootFolder(work.Path("root"), SetType(), cfg, true);
        EXPECT_EQ(NameAt(db, work.Path("root/sub/A.xml")), "Disk");
        EXPECT_FALSE(db.GetRootRecord(0)->dirty);
        // Removing and adding the root again reads back what was written.
        db.RemoveRootFolder(work.Path("root"));
        EXPECT_EQ(db.GetRootFolderCount(), 0);
        db.AddRootFolder(work.Path("root"), SetType(), cfg, true);
        EXPECT_EQ(NameAt(db, work.Path("root/sub/A.xml")), "Disk");
    }

    // A cache of another version is ignored.
    std::string text = ReadFile(work.Native("cache/Presets.txt"));
    const std::string five = Utf16("\"Version\" \"5\"").substr(2);
    ASSERT_NE(text.find(five), std::string::npos);
    text.replace(text.find(five), five.size(), Utf16("\"Version\" \"4\"").substr(2));
    WriteFile(work.Native("cache/Presets.txt"), text);
    {
        GfmFileDatabase db;
        db.AddRootFolder(work.Path("root"), SetType(), cfg, true);
        EXPECT_EQ(NameAt(db, work.Path("root/sub/A.xml")), "Changed");
    }
}

TEST_F(ConfigurationInfoTest, RelativePathsCurrentDatesAndConfinement) {
    WriteFile(work.Native("root/outside.xml"), PresetText("Out"));
    const std::string type = Utf8(GfmInfoRecord::FileTypeText(SetType()));
    auto file = [&](const std::string& path, const std::string& date, const std::string& name) {
        return "#BEGINDICT\r\"InfoType\" \"File\"\r\"PathName\" \"" + path + "\"\r\"FileType\" \"" + type +
               "\"\r\"ModificationDate\" \"" + date + "\"\r\"Name\" \"" + name + "\"\r#ENDDICT\r";
    };
    // The cache lies in the root; "../x" forms must stay inside it.
    WriteFile(work.Native("root/cfg.txt"),
              Utf16("#BEGINDICT\r\"InfoType\" \"ConfigurationInfo\"\r\"Version\" \"<CURRENT>\"\r#ENDDICT\r" +
                    file("sub/A.xml", "<CURRENT>", "Cached") +
                    file("sub/../../root/outside.xml", "<CURRENT>", "Esc") +
                    file("../outside2.xml", "<CURRENT>", "Escaped")));
    GfmConfigurationInfo::EntryMap entries;
    GfmConfigurationInfo::UnknownMap unknown;
    GfmConfigurationInfo::Read(work.Path("root/cfg.txt"), work.Path("root"), SetType(), entries, unknown);
    ASSERT_EQ(entries.size(), 2u);
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), work.Path("root/cfg.txt"), true);
    EXPECT_EQ(NameAt(db, work.Path("root/sub/A.xml")), "Cached");
    EXPECT_EQ(NameAt(db, work.Path("root/outside.xml")), "Esc") << "normalised inside the root";

    // Confined to a smaller root, "sub/../../root/..." leaves it too.
    GfmConfigurationInfo::Read(work.Path("root/cfg.txt"), work.Path("root/sub"), SetType(), entries, unknown);
    EXPECT_EQ(entries.size(), 1u);
}

TEST_F(ConfigurationInfoTest, WithoutConfigurationInfoNothingIsWritten) {
    {
        GfmFileDatabase db;
        db.AddRootFolder(work.Path("root"), SetType(), work.Path("cache/Presets.txt"), false);
        EXPECT_EQ(NameAt(db, work.Path("root/sub/A.xml")), "Disk");
    }
    EXPECT_FALSE(Exists(work.Native("cache/Presets.txt")));
    EXPECT_FALSE(Exists(work.Native("cache/Presets_SortingInfo.txt")));
    // Pending registrations write nothing either.
    {
        GfmFileDatabase db;
        db.AddRootFolder(work.Path("root"), SetType(), work.Path("cache/Presets.txt"), true);
    }
    EXPECT_FALSE(Exists(work.Native("cache/Presets.txt")));
}
