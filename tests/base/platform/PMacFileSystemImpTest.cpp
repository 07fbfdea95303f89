#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "PlatformFileTestSupport.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"

using namespace platformtest;
using Imp = PMacFileSystemImp;

namespace {

TEST(PMacFileSystemImpTest, MacCodesMapToTheirMessageCodes) {
    struct Case {
        int32_t mac;
        int32_t message;
    };
    const Case cases[] = {{-33, 40000},   {-34, 40001},   {-43, 40010},   {-48, 40015},   {-53, 40019},
                          {-54, 40020},   {-61, 40024},   {-120, 40025},  {-503, 40029},  {-1300, 40030},
                          {-1302, 40032}, {-1407, 40044}, {-1421, 40048}, {-1424, 40051}, {-5000, 40064}};
    for (const Case& c : cases) {
        try {
            Imp::ThrowMacError(c.mac);
            ADD_FAILURE() << c.mac << " threw nothing";
        } catch (const GSimpleException& e) {
            EXPECT_EQ(e.GetCode(), c.message) << c.mac;
        }
    }
    EXPECT_EQ(CodeOf([] { Imp::ThrowMacError(0); }), 0);
    // Codes without a message, the gaps of the table included.
    for (int32_t unmapped : {-52, -55, -1305, -4999, 1, -12345}) {
        try {
            Imp::ThrowMacError(unmapped);
            ADD_FAILURE() << unmapped << " threw nothing";
        } catch (const GSimpleException&) {
            ADD_FAILURE() << unmapped << " is not a mapped code";
        } catch (const GException& e) {
            EXPECT_EQ(e.GetCode(), 2450) << unmapped;
        }
    }
}

TEST(PMacFileSystemImpTest, SystemErrorsMapToMacCodes) {
    struct Case {
        int error;
        int16_t mac;
    };
    const Case cases[] = {{ENOENT, -43},       {EEXIST, -48},   {EACCES, -5000},  {EPERM, -54},
                          {ENOSPC, -34},       {EROFS, -44},    {ENOTEMPTY, -47}, {EMFILE, -42},
                          {ENAMETOOLONG, -37}, {ENOTDIR, -120}, {ELOOP, -36}};
    for (const Case& c : cases) EXPECT_EQ(Imp::MacCodeFromErrno(c.error, -36), c.mac) << c.error;
}

TEST(PMacFileSystemImpTest, ResolvePathFollowsLinksAlongThePath) {
    TempFolder temp;
    MakeFolder(temp.Native("real"));
    WriteFile(temp.Native("real/file"), "x");
    MakeLink(temp.Native("real"), temp.Native("link"));
    MakeLink("missing-target", temp.Native("dangling"));
    MakeLink(temp.Native("gone"), temp.Native("broken"));

    GPathName resolved;
    bool wasAlias = true;
    EXPECT_EQ(Imp::ResolvePath(temp.Path("real/file"), resolved, &wasAlias), 0);
    EXPECT_EQ(NativeOf(resolved), temp.Native("real/file"));
    EXPECT_FALSE(wasAlias);

    EXPECT_EQ(Imp::ResolvePath(temp.Path("link/file"), resolved, &wasAlias), 0);
    EXPECT_EQ(NativeOf(resolved), temp.Native("real/file"));
    EXPECT_TRUE(wasAlias);

    // The path's own item is there, its target is not.
    EXPECT_EQ(Imp::ResolvePath(temp.Path("dangling"), resolved, &wasAlias), -43);
    EXPECT_TRUE(wasAlias);
    // A broken link in the middle of a path.
    EXPECT_EQ(Imp::ResolvePath(temp.Path("broken/file"), resolved), -43);
    // Neither the path nor anything behind it.
    EXPECT_EQ(Imp::ResolvePath(temp.Path("nothing/here"), resolved), -5000);
    EXPECT_EQ(Imp::ResolvePath(GPathName(), resolved), -43);
}

TEST(PMacFileSystemImpTest, ExistenceTests) {
    TempFolder temp;
    MakeFolder(temp.Native("folder"));
    WriteFile(temp.Native("file"), "x");
    MakeLink(temp.Native("folder"), temp.Native("folderLink"));
    MakeLink(temp.Native("file"), temp.Native("fileLink"));
    MakeLink(temp.Native("gone"), temp.Native("dangling"));
    struct Case {
        const char* name;
        bool file;
        bool folder;
    };
    const Case cases[] = {{"folder", false, true},      {"file", true, false},
                          {"folderLink", false, true},  {"fileLink", true, false},
                          {"dangling", true, false},    {"missing", false, false},
                          {"file/below", false, false}, {"folderLink/../file", true, false},
                          {"folderLink//", false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(Imp::FileExists(temp.Path(c.name)), c.file) << c.name;
        EXPECT_EQ(Imp::FolderExists(temp.Path(c.name)), c.folder) << c.name;
    }
    EXPECT_TRUE(Imp::FolderExists(P("/")));
    EXPECT_FALSE(Imp::FileExists(P("/")));
}

TEST(PMacFileSystemImpTest, CreateFileLeavesModesToTheUmaskAndExistingFilesAlone) {
    TempFolder temp;
    UmaskScope mask(027);
    EXPECT_TRUE(Imp::CreateFile(temp.Path("a/b/new")));
    EXPECT_EQ(ModeOf(temp.Native("a/b/new")), 0640);
    EXPECT_EQ(ModeOf(temp.Native("a/b")), 0750);

    ::chmod(temp.Native("a/b/new").c_str(), 0600);
    EXPECT_FALSE(Imp::CreateFile(temp.Path("a/b/new")));
    EXPECT_EQ(ModeOf(temp.Native("a/b/new")), 0600);  // never re-permissioned

    EXPECT_EQ(CodeOf([&] { Imp::CreateFile(temp.Path("a/b")); }), 40015);
}

TEST(PMacFileSystemImpTest, CreateFileNeverWritesThroughALinkInItsPlace) {
    TempFolder temp;
    MakeFolder(temp.Native("other"));
    MakeLink(temp.Native("other/victim"), temp.Native("name"));
    // The name is taken (by a link to nothing): no file is made anywhere.
    EXPECT_FALSE(Imp::CreateFile(temp.Path("name")));
    EXPECT_FALSE(Exists(temp.Native("other/victim")));
}

TEST(PMacFileSystemImpTest, CreateFolderMakesEveryMissingLevel) {
    TempFolder temp;
    UmaskScope mask(022);
    EXPECT_TRUE(Imp::CreateFolder(temp.Path("one/two/three")));
    for (const char* level : {"one", "one/two", "one/two/three"}) {
        struct stat st;
        ASSERT_EQ(::lstat(temp.Native(level).c_str(), &st), 0) << level;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << level;
        EXPECT_EQ(st.st_mode & 07777, 0755u) << level;
    }
    ::chmod(temp.Native("one/two").c_str(), 0700);
    EXPECT_FALSE(Imp::CreateFolder(temp.Path("one/two")));
    EXPECT_EQ(ModeOf(temp.Native("one/two")), 0700);
    EXPECT_FALSE(Imp::CreateFolder(P("/")));

    WriteFile(temp.Native("plain"), "");
    EXPECT_EQ(CodeOf([&] { Imp::CreateFolder(temp.Path("plain")); }), 40015);
    // Through a link to a folder, the folder is made in the link's target.
    MakeLink(temp.Native("one"), temp.Native("via"));
    EXPECT_TRUE(Imp::CreateFolder(temp.Path("via/made")));
    EXPECT_TRUE(Exists(temp.Native("one/made")));
}

TEST(PMacFileSystemImpTest, PrivateItemsAreTheOwnersAlone) {
    TempFolder temp;
    UmaskScope mask(0);
    EXPECT_TRUE(Imp::CreatePrivateFile(temp.Path("private/lock")));
    EXPECT_EQ(ModeOf(temp.Native("private")), 0700);
    EXPECT_EQ(ModeOf(temp.Native("private/lock")), 0600);
    EXPECT_FALSE(Imp::CreatePrivateFolder(temp.Path("private")));

    // A folder others may write is not taken as a private one.
    ASSERT_EQ(::mkdir(temp.Native("shared").c_str(), 0777), 0);
    EXPECT_EQ(CodeOf([&] { Imp::CreatePrivateFolder(temp.Path("shared")); }), 40064);
    // A private file may lie in a shared folder: it is made exclusively.
    EXPECT_TRUE(Imp::CreatePrivateFile(temp.Path("shared/unique")));
    EXPECT_EQ(ModeOf(temp.Native("shared/unique")), 0600);
    // Nor is a link to a private folder.
    MakeLink(temp.Native("private"), temp.Native("pointer"));
    EXPECT_EQ(CodeOf([&] { Imp::CreatePrivateFolder(temp.Path("pointer")); }), 40064);
}

TEST(PMacFileSystemImpTest, NamesReachTheSystemAsTheyArrive) {
    TempFolder temp;
    // "é" decomposed, and composed: two different names on this system.
    const std::string decomposed = "e\xCC\x81.txt";
    const std::string composed = "\xC3\xA9.txt";
    EXPECT_TRUE(Imp::CreateFile(temp.Path(decomposed)));
    EXPECT_TRUE(Imp::CreateFile(temp.Path(composed)));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Native())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{decomposed, composed}));
}

TEST(PMacFileSystemImpTest, DeleteRemovesFilesAndLinksButNoFolder) {
    TempFolder temp;
    MakeFolder(temp.Native("folder"));
    WriteFile(temp.Native("file"), "x");
    MakeLink(temp.Native("gone"), temp.Native("dangling"));
    MakeLink(temp.Native("file"), temp.Native("link"));
    EXPECT_EQ(CodeOf([&] { Imp::Delete(temp.Path("folder")); }), 40032);
    EXPECT_FALSE(Imp::Delete(temp.Path("missing")));
    EXPECT_TRUE(Imp::Delete(temp.Path("dangling")));
    EXPECT_TRUE(Imp::Delete(temp.Path("link")));
    EXPECT_TRUE(Exists(temp.Native("file")));  // only the link went
    EXPECT_TRUE(Imp::Delete(temp.Path("file")));
    EXPECT_FALSE(Exists(temp.Native("file")));
}

TEST(PMacFileSystemImpTest, DeleteFolderRemovesTreesAndLinksOnlyAsLinks) {
    TempFolder temp;
    MakeFolder(temp.Native("tree"));
    MakeFolder(temp.Native("tree/sub"));
    WriteFile(temp.Native("tree/sub/file"), "x");
    MakeFolder(temp.Native("kept"));
    WriteFile(temp.Native("kept/file"), "x");
    MakeLink(temp.Native("kept"), temp.Native("tree/sub/inside"));  // a link inside is not followed
    MakeLink(temp.Native("kept"), temp.Native("alias"));
    WriteFile(temp.Native("plain"), "x");

    EXPECT_EQ(CodeOf([&] { Imp::DeleteFolder(temp.Path("plain")); }), 40044);
    EXPECT_FALSE(Imp::DeleteFolder(temp.Path("missing")));
    EXPECT_TRUE(Imp::DeleteFolder(temp.Path("alias")));
    EXPECT_FALSE(Exists(temp.Native("alias")));
    EXPECT_TRUE(Imp::DeleteFolder(temp.Path("tree")));
    EXPECT_FALSE(Exists(temp.Native("tree")));
    EXPECT_EQ(ReadFile(temp.Native("kept/file")), "x");
}

TEST(PMacFileSystemImpTest, LockedItemsAreUnlockedToDeleteAndRelockedOnFailure) {
    TempFolder temp;
    if (!CanLock(temp.Native())) GTEST_SKIP() << "the immutable flag needs privilege";
    WriteFile(temp.Native("locked"), "x");
    Imp::SetLocked(temp.Path("locked"), true);
    EXPECT_TRUE(HasImmutable(temp.Native("locked")));
    EXPECT_TRUE(Imp::IsLocked(temp.Path("locked")));
    if (tooltest::RequireTool("lsattr")) {
        EXPECT_NE(RunCommand("lsattr -d '" + temp.Native("locked") + "'").substr(0, 5).find('i'),
                  std::string::npos);
    }
    EXPECT_TRUE(Imp::Delete(temp.Path("locked")));
    EXPECT_FALSE(Exists(temp.Native("locked")));

    // A folder that holds a locked file cannot go; it stays locked itself.
    MakeFolder(temp.Native("folder"));
    WriteFile(temp.Native("folder/pinned"), "x");
    ASSERT_TRUE(SetImmutable(temp.Native("folder/pinned"), true));
    Imp::SetLocked(temp.Path("folder"), true);
    EXPECT_FALSE(Imp::DeleteFolder(temp.Path("folder")));
    EXPECT_TRUE(HasImmutable(temp.Native("folder")));
    EXPECT_TRUE(Exists(temp.Native("folder/pinned")));
}

TEST(PMacFileSystemImpTest, LinksAreNeverLocked) {
    TempFolder temp;
    WriteFile(temp.Native("file"), "");
    MakeLink(temp.Native("file"), temp.Native("link"));
    EXPECT_FALSE(Imp::IsLocked(temp.Path("link")));
    Imp::SetLocked(temp.Path("link"), false);
    EXPECT_EQ(CodeOf([&] { Imp::SetLocked(temp.Path("link"), true); }), 40275);
    EXPECT_EQ(CodeOf([&] { Imp::IsLocked(temp.Path("missing")); }), 40275);
}

TEST(PMacFileSystemImpTest, HiddenItemsAreDotNamesOrCarryTheInvisibleFlag) {
    TempFolder temp;
    WriteFile(temp.Native(".dot"), "");
    WriteFile(temp.Native("plain"), "");
    WriteFile(temp.Native("flagged"), "");
    std::string info(32, '\0');
    info[8] = 0x40;  // kIsInvisible
    SetAttribute(temp.Native("flagged"), "user.com.apple.FinderInfo", info);
    EXPECT_TRUE(Imp::IsHidden(temp.Path(".dot")));
    EXPECT_FALSE(Imp::IsHidden(temp.Path("plain")));
    EXPECT_TRUE(Imp::IsHidden(temp.Path("flagged")));

    Imp::SetHidden(temp.Path("plain"), true);
    EXPECT_TRUE(Imp::IsHidden(temp.Path("plain")));
    std::string written = GetAttribute(temp.Native("plain"), "user.com.apple.FinderInfo");
    ASSERT_EQ(written.size(), 32u);
    EXPECT_EQ(static_cast<unsigned char>(written[8]), 0x40);
    Imp::SetHidden(temp.Path("plain"), false);
    EXPECT_FALSE(Imp::IsHidden(temp.Path("plain")));
    // Clearing a flag that was never set makes no attribute.
    WriteFile(temp.Native("bare"), "");
    Imp::SetHidden(temp.Path("bare"), false);
    EXPECT_EQ(GetAttribute(temp.Native("bare"), "user.com.apple.FinderInfo"), "<none>");
}

TEST(PMacFileSystemImpTest, AliasesAreSymbolicLinks) {
    TempFolder temp;
    WriteFile(temp.Native("file"), "");
    MakeLink(temp.Native("file"), temp.Native("link"));
    MakeLink(temp.Native("gone"), temp.Native("dangling"));
    EXPECT_TRUE(Imp::IsAlias(temp.Path("link")));
    EXPECT_FALSE(Imp::IsAlias(temp.Path("file")));
    EXPECT_FALSE(Imp::IsAlias(temp.Path("missing")));

    GPathName resolved;
    EXPECT_TRUE(Imp::ResolveAlias(temp.Path("link"), resolved));
    EXPECT_EQ(NativeOf(resolved), temp.Native("file"));
    EXPECT_FALSE(Imp::ResolveAlias(temp.Path("file"), resolved));
    EXPECT_EQ(CodeOf([&] { Imp::ResolveAlias(temp.Path("dangling"), resolved); }), 40010);
    EXPECT_FALSE(Imp::ResolveAliasLenient(temp.Path("dangling"), resolved));
    EXPECT_EQ(CodeOf([&] { Imp::ResolveAlias(temp.Path("missing"), resolved); }), 40064);
}

TEST(PMacFileSystemImpTest, ReadOnlyVolumes) {
    EXPECT_FALSE(Imp::IsOnReadOnlyVolume(P("/tmp")));
    EXPECT_EQ(CodeOf([] { Imp::IsOnReadOnlyVolume(P("/no/such/place")); }), 40275);
}

TEST(PMacFileSystemImpTest, RandomNumbersStayInRangeAndVary) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 64; ++i) {
        uint32_t n = Imp::RandomNumber(100000);
        EXPECT_LT(n, 100000u);
        seen.insert(n);
    }
    EXPECT_GT(seen.size(), 50u);
    EXPECT_EQ(Imp::RandomNumber(1), 0u);
}

TEST(PMacFileSystemImpTest, MoveToTrashFollowsTheFreedesktopLayout) {
    TempFolder temp;
    EnvScope data("XDG_DATA_HOME", temp.Native("data").c_str());
    WriteFile(temp.Native("report 1.pdf"), "first");
    Imp::MoveToTrash(temp.Path("report 1.pdf"));
    EXPECT_FALSE(Exists(temp.Native("report 1.pdf")));
    EXPECT_EQ(ReadFile(temp.Native("data/Trash/files/report 1.pdf")), "first");
    std::string info = ReadFile(temp.Native("data/Trash/info/report 1.pdf.trashinfo"));
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + temp.Native("") + "report%201.pdf\nDeletionDate=", 0), 0u)
        << info;
    EXPECT_EQ(ModeOf(temp.Native("data/Trash")), 0700);

    // A second item of that name gets a name of its own.
    WriteFile(temp.Native("report 1.pdf"), "second");
    Imp::MoveToTrash(temp.Path("report 1.pdf"));
    EXPECT_EQ(ReadFile(temp.Native("data/Trash/files/report 1.pdf.1")), "second");
    EXPECT_TRUE(Exists(temp.Native("data/Trash/info/report 1.pdf.1.trashinfo")));
    EXPECT_EQ(CodeOf([&] { Imp::MoveToTrash(temp.Path("missing")); }), 40275);
}

}  // namespace

namespace {

TEST(PMacFileSystemImpTest, MoveToTrashOnAnotherVolumeUsesThatVolumesTrash) {
    TempFolder home;
    TempFolder shm("/dev/shm");
    EnvScope data("XDG_DATA_HOME", home.Native("data").c_str());
    std::string trash = "/dev/shm/.Trash-" + std::to_string(::geteuid());
    bool hadTrash = Exists(trash);
    std::string name = shm.Native().substr(shm.Native().rfind('/') + 1) + "-item";
    WriteFile(shm.Native("item"), "x");
    ASSERT_EQ(::rename(shm.Native("item").c_str(), ("/dev/shm/" + name).c_str()), 0);
    Imp::MoveToTrash(P("/dev/shm/" + name));
    EXPECT_EQ(ReadFile(trash + "/files/" + name), "x");
    EXPECT_EQ(ModeOf(trash), 0700);
    std::string info = ReadFile(trash + "/info/" + name + ".trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + name + "\n", 0), 0u) << info;  // relative to the volume
    ::unlink((trash + "/files/" + name).c_str());
    ::unlink((trash + "/info/" + name + ".trashinfo").c_str());
    if (!hadTrash) std::filesystem::remove_all(trash);
}

}  // namespace

namespace {

TEST(PMacFileSystemImpTest, TheRootFolderIsNeverRemoved) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs as another user, for safety";
    // As nobody, so that a missing guard could remove nearly nothing.
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        try {
            bool removed = Imp::DeleteFolder(P("/")) || Imp::DeleteFolder(P("/.."));
            ::_exit(removed ? 1 : 0);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
