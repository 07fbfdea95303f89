#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileType.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"
#include "support/EnvScope.h"
#include "support/FileTestSupport.h"

using namespace filetest;

namespace {

std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// name is prefix, then exactly digits decimal digits, then suffix.
bool IsNumbered(const std::string& name, const std::string& prefix, size_t digits,
                const std::string& suffix) {
    if (name.size() != prefix.size() + digits + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(prefix.size() + digits, suffix.size(), suffix) != 0) return false;
    for (size_t i = prefix.size(); i < prefix.size() + digits; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.IsValid()); }
    TempFolder temp;
};

// Every operation that takes a path refuses a relative or empty one before it
// touches anything.
TEST_F(FileSystemTest, RelativeAndEmptyPathsThrowInvalidPathAndTouchNothing) {
    char* previous = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(temp.Native().c_str()), 0);
    MakeFolder(temp.Native("existing"));
    WriteFile(temp.Native("existing/file"), "x");
    const GPathName absolute = temp.Path("existing");
    for (const char* text : {"made/here", "", "existing", "existing/file"}) {
        SCOPED_TRACE(text);
        GPathName rel(text);
        GPathName out;
        GDateValue date;
        bool r = false, w = false, x = false;
        std::vector<std::function<void()>> ops = {
            [&] { GFileSystem::FolderExists(rel); },
            [&] { GFileSystem::FileExists(rel); },
            [&] { GFileSystem::CreateFolder(rel); },
            [&] { GFileSystem::CreateFile(rel); },
            [&] { GFileSystem::CreateUniqueFile(rel, out); },
            [&] { GFileSystem::CreateUniqueFolder(rel, out); },
            [&] { GFileSystem::Delete(rel); },
            [&] { GFileSystem::DeleteFolder(rel); },
            [&] { GFileSystem::DeleteFolder(rel, -1, 10); },
            [&] { GFileSystem::DeleteContents(rel, -1, 10); },
            [&] { GFileSystem::CopyFolder(rel, absolute, out, false); },
            [&] { GFileSystem::CopyFolder(absolute, rel, out, false); },
            [&] { GFileSystem::CopyFile(rel, absolute, out, false); },
            [&] { GFileSystem::MoveFile(rel, absolute, out, false); },
            [&] { GFileSystem::MoveFolder(absolute, rel, out, false); },
            [&] { GFileSystem::GetModificationDate(rel, date); },
            [&] { GFileSystem::GetAccessRights(rel, 1, r, w, x); },
            [&] { GFileSystem::IsAlias(rel); },
            [&] { GFileSystem::ResolveAlias(rel, out); },
            [&] { GFileSystem::GetLockState(rel); },
        };
        for (size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(CodeOf(ops[i]), 40068) << "operation " << i;
        EXPECT_FALSE(GFileSystem::FileExistsNoThrow(rel));
        EXPECT_FALSE(GFileSystem::FolderExistsNoThrow(rel));
        EXPECT_FALSE(GFileSystem::DeleteNoThrow(rel));
        EXPECT_FALSE(GFileSystem::DeleteFolderNoThrow(rel, -1, 10));
        EXPECT_FALSE(GFileSystem::DeleteContentsNoThrow(rel, -1, 10));
        EXPECT_FALSE(GFileSystem::MoveToTrashNoThrow(rel));
    }
    EXPECT_EQ(NamesIn(temp.Native()), std::vector<std::string>{"existing"});
    EXPECT_EQ(ReadFile(temp.Native("existing/file")), "x");
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
}

TEST_F(FileSystemTest, ExistenceOfFilesFoldersAndLinks) {
    WriteFile(temp.Native("f"), "x");
    MakeFolder(temp.Native("d"));
    MakeLink(temp.Native("f"), temp.Native("link-to-file"));
    MakeLink(temp.Native("d"), temp.Native("link-to-folder"));
    MakeLink(temp.Native("gone"), temp.Native("dangling"));
    struct Row {
        const char* name;
        bool file, folder, alias;
    } rows[] = {
        {"f", true, false, false},           {"d", false, true, false},
        {"link-to-file", true, false, true}, {"link-to-folder", false, true, true},
        {"dangling", true, false, true},  // the link itself exists
        {"missing", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GPathName p = temp.Path(row.name);
        EXPECT_EQ(GFileSystem::FileExists(p), row.file);
        EXPECT_EQ(GFileSystem::FileExistsNoThrow(p), row.file);
        EXPECT_EQ(GFileSystem::FolderExists(p), row.folder);
        EXPECT_EQ(GFileSystem::FolderExistsNoThrow(p), row.folder);
        EXPECT_EQ(GFileSystem::IsAlias(p), row.alias);
    }
    EXPECT_TRUE(GFileSystem::FolderExists(GPathName("/")));
}

TEST_F(FileSystemTest, DeleteRemovesFilesAndRefusesFolders) {
    WriteFile(temp.Native("f"), "x");
    MakeFolder(temp.Native("d"));
    EXPECT_TRUE(GFileSystem::Delete(temp.Path("f")));
    EXPECT_FALSE(Exists(temp.Native("f")));
    EXPECT_FALSE(GFileSystem::Delete(temp.Path("f")));
    EXPECT_EQ(CodeOf([&] { GFileSystem::Delete(temp.Path("d")); }), 40032);
    EXPECT_TRUE(Exists(temp.Native("d")));
    EXPECT_FALSE(GFileSystem::DeleteNoThrow(temp.Path("d")));
    EXPECT_TRUE(GFileSystem::DeleteNoThrow(temp.Path("missing")));

    WriteFile(temp.Native("g"), "x");
    EXPECT_EQ(CodeOf([&] { GFileSystem::DeleteFolder(temp.Path("g")); }), 40044);
    EXPECT_TRUE(GFileSystem::DeleteFolder(temp.Path("d")));
    EXPECT_FALSE(GFileSystem::DeleteFolder(temp.Path("d")));
}

// The facade names the path in the exception's context.
TEST_F(FileSystemTest, FailuresNameTheirPath) {
    MakeFolder(temp.Native("named-folder"));
    try {
        GFileSystem::Delete(temp.Path("named-folder"));
        FAIL() << "no exception";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), 40032);
        EXPECT_NE(UTF8Of(e.GetFullMessageText()).find(temp.Native("named-folder")), std::string::npos)
            << UTF8Of(e.GetFullMessageText());
    }
    try {
        GFileSystem::CheckAbsolute(GPathName("some/relative"));
        FAIL() << "no exception";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), 40068);
    }
    try {
        GFileSystem::FileExists(GPathName("some/relative"));
        FAIL() << "no exception";
    } catch (const GException& e) {
        EXPECT_NE(UTF8Of(e.GetFullMessageText()).find("some/relative"), std::string::npos);
    }
}

TEST_F(FileSystemTest, CreationKeepsTheUmaskAndNeverRepermissions) {
    mode_t mask = CurrentUmask();
    EXPECT_TRUE(GFileSystem::CreateFolder(temp.Path("a/b/c")));
    for (const char* f : {"a", "a/b", "a/b/c"}) EXPECT_EQ(ModeOf(temp.Native(f)), 0777 & ~mask) << f;
    EXPECT_FALSE(GFileSystem::CreateFolder(temp.Path("a/b/c")));
    EXPECT_TRUE(GFileSystem::CreateFile(temp.Path("a/b/c/f")));
    EXPECT_EQ(ModeOf(temp.Native("a/b/c/f")), 0666 & ~mask);
    ASSERT_EQ(::chmod(temp.Native("a/b/c/f").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(temp.Native("a/b").c_str(), 0700), 0);
    EXPECT_FALSE(GFileSystem::CreateFile(temp.Path("a/b/c/f")));
    EXPECT_FALSE(GFileSystem::CreateFolder(temp.Path("a/b")));
    EXPECT_EQ(ModeOf(temp.Native("a/b/c/f")), 0600u);
    EXPECT_EQ(ModeOf(temp.Native("a/b")), 0700u);
    EXPECT_EQ(CodeOf([&] { GFileSystem::CreateFile(temp.Path("a/b")); }), 40015);
    EXPECT_EQ(CodeOf([&] { GFileSystem::CreateFolder(temp.Path("a/b/c/f")); }), 40015);
}

// A tree with every kind of entry: plain and hidden files, .DS_Store, a
// subfolder with contents, an empty one, a hidden one, and links.
void BuildTree(const TempFolder& temp) {
    MakeFolder(temp.Native("outside"));
    WriteFile(temp.Native("outside/keep"), "precious");
    MakeFolder(temp.Native("t"));
    WriteFile(temp.Native("t/file"), "1");
    WriteFile(temp.Native("t/.hidden"), "2");
    WriteFile(temp.Native("t/.DS_Store"), "3");
    MakeFolder(temp.Native("t/sub"));
    WriteFile(temp.Native("t/sub/inner"), "4");
    WriteFile(temp.Native("t/sub/.DS_Store"), "5");
    MakeFolder(temp.Native("t/empty"));
    MakeFolder(temp.Native("t/.hiddenfolder"));
    WriteFile(temp.Native("t/.hiddenfolder/x"), "6");
    MakeLink(temp.Native("outside"), temp.Native("t/folderlink"));
    MakeLink(temp.Native("outside/keep"), temp.Native("t/filelink"));
}

class FolderTree : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        BuildTree(temp);
    }
};

TEST_F(FileSystemTest, DeleteContentsFollowsTheMasks) {
    struct Row {
        int32_t remove, enter;
        bool answer;
        std::vector<std::string> left;  // what stays in t
    } rows[] = {
        // Files only, nothing entered: folders stay, so not everything went;
        // .DS_Store always goes, hidden files stay.
        {1, 0, false, {".hidden", ".hiddenfolder", "empty", "folderlink", "filelink", "sub"}},
        // Files and aliases (links are removed as links).
        {1 | 4, 0, false, {".hidden", ".hiddenfolder", "empty", "sub"}},
        // Folders without entering: only the empty visible one goes.
        {2, 0, false, {".hidden", ".hiddenfolder", "file", "filelink", "folderlink", "sub"}},
        // Everything visible, folders entered but not hidden ones.
        {1 | 2 | 4, 2, false, {".hidden", ".hiddenfolder"}},
        // The moves' masks: all kinds, hidden too, folders entered, links not
        // followed.
        {-1, 10, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "remove " << row.remove << " enter " << row.enter);
        TempFolder tree;
        BuildTree(tree);
        EXPECT_EQ(GFileSystem::DeleteContents(tree.Path("t"), row.remove, row.enter), row.answer);
        std::vector<std::string> left = row.left;
        std::sort(left.begin(), left.end());
        EXPECT_EQ(NamesIn(tree.Native("t")), left);
        // A link's target is never touched unless links are entered.
        EXPECT_EQ(ReadFile(tree.Native("outside/keep")), "precious");
    }
}

TEST_F(FolderTree, DeleteFolderRemovesTheTreeButNotWhatLinksLeadTo) {
    EXPECT_TRUE(GFileSystem::DeleteFolder(temp.Path("t"), -1, 10));
    EXPECT_FALSE(Exists(temp.Native("t")));
    EXPECT_EQ(ReadFile(temp.Native("outside/keep")), "precious");
    EXPECT_FALSE(GFileSystem::DeleteFolder(temp.Path("t"), -1, 10));
    // A link to a folder is deleted as the link alone unless links are entered.
    MakeLink(temp.Native("outside"), temp.Native("alias"));
    EXPECT_TRUE(GFileSystem::DeleteFolder(temp.Path("alias"), -1, 10));
    EXPECT_FALSE(Exists(temp.Native("alias")));
    EXPECT_EQ(ReadFile(temp.Native("outside/keep")), "precious");
}

// Links that lead back up the tree cannot make a recursive operation run for
// ever.
TEST_F(FileSystemTest, RecursiveOperationsSurviveLinkCycles) {
    MakeFolder(temp.Native("loop"));
    MakeFolder(temp.Native("loop/a"));
    WriteFile(temp.Native("loop/a/f"), "x");
    MakeLink(temp.Native("loop"), temp.Native("loop/a/up"));
    MakeFolder(temp.Native("dest"));
    GPathName copied;
    GFileSystem::CopyFolder(temp.Path("loop"), temp.Path("dest"), copied, false);
    EXPECT_EQ(ReadFile(temp.Native("dest/loop/a/f")), "x");
    GFileSystem::CopyDatesRecursively(temp.Path("loop"), temp.Path("dest/loop"));
    GFileSystem::CopyAccessRightsRecursively(temp.Path("loop"), temp.Path("dest/loop"));
    // Following links, the walk meets "loop" again and leaves it alone.
    EXPECT_FALSE(GFileSystem::DeleteContents(temp.Path("loop"), -1, -1));
    EXPECT_TRUE(Exists(temp.Native("loop")));
}

TEST_F(FolderTree, CopyFolderCopiesEverythingWithDatesAndRights) {
    ASSERT_EQ(::chmod(temp.Native("t/sub").c_str(), 0750), 0);
    ASSERT_EQ(::chmod(temp.Native("t/file").c_str(), 0640), 0);
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, temp.Native("t/sub").c_str(), times, 0), 0);
    MakeFolder(temp.Native("into"));
    GPathName made;
    GFileSystem::CopyFolder(temp.Path("t"), temp.Path("into"), made, false);
    EXPECT_EQ(NativeOf(made), temp.Native("into/t"));
    EXPECT_EQ(ReadFile(temp.Native("into/t/file")), "1");
    EXPECT_EQ(ReadFile(temp.Native("into/t/.hidden")), "2");
    EXPECT_EQ(ReadFile(temp.Native("into/t/sub/inner")), "4");
    EXPECT_EQ(ReadFile(temp.Native("into/t/.hiddenfolder/x")), "6");
    EXPECT_TRUE(std::filesystem::is_directory(temp.Native("into/t/empty")));
    // Links to files are copied as the files they lead to.
    EXPECT_EQ(ReadFile(temp.Native("into/t/filelink")), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(temp.Native("into/t/filelink")));
    EXPECT_EQ(ModeOf(temp.Native("into/t/sub")), 0750u);
    EXPECT_EQ(ModeOf(temp.Native("into/t/file")), 0640u);
    struct stat st;
    ASSERT_EQ(::stat(temp.Native("into/t/sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

TEST_F(FolderTree, CopyFolderOverAnExistingFolderWithoutOverwriteCopiesNothing) {
    MakeFolder(temp.Native("into"));
    MakeFolder(temp.Native("into/t"));
    GPathName made;
    EXPECT_EQ(CodeOf([&] { GFileSystem::CopyFolder(temp.Path("t"), temp.Path("into"), made, false); }),
              40065);
    EXPECT_TRUE(NamesIn(temp.Native("into/t")).empty());
    GFileSystem::CopyFolder(temp.Path("t"), temp.Path("into"), made, true);
    EXPECT_EQ(ReadFile(temp.Native("into/t/sub/inner")), "4");
}

// Copying a folder into a folder of its own tree copies the tree as it was;
// the copy being made is not copied again and again.
TEST_F(FolderTree, CopyFolderIntoItsOwnTreeEnds) {
    GPathName made;
    GFileSystem::CopyFolder(temp.Path("t"), temp.Path("t/sub"), made, false);
    EXPECT_EQ(ReadFile(temp.Native("t/sub/t/file")), "1");
    EXPECT_EQ(ReadFile(temp.Native("t/sub/t/sub/inner")), "4");
    EXPECT_FALSE(Exists(temp.Native("t/sub/t/sub/t")));
}

TEST_F(FolderTree, CopyFolderContentsKeepsExistingFilesUnlessOverwriting) {
    MakeFolder(temp.Native("to"));
    WriteFile(temp.Native("to/file"), "old");
    GFileSystem::CopyFolderContents(temp.Path("t"), temp.Path("to"), false);
    EXPECT_EQ(ReadFile(temp.Native("to/file")), "old");
    EXPECT_EQ(ReadFile(temp.Native("to/sub/inner")), "4");
    GFileSystem::CopyFolderContents(temp.Path("t"), temp.Path("to"), true);
    EXPECT_EQ(ReadFile(temp.Native("to/file")), "1");
}

// The destination of the moves across volumes: a tmpfs of its own.
std::string OtherVolume() {
    struct stat tmp, shm;
    if (::stat("/tmp", &tmp) != 0 || ::stat("/dev/shm", &shm) != 0) return "";
    if (tmp.st_dev == shm.st_dev) return "";
    return "/dev/shm";
}

TEST_F(FileSystemTest, MovesAcrossVolumesCopyAndDelete) {
    std::string other = OtherVolume();
    if (other.empty()) GTEST_SKIP() << "/dev/shm missing or on the same volume as /tmp";
    TempFolder far(other);
    ASSERT_TRUE(far.IsValid());
    EXPECT_FALSE(GFileSystem::IsSameVolume(temp.Path(), far.Path()));
    WriteFile(temp.Native("f"), "moving file");
    MakeFolder(temp.Native("d"));
    MakeFolder(temp.Native("d/e"));
    WriteFile(temp.Native("d/e/g"), "moving folder");
    GPathName moved;
    GFileSystem::MoveFile(temp.Path("f"), far.Path(), moved, false);
    EXPECT_EQ(NativeOf(moved), far.Native("f"));
    EXPECT_EQ(ReadFile(far.Native("f")), "moving file");
    EXPECT_FALSE(Exists(temp.Native("f")));
    GFileSystem::MoveFolder(temp.Path("d"), far.Path(), moved, false);
    EXPECT_EQ(ReadFile(far.Native("d/e/g")), "moving folder");
    EXPECT_FALSE(Exists(temp.Native("d")));
    // And back, over an existing item only with overwrite.
    WriteFile(temp.Native("f"), "in the way");
    EXPECT_EQ(CodeOf([&] { GFileSystem::MoveFile(far.Path("f"), temp.Path(), moved, false); }), 40015);
    GFileSystem::MoveFile(far.Path("f"), temp.Path(), moved, true);
    EXPECT_EQ(ReadFile(temp.Native("f")), "moving file");
}

TEST_F(FileSystemTest, UniqueFilesAreNewPrivateAndNumbered) {
    struct Row {
        const char* templateName;
        const char* prefix;
        size_t digits;
        const char* suffix;
    } rows[] = {
        {"Job_XXXX.pdf", "Job_", 4, ".pdf"},
        {"report.pdf", "report", 5, ".pdf"},
        {"plain", "plain", 5, ""},
        {"aXXbX_XXX.txt", "aXXbX_", 3, ".txt"},
        {"XXX_", "", 3, "_"},
        {"wide_XXXXXXXXXXXX.dat", "wide_", 12, ".dat"},  // more X than a number holds
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.templateName);
        GPathName out;
        GFileSystem::CreateUniqueFile(temp.Path(std::string("u/") + row.templateName), out);
        std::string native = NativeOf(out);
        ASSERT_EQ(native.rfind(temp.Native("u/"), 0), 0u) << native;
        std::string name = native.substr(temp.Native("u/").size());
        EXPECT_TRUE(IsNumbered(name, row.prefix, row.digits, row.suffix)) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(native));
        EXPECT_EQ(ModeOf(native), 0600u);
        EXPECT_EQ(ReadFile(native), "");
    }
    GPathName folder;
    GFileSystem::CreateUniqueFolder(temp.Path("tmp_XXXXXX"), folder);
    EXPECT_TRUE(IsNumbered(NativeOf(folder).substr(temp.Native().size() + 1), "tmp_", 6, ""));
    EXPECT_TRUE(std::filesystem::is_directory(NativeOf(folder)));
    EXPECT_EQ(ModeOf(NativeOf(folder)), 0700u);
    GFileSystem::CreateUniqueFolder(temp.Path("folder.d"), folder);
    EXPECT_TRUE(IsNumbered(NativeOf(folder).substr(temp.Native().size() + 1), "folder.d", 5, ""));
}

// With a file type the name takes the type's extension and the file its codes.
TEST_F(FileSystemTest, UniqueFilesOfATypeGetItsExtensionAndCodes) {
    GFileType text(-1, GString("Text"), GString("txt"), GBuffer("ttxt"), GBuffer("TEXT"), 0);
    GPathName out;
    int32_t code =
        CodeOf([&] { GFileSystem::CreateUniqueFile(temp.Path("note_XXX.pdf"), out, &text, true); });
    if (code != 0) {
        // No extended attributes here: the failure leaves nothing behind.
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_TRUE(NamesIn(temp.Native()).empty());
        GTEST_SKIP() << "type codes cannot be written here (" << code << ")";
    }
    std::string name = NativeOf(out).substr(temp.Native().size() + 1);
    EXPECT_TRUE(IsNumbered(name, "note_", 3, ".txt")) << name;
    uint32_t creator = 0, type = 0;
    PMacFileSystemImp::GetTypeAndCreator(out, creator, type);
    EXPECT_EQ(creator, text.GetCreator());
    EXPECT_EQ(type, text.GetType());
}

// Taken names are passed over, whatever is in the way: a file, a folder or a
// link (which is never followed); when all are taken the search fails.
TEST_F(FileSystemTest, UniqueNamesNeverReuseWhatExists) {
    WriteFile(temp.Native("target"), "untouched");
    for (int i = 0; i < 10; ++i) {
        std::string name = temp.Native("J_" + std::to_string(i));
        if (i == 7) continue;
        if (i % 3 == 0) {
            MakeLink(temp.Native("target"), name);
        } else if (i % 3 == 1) {
            MakeFolder(name);
        } else {
            WriteFile(name, "taken");
        }
    }
    GPathName out;
    GFileSystem::CreateUniqueFile(temp.Path("J_X"), out);
    EXPECT_EQ(NativeOf(out), temp.Native("J_7"));
    EXPECT_EQ(CodeOf([&] { GFileSystem::CreateUniqueFile(temp.Path("J_X"), out); }), 40063);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(CodeOf([&] { GFileSystem::CreateUniqueFolder(temp.Path("J_X"), out); }), 40063);
    EXPECT_EQ(ReadFile(temp.Native("target")), "untouched");
    EXPECT_EQ(ReadFile(temp.Native("J_2")), "taken");

    // Every one of the hundred numbers of '_XX' is tried once.
    std::set<std::string> made;
    for (int i = 0; i < 100; ++i) {
        GFileSystem::CreateUniqueFolder(temp.Path("K_XX"), out);
        made.insert(NativeOf(out));
    }
    EXPECT_EQ(made.size(), 100u);
    EXPECT_EQ(CodeOf([&] { GFileSystem::CreateUniqueFolder(temp.Path("K_XX"), out); }), 40063);
}

// Without rights to the folder every name fails alike: the search stops at
// once instead of trying them all.
TEST_F(FileSystemTest, UniqueNameSearchStopsOnAFailureThatIsNotATakenName) {
    GPathName out;
    EXPECT_EQ(CodeOf([&] { GFileSystem::CreateUniqueFile(GPathName("/proc/self/Job_XXXXXXXXX"), out); }),
              40063);
    EXPECT_TRUE(out.IsEmpty());
}

class SpecialFolders : public FileSystemTest {
protected:
    void TearDown() override { GFileSystem::ClearSpecialFolders(); }
};

TEST_F(SpecialFolders, DerivedFoldersFollowWhatIsSet) {
    GFileSystem::ClearSpecialFolders();
    GFileSystem::SetSpecialFolder(11, temp.Path("Resources"));
    GFileSystem::SetSpecialFolder(-3, temp.Path("local/Preferences"));
    GFileSystem::SetSpecialFolder(-4, temp.Path("user/Preferences"));
    GFileSystem::SetSpecialFolder(-8, temp.Path("user/Application Support"));
    struct Row {
        int32_t id;
        std::string folder;
    } rows[] = {
        {7, "Resources/CMap"},
        {21, "Resources/FontMetrics"},
        {22, "Resources/Lng"},
        {23, "Resources/ICC"},
        {52, "Resources/xml"},
        {54, "Resources/Artwork"},
        {33, "local/Preferences/Orvanta Prefs Folder"},
        {35, "user/Preferences/Orvanta Prefs Folder"},
        {53, "user/Application Support/Orvanta"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NativeOf(GFileSystem::GetSpecialFolder(row.id)), temp.Native(row.folder));
    GPathName resources;
    GFileSystem::GetResourcesFolder(resources);
    EXPECT_EQ(NativeOf(resources), temp.Native("Resources"));
    // Computed once, then cached: changing the base later changes nothing.
    GFileSystem::SetSpecialFolder(11, temp.Path("Other"));
    EXPECT_EQ(NativeOf(GFileSystem::GetSpecialFolder(7)), temp.Native("Resources/CMap"));
    GFileSystem::RemoveSpecialFolder(7);
    EXPECT_EQ(NativeOf(GFileSystem::GetSpecialFolder(7)), temp.Native("Other/CMap"));
}

TEST_F(SpecialFolders, UnknownIdsAnswerEmptyUntilSet) {
    GFileSystem::ClearSpecialFolders();
    for (int32_t id : {12, 51, 0, 1000, -9}) {
        EXPECT_TRUE(GFileSystem::GetSpecialFolder(id).IsEmpty()) << id;
        EXPECT_TRUE(GFileSystem::GetSpecialFolder(id).IsEmpty()) << id;
    }
    GFileSystem::SetSpecialFolder(51, temp.Path("Variable Sets"));
    EXPECT_EQ(NativeOf(GFileSystem::GetSpecialFolder(51)), temp.Native("Variable Sets"));
    GFileSystem::ClearSpecialFolders();
    EXPECT_TRUE(GFileSystem::GetSpecialFolder(51).IsEmpty());
}

using testsupport::EnvScope;

TEST_F(SpecialFolders, ComputedFoldersComeFromThePlatform) {
    // The user folders are made when missing: keep them in the test's folder.
    EnvScope home("HOME", temp.Native().c_str());
    EnvScope config("XDG_CONFIG_HOME", temp.Native("config").c_str());
    EnvScope data("XDG_DATA_HOME", temp.Native("data").c_str());
    GFileSystem::ClearSpecialFolders();
    EXPECT_EQ(NativeOf(GFileSystem::GetSpecialFolder(-1)), "/System");
    EXPECT_EQ(NativeOf(GFileSystem::GetSpecialFolder(-7)), "/System");
    GPathName temporary;
    GFileSystem::GetTempFolder(temporary);
    EXPECT_EQ(NativeOf(GFileSystem::GetSpecialFolder(-2)), NativeOf(temporary));
    // The library's own file and the application exist.
    EXPECT_TRUE(GFileSystem::FileExists(GFileSystem::GetSpecialFolder(-6)) ||
                GFileSystem::FolderExists(GFileSystem::GetSpecialFolder(-6)));
    EXPECT_FALSE(GFileSystem::GetSpecialFolder(-5).IsEmpty());
    // Derived folders rest on their base.
    GPathName prefs = GFileSystem::GetSpecialFolder(-4);
    prefs.AppendString(GString("Orvanta Prefs Folder"));
    EXPECT_EQ(NativeOf(GFileSystem::GetSpecialFolder(35)), NativeOf(prefs));
}

TEST_F(FileSystemTest, DatesAndRightsTravelWithCopies) {
    WriteFile(temp.Native("a"), "x");
    WriteFile(temp.Native("b"), "y");
    struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, temp.Native("a").c_str(), times, 0), 0);
    ASSERT_EQ(::chmod(temp.Native("a").c_str(), 0604), 0);
    GFileSystem::CopyDates(temp.Path("a"), temp.Path("b"));
    GFileSystem::CopyAccessRights(temp.Path("a"), temp.Path("b"));
    struct stat st;
    ASSERT_EQ(::stat(temp.Native("b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    bool r = false, w = true, x = true;
    GFileSystem::GetAccessRights(temp.Path("b"), 4, r, w, x);
    EXPECT_TRUE(r);
    EXPECT_FALSE(w);
    EXPECT_FALSE(x);
    EXPECT_TRUE(GFileSystem::IsWritable(temp.Path("b")));
    EXPECT_EQ(GFileSystem::GetLockState(temp.Path("b")), 1);
}

}  // namespace
