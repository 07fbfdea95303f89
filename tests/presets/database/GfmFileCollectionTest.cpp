#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PresetTestSupport.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileType.h"
#include "presets/database/GfmAcquiredFile.h"
#include "presets/database/GfmFileBaseFactory.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmPaths.h"
#include "support/EnvScope.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace presettest;
using filetest::Exists;
using filetest::MakeFolder;
using filetest::P;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

namespace {

// Hands out new test presets for any type.
class AnyTypeClient : public GfmFileBaseFactoryClient {
public:
    GFileType* Probe(const GPathName&, GFileType*, std::unique_ptr<GfmFile>&) override { return nullptr; }
    std::unique_ptr<GfmAcquiredFile> Acquire(const GPathName&, GFileType*) override { return nullptr; }
    std::unique_ptr<GfmAcquiredFile> AcquireNew(GFileType*) override {
        auto acquired = std::make_unique<GfmAcquiredFileT<TestPresetFile>>(GPathName());
        acquired->SetPresetFile(std::make_unique<TestPresetFile>(acquired->GetWorkingPath(), true));
        return acquired;
    }
};

GFileType* NamedType() {
    static GFileType* type =
        new GFileType(-1, GString("Test Preset"), GString("tpx"), GFileType::kNoCode, GFileType::kNoCode, 0);
    return type;
}

GFileType* UnnamedType() {
    static GFileType* type =
        new GFileType(-1, GString(""), GString("tpy"), GFileType::kNoCode, GFileType::kNoCode, 0);
    return type;
}

std::vector<std::string> NamesOf(const GArray<GPathName>& paths) {
    std::vector<std::string> names;
    for (const GPathName& p : paths) names.push_back(Utf8(p.GetName()));
    std::sort(names.begin(), names.end());
    return names;
}

int32_t networkKind(const GPathName&) { return 2; }

class FileCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.IsValid() && work.IsValid());
        saved = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
        GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, temp.Path());
    }
    void TearDown() override {
        GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, saved);
        GFileSystem::SetAccessCheck(nullptr);
        GfmFileCollection::SetVolumeKindQuery(nullptr);
    }

    TempFolder temp{"/tmp", "collection-temp"};
    TempFolder work{"/tmp", "collection-work"};
    GPathName saved;
};

}  // namespace

TEST_F(FileCollectionTest, BrokenStateAndOutdated) {
    GfmFileCollection missing(work.Path("later"), NamedType());
    EXPECT_TRUE(missing.IsBroken());
    EXPECT_FALSE(missing.IsOutdated());
    MakeFolder(work.Native("later"));
    EXPECT_TRUE(missing.IsOutdated());
    EXPECT_TRUE(missing.IsBroken());

    GfmFileCollection present(work.Path("later"), NamedType());
    EXPECT_FALSE(present.IsBroken());
    GString name;
    present.GetName(name);
    EXPECT_EQ(Utf8(name), "later");
    EXPECT_EQ(present.GetKind(), GfmEntryKind::Collection);

    // A folder this process may not read is broken too.
    GFileSystem::SetAccessCheck(
        [](const GPathName&, int32_t right, bool answer) { return right == 4 ? false : answer; });
    EXPECT_TRUE(GfmFileCollection::IsUnavailable(work.Path("later")));
    EXPECT_TRUE(present.IsOutdated());
    GArray<GPathName> items;
    present.ListItems(items);
    EXPECT_EQ(items.GetCount(), 0);
}

TEST_F(FileCollectionTest, InfoRecordRoundTrip) {
    MakeFolder(work.Native("f"));
    GfmFileCollection folder(work.Path("f"), nullptr);
    folder.GetExtraInfo().Set(GName("Mark"), GString("1"));
    GfmInfoDict dict;
    folder.WriteInfo(dict);
    EXPECT_EQ(Value(dict, "InfoType"), "Collection");
    EXPECT_EQ(Value(dict, "OD_Mark"), "1");
    GfmFileCollection read;
    ASSERT_TRUE(read.ReadInfo(dict));
    EXPECT_TRUE(GfmPaths::IsEqual(read.GetPath(), folder.GetPath()));
    EXPECT_FALSE(read.IsBroken());
}

TEST_F(FileCollectionTest, ListsFilesAndFoldersWithoutHiddenOnes) {
    MakeFolder(work.Native("f"));
    MakeFolder(work.Native("f/sub"));
    MakeFolder(work.Native("f/.hiddenFolder"));
    WriteFile(work.Native("f/a.xml"), "a");
    WriteFile(work.Native("f/.hidden"), "h");
    WriteFile(work.Native("f/sub/deep.xml"), "d");
    GfmFileCollection folder(work.Path("f"), nullptr);
    GArray<GPathName> items;
    items.Append(P("/stale"));
    folder.ListItems(items);
    EXPECT_EQ(NamesOf(items), (std::vector<std::string>{"a.xml", "sub"}));
    GArray<GfmFolderItem> tagged;
    folder.ListItems(tagged);
    ASSERT_EQ(tagged.GetCount(), items.GetCount());
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        EXPECT_EQ(tagged[i].tag, 0);
        EXPECT_EQ(Utf8(tagged[i].path.GetPathString()), Utf8(items[i].GetPathString()));
    }
    GfmFileCollection gone(work.Path("none"), nullptr);
    gone.ListItems(items);
    EXPECT_EQ(items.GetCount(), 0);
}

TEST_F(FileCollectionTest, UniqueNames) {
    struct Case {
        std::vector<std::string> existing;
        std::string wanted;
        std::string result;
    };
    const Case cases[] = {
        {{}, "Name.ext", "Name.ext"},
        {{"Name.ext"}, "Name.ext", "Name (2).ext"},
        {{"Name.ext", "Name (2).ext"}, "Name.ext", "Name (3).ext"},
        {{"Name(7).ext"}, "Name(7).ext", "Name(8).ext"},
        {{"Name (x).ext"}, "Name (x).ext", "Name (x) (2).ext"},
        {{"Name (07).ext"}, "Name (07).ext", "Name (07) (2).ext"},
        {{"Name (-1).ext"}, "Name (-1).ext", "Name (0).ext"},
        {{"Name (99999999999).ext"}, "Name (99999999999).ext", "Name (99999999999) (2).ext"},
        {{"Name (2147483647).ext"}, "Name (2147483647).ext", "Name (2147483648).ext"},
        {{"(1)"}, "(1)", "(1) (2)"},
        {{"Folder"}, "Folder", "Folder (2)"},
        {{"a.b.c"}, "a.b.c", "a.b (2).c"},
        {{".rc"}, ".rc", ".rc (2)"},
        {{"Name."}, "Name.", "Name (2)."},
    };
    for (const Case& c : cases) {
        TempFolder folder{"/tmp", "unique"};
        for (const std::string& name : c.existing) WriteFile(folder.Native(name), "x");
        GPathName path = folder.Path(c.wanted);
        GfmFileCollection::MakeUniquePath(path);
        EXPECT_EQ(Utf8(path.GetName()), c.result) << c.wanted;
        EXPECT_EQ(Utf8(path.GetParent().GetPathString()), folder.Native());
    }
}

TEST_F(FileCollectionTest, CreateFileNamedAfterTheTypeDisplayName) {
    GfmFileBaseFactory::RegisterClient(NamedType(), std::make_unique<AnyTypeClient>(), true);
    GfmFileBaseFactory::RegisterClient(UnnamedType(), std::make_unique<AnyTypeClient>(), true);
    MakeFolder(work.Native("f"));
    GfmFileCollection named(work.Path("f"), NamedType());
    GPathName first;
    GPathName second;
    named.CreateFile(GString("My Set"), first);
    named.CreateFile(GString("My Set"), second);
    EXPECT_EQ(Utf8(first.GetName()), "Test Preset.tpx");
    EXPECT_EQ(Utf8(second.GetName()), "Test Preset (2).tpx");
    TestPresetFile loaded(first, false);
    ASSERT_TRUE(loaded.IsValid());
    GString presetName;
    loaded.GetProperties().GetName(presetName);
    EXPECT_EQ(Utf8(presetName), "My Set");

    GfmFileCollection unnamed(work.Path("f"), UnnamedType());
    GPathName byName;
    unnamed.CreateFile(GString("a/b:c"), byName);
    EXPECT_EQ(Utf8(byName.GetName()), "a_b_c.tpy");
    EXPECT_TRUE(Exists(work.Native("f/a_b_c.tpy")));

    // Without a client nothing happens and the out-argument stays.
    GfmFileCollection none(work.Path("f"), nullptr);
    GPathName untouched = P("/kept");
    none.CreateFile(GString("x"), untouched);
    EXPECT_EQ(Utf8(untouched.GetPathString()), "/kept");
}

TEST_F(FileCollectionTest, CreateFolderCleansAndMakesUnique) {
    MakeFolder(work.Native("f"));
    GfmFileCollection folder(work.Path("f"), nullptr);
    GPathName made;
    folder.CreateFolder(GString("a/b:c"), made);
    EXPECT_EQ(Utf8(made.GetName()), "a_b_c");
    folder.CreateFolder(GString("a/b:c"), made);
    EXPECT_EQ(Utf8(made.GetName()), "a_b_c (2)");
    folder.CreateFolder(GString(""), made);
    EXPECT_EQ(Utf8(made.GetName()), "Untitled");
    EXPECT_TRUE(GFileSystem::FolderExists(made));
}

TEST_F(FileCollectionTest, DeleteGoesToTheTrashOrAtOnceOnANetworkVolume) {
    TempFolder data{"/tmp", "collection-data"};
    testsupport::EnvScope dataHome("XDG_DATA_HOME", data.Native().c_str());
    MakeFolder(work.Native("f"));
    MakeFolder(work.Native("f/sub"));
    WriteFile(work.Native("f/sub/inner.xml"), "i");
    WriteFile(work.Native("f/a.xml"), "a");
    WriteFile(work.Native("f/b.xml"), "b");
    MakeFolder(work.Native("f/net"));
    GfmFileCollection folder(work.Path("f"), nullptr);

    folder.DeleteItem(work.Path("f/a.xml"));
    folder.DeleteItem(work.Path("f/sub"));
    folder.DeleteItem(work.Path("f/missing.xml"));
    EXPECT_FALSE(Exists(work.Native("f/a.xml")));
    EXPECT_FALSE(Exists(work.Native("f/sub")));
    EXPECT_EQ(ReadFile(data.Native("Trash/files/a.xml")), "a");
    EXPECT_EQ(ReadFile(data.Native("Trash/files/sub/inner.xml")), "i");
    EXPECT_TRUE(Exists(data.Native("Trash/info/a.xml.trashinfo")));
    EXPECT_TRUE(Exists(data.Native("Trash/info/sub.trashinfo")));

    // An independent reader of the freedesktop layout lists both.
    if (tooltest::RequireTool("trash-list")) {
        std::string listing;
        ASSERT_TRUE(tooltest::RunTool("XDG_DATA_HOME='" + data.Native() + "' trash-list 2>&1", listing));
        EXPECT_NE(listing.find(work.Native("f/a.xml")), std::string::npos) << listing;
        EXPECT_NE(listing.find(work.Native("f/sub")), std::string::npos) << listing;
    }

    GfmFileCollection::SetVolumeKindQuery(networkKind);
    folder.DeleteItem(work.Path("f/b.xml"));
    folder.DeleteItem(work.Path("f/net"));
    EXPECT_FALSE(Exists(work.Native("f/b.xml")));
    EXPECT_FALSE(Exists(work.Native("f/net")));
    EXPECT_FALSE(Exists(data.Native("Trash/files/b.xml")));
    EXPECT_FALSE(Exists(data.Native("Trash/files/net")));
}

TEST_F(FileCollectionTest, ImportCopyAndRename) {
    MakeFolder(work.Native("f"));
    MakeFolder(work.Native("out"));
    WriteFile(work.Native("out/A.xml"), "new");
    WriteFile(work.Native("f/A.xml"), "old");
    GfmFileCollection folder(work.Path("f"), nullptr);
    GPathName imported;
    folder.ImportItem(work.Path("out/A.xml"), imported);
    // A clash keeps the name readable instead of putting digits over it.
    EXPECT_EQ(Utf8(imported.GetName()), "A (2).xml");
    EXPECT_EQ(ReadFile(work.Native("f/A (2).xml")), "new");
    EXPECT_EQ(ReadFile(work.Native("f/A.xml")), "old");

    folder.CopyItem(work.Path("f/A.xml"), work.Path("f/C.xml"), 0);
    EXPECT_EQ(ReadFile(work.Native("f/C.xml")), "old");
    folder.CopyItem(work.Path("out/A.xml"), work.Path("f/C.xml"), 1);
    EXPECT_EQ(ReadFile(work.Native("f/C.xml")), "new");

    GPathName renamed = work.Path("f/C.xml");
    folder.RenameItem(renamed, GString("D.xml"));
    EXPECT_EQ(Utf8(renamed.GetName()), "D.xml");
    EXPECT_TRUE(Exists(work.Native("f/D.xml")));
    MakeFolder(work.Native("f/sub"));
    GPathName sub = work.Path("f/sub");
    folder.RenameItem(sub, GString("sub2"));
    EXPECT_TRUE(Exists(work.Native("f/sub2")));
}

namespace {

std::string Utf16LE(const std::u16string& text, bool bom) {
    std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::string Utf16BE(const std::u16string& text) {
    std::string out("\xFE\xFF", 2);
    for (char16_t unit : text) {
        out += static_cast<char>(unit >> 8);
        out += static_cast<char>(unit & 0xFF);
    }
    return out;
}

}  // namespace

TEST_F(FileCollectionTest, FirstLineOfUtf16) {
    struct Case {
        std::string bytes;
        std::string line;
    };
    const Case cases[] = {
        {Utf16LE(u"Proofs\r\nrest", true), "Proofs"},
        {Utf16BE(u"Gr\u00FC\u00DFe\nx"),
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {Utf16LE(u"\U0001F600", true), "\xF0\x9F\x98\x80"},
        {Utf16LE(std::u16string(1, u'\xD800') + u"a", true),
         "\xEF\xBF\xBD"
         "a"},
        {std::string("\xFF\xFE"
                     "a",
                     3),
         ""},
        {std::string(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GfmFirstLineOfUtf16(c.bytes), c.line);
}

TEST_F(FileCollectionTest, FolderNamesRestoredSafely) {
    // root/a (wants "Proofs"), root/a/b (wants its own name), root/c (wants
    // "../escape"), root/d (wants "Proofs", taken), root/e (wants ".."),
    // root/keep: an existing folder the restoration must not delete.
    MakeFolder(work.Native("root"));
    MakeFolder(work.Native("root/a"));
    MakeFolder(work.Native("root/a/b"));
    MakeFolder(work.Native("root/c"));
    MakeFolder(work.Native("root/d"));
    MakeFolder(work.Native("root/e"));
    MakeFolder(work.Native("root/keep"));
    WriteFile(work.Native("root/keep/data.xml"), "kept");
    WriteFile(work.Native("root/a/Foldername.txt"), Utf16LE(u"Proofs\r", true));
    WriteFile(work.Native("root/a/b/Foldername.txt"), Utf16LE(u"b", true));
    WriteFile(work.Native("root/c/Foldername.txt"), Utf16LE(u"../escape", true));
    WriteFile(work.Native("root/d/Foldername.txt"), Utf16BE(u"keep"));
    WriteFile(work.Native("root/e/Foldername.txt"), Utf16LE(u"..", true));
    GfmRenameFoldersFromNameFiles(work.Path("root"));

    EXPECT_TRUE(Exists(work.Native("root/Proofs/b")));
    EXPECT_FALSE(Exists(work.Native("root/Proofs/Foldername.txt")));
    EXPECT_FALSE(Exists(work.Native("root/Proofs/b/Foldername.txt")));
    EXPECT_TRUE(Exists(work.Native("root/_._escape"))) << "cleaned, and not hidden by a leading dot";
    EXPECT_FALSE(Exists(work.Native("escape")));
    EXPECT_EQ(ReadFile(work.Native("root/keep/data.xml")), "kept");
    EXPECT_TRUE(Exists(work.Native("root/keep (2)")));
    EXPECT_TRUE(Exists(work.Native("root/e")));
    EXPECT_FALSE(Exists(work.Native("root/e/Foldername.txt")));
    // Nothing left the root.
    EXPECT_FALSE(Exists(work.Native("Proofs")));
}

// Databases in separate folders copy into place on separate threads: every
// copy lands, and no temporary name is handed out twice.
TEST_F(FileCollectionTest, ConcurrentCopiesIntoPlaceInSeparateFolders) {
    constexpr int kThreads = 6;
    constexpr int kCopies = 40;
    std::latch start(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        const std::string folder = "db" + std::to_string(t);
        MakeFolder(work.Native(folder));
        threads.emplace_back([&, t, folder] {
            start.arrive_and_wait();
            for (int i = 0; i < kCopies; ++i) {
                const std::string text = "copy " + std::to_string(t) + "." + std::to_string(i);
                WriteFile(work.Native(folder + "/source.xml"), text);
                try {
                    GfmCopyIntoPlace(work.Path(folder + "/source.xml"), work.Path(folder + "/target.xml"),
                                     true, false);
                } catch (...) {
                    ++failures;
                }
                if (ReadFile(work.Native(folder + "/target.xml")) != text) ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        const std::string folder = work.Native("db" + std::to_string(t));
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
        EXPECT_EQ(entries, 2u) << folder << " holds only the source and the target";
    }
}
