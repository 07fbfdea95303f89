#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "base/io/GFileType.h"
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

namespace {

std::string Ext() { return "." + Utf8(SetType()->GetExtension()); }

// The names of a collection's children, in tree order; empty without one.
std::vector<std::string> OrderOf(GfmFileDatabase& db, const GPathName& folder) {
    std::vector<std::string> names;
    GfmEntryNode* node = db.FindNode(folder, false);
    for (int32_t i = 0; node && i < node->GetChildCount(); ++i)
        names.push_back(Utf8(node->GetChild(i)->GetEntry()->GetPath().GetName()));
    return names;
}

// The first child goes to the end; the new order.
std::vector<std::string> MoveFirstToEnd(GfmFileDatabase& db, const GPathName& folder) {
    GObservedTreePosition from;
    EXPECT_TRUE(db.GetPosition(folder, from));
    GObservedTreePosition to(from);
    to.Append(db.GetNodeAt(from, false)->GetChildCount());
    from.Append(0);
    EXPECT_TRUE(db.MoveEntry(from, to));
    return OrderOf(db, folder);
}

class Silent : public GObserverT<> {
public:
    void Update(Subject*, int32_t) override {}
};

// Two roots with a cache each: root holds Box (three presets and a folder
// Inner with three more) and an empty Shelf; other is empty.
struct OrderFolders {
    OrderFolders() {
        for (const char* folder : {"root", "root/Box", "root/Box/Inner", "root/Shelf", "other", "cache"})
            MakeFolder(work.Native(folder));
        for (const char* name : {"a", "b", "c"})
            WriteFile(work.Native(std::string("root/Box/") + name + Ext()), PresetText(name));
        for (const char* name : {"p", "q", "r"})
            WriteFile(work.Native(std::string("root/Box/Inner/") + name + Ext()), PresetText(name));
    }
    std::unique_ptr<GfmFileDatabase> Open(bool useConfigurationInfo) {
        auto db = std::make_unique<GfmFileDatabase>();
        db->AddRootFolder(work.Path("root"), SetType(), work.Path("cache/cfg.txt"), useConfigurationInfo);
        db->AddRootFolder(work.Path("other"), SetType(), work.Path("cache/other.txt"), useConfigurationInfo);
        return db;
    }
    TempFolder work{"/tmp", "manualorder"};
};

}  // namespace

TEST_F(ConfigurationInfoTest, ManualOrderSurvivesRestartsRenamesAndMoves) {
    enum Keep { kCache, kSortingInfoOnly, kNoConfigurationInfo };
    enum Action { kNothing, kRenamePreset, kRenameFolder, kMoveFolder, kMoveToOtherRoot };
    struct Case {
        Action action;
        const char* box;  // where Box is afterwards
    };
    const Case cases[] = {
        {kNothing, "root/Box"},          {kRenamePreset, "root/Box"},     {kRenameFolder, "root/Crate"},
        {kMoveFolder, "root/Shelf/Box"}, {kMoveToOtherRoot, "other/Box"},
    };
    for (Keep keep : {kCache, kSortingInfoOnly, kNoConfigurationInfo}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "keep " << keep << ", action " << c.action);
            OrderFolders f;
            ASSERT_TRUE(f.work.IsValid());
            std::unique_ptr<GfmFileDatabase> db = f.Open(keep != kNoConfigurationInfo);
            std::vector<std::string> box = MoveFirstToEnd(*db, f.work.Path("root/Box"));
            const std::vector<std::string> inner = MoveFirstToEnd(*db, f.work.Path("root/Box/Inner"));
            ASSERT_EQ(box.size(), 4u);
            GPathName out;
            switch (c.action) {
                case kNothing:
                    break;
                case kRenamePreset:
                    ASSERT_TRUE(db->RenameEntry(f.work.Path("root/Box/b" + Ext()), Text("Bee"), out));
                    for (std::string& name : box)
                        if (name == "b" + Ext()) name = "Bee" + Ext();
                    break;
                case kRenameFolder:
                    ASSERT_TRUE(db->RenameEntry(f.work.Path("root/Box"), Text("Crate"), out));
                    break;
                case kMoveFolder:
                    ASSERT_TRUE(
                        db->MoveIntoCollection(f.work.Path("root/Box"), f.work.Path("root/Shelf"), out));
                    break;
                case kMoveToOtherRoot:
                    ASSERT_TRUE(db->MoveIntoCollection(f.work.Path("root/Box"), f.work.Path("other"), out));
                    break;
            }
            const GPathName moved = f.work.Path(c.box);
            const GPathName movedInner = f.work.Path(std::string(c.box) + "/Inner");
            EXPECT_EQ(OrderOf(*db, moved), box) << "at once";
            EXPECT_EQ(OrderOf(*db, movedInner), inner) << "at once";
            db->Rescan(true);
            EXPECT_EQ(OrderOf(*db, moved), box) << "after a rescan";
            EXPECT_EQ(OrderOf(*db, movedInner), inner) << "after a rescan";
            if (keep == kNoConfigurationInfo) {
                db.reset();
                EXPECT_FALSE(Exists(f.work.Native("cache/cfg_SortingInfo.txt")));
                continue;
            }
            // Two starts: what one start reads back, it writes again.
            for (int start = 0; start < 2; ++start) {
                SCOPED_TRACE(testing::Message() << "start " << start);
                db.reset();
                ASSERT_TRUE(Exists(f.work.Native("cache/cfg_SortingInfo.txt")));
                if (keep == kSortingInfoOnly) {
                    std::filesystem::remove(f.work.Native("cache/cfg.txt"));
                    std::filesystem::remove(f.work.Native("cache/other.txt"));
                }
                db = f.Open(true);
                EXPECT_EQ(OrderOf(*db, moved), box);
                EXPECT_EQ(OrderOf(*db, movedInner), inner);
                Silent observer;
                db->Attach(&observer, 0);  // a full rescan
                EXPECT_EQ(OrderOf(*db, moved), box) << "with an observer";
                EXPECT_EQ(OrderOf(*db, movedInner), inner) << "with an observer";
                db->Detach(&observer);
            }
        }
    }
}
