#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "PlatformFileTestSupport.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"
#include "support/SaveTargetSupport.h"

using namespace platformtest;
using Imp = PMacFileSystemImp;

namespace {

const char* const kFinderInfo = "user.com.apple.FinderInfo";
const char* const kResourceFork = "user.com.apple.ResourceFork";

std::string FinderInfo(const std::string& type, const std::string& creator) {
    std::string info(32, '\0');
    info.replace(0, 4, type);
    info.replace(4, 4, creator);
    return info;
}

time_t MTimeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

void SetMTime(const std::string& path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A file with the Mac metadata and a known date and mode.
void MakeMacFile(const std::string& path, const std::string& content) {
    WriteFile(path, content);
    SetAttribute(path, kFinderInfo, FinderInfo("TEXT", "ttxt"));
    SetAttribute(path, kResourceFork, std::string(3000, 'r'));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    SetMTime(path, 1000000000);
}

void ExpectMacFile(const std::string& path, const std::string& content) {
    EXPECT_EQ(ReadFile(path), content) << path;
    EXPECT_EQ(GetAttribute(path, kFinderInfo), FinderInfo("TEXT", "ttxt")) << path;
    EXPECT_EQ(GetAttribute(path, kResourceFork), std::string(3000, 'r')) << path;
    EXPECT_EQ(MTimeOf(path), 1000000000) << path;
    EXPECT_EQ(ModeOf(path), 0640) << path;
}

// The same checks through an independent reader of the attributes.
void ExpectFinderInfoByPython(const std::string& path) {
    if (!tooltest::RequireTool("python3")) return;
    std::string out = RunCommand("python3 -c \"import os,sys; print(os.getxattr(sys.argv[1], '" +
                                 std::string(kFinderInfo) + "')[:8].decode())\" '" + path + "'");
    EXPECT_EQ(out, "TEXTttxt") << path;
}

TEST(PMacFileSystemMoveTest, MoveFileWithinAVolume) {
    TempFolder temp;
    MakeMacFile(temp.Native("job.txt"), "content");
    GPathName moved;
    Imp::MoveFile(temp.Path("job.txt"), temp.Path("out/deeper"), moved, false);
    EXPECT_EQ(NativeOf(moved), temp.Native("out/deeper/job.txt"));
    EXPECT_FALSE(Exists(temp.Native("job.txt")));
    ExpectMacFile(temp.Native("out/deeper/job.txt"), "content");
}

TEST(PMacFileSystemMoveTest, MoveFileAcrossVolumesCopiesAndKeepsEverything) {
    TempFolder from("/tmp");
    TempFolder to("/dev/shm");
    ASSERT_FALSE(to.Native().empty());
    MakeMacFile(from.Native("job.txt"), std::string(3 << 20, 'x'));  // larger than one copy buffer
    GPathName moved;
    Imp::MoveFile(from.Path("job.txt"), to.Path(""), moved, false);
    EXPECT_EQ(NativeOf(moved), to.Native("job.txt"));
    EXPECT_FALSE(Exists(from.Native("job.txt")));
    ExpectMacFile(to.Native("job.txt"), std::string(3 << 20, 'x'));
    ExpectFinderInfoByPython(to.Native("job.txt"));
}

TEST(PMacFileSystemMoveTest, MovesKeepTheLockedFlag) {
    TempFolder from("/tmp");
    TempFolder to("/dev/shm");
    if (!CanLock(from.Native()) || !CanLock(to.Native()))
        GTEST_SKIP() << "the immutable flag needs privilege";
    WriteFile(from.Native("locked"), "x");
    ASSERT_TRUE(SetImmutable(from.Native("locked"), true));
    GPathName moved;
    Imp::MoveFile(from.Path("locked"), to.Path("in"), moved, false);
    EXPECT_FALSE(Exists(from.Native("locked")));
    EXPECT_TRUE(HasImmutable(to.Native("in/locked")));
    EXPECT_EQ(ReadFile(to.Native("in/locked")), "x");

    // A failed fallback leaves the source where it was, locked again: here
    // the source cannot be removed once copied (its folder is locked).
    MakeFolder(from.Native("pinned"));
    WriteFile(from.Native("pinned/file"), "y");
    ASSERT_TRUE(SetImmutable(from.Native("pinned/file"), true));
    ASSERT_TRUE(SetImmutable(from.Native("pinned"), true));
    EXPECT_NE(CodeOf([&] { Imp::MoveFile(from.Path("pinned/file"), to.Path("in"), moved, false); }), 0);
    EXPECT_TRUE(HasImmutable(from.Native("pinned/file")));
    EXPECT_EQ(ReadFile(from.Native("pinned/file")), "y");
}

TEST(PMacFileSystemMoveTest, MoveRejectsTheWrongKindAndExistingTargets) {
    TempFolder temp;
    MakeFolder(temp.Native("folder"));
    MakeFolder(temp.Native("dest"));
    WriteFile(temp.Native("file"), "new");
    WriteFile(temp.Native("dest/file"), "old");
    GPathName moved;
    EXPECT_EQ(CodeOf([&] { Imp::MoveFile(temp.Path("folder"), temp.Path("dest"), moved, false); }), 40010);
    EXPECT_EQ(CodeOf([&] { Imp::MoveFolder(temp.Path("file"), temp.Path("dest"), moved, false); }), 40010);
    EXPECT_EQ(CodeOf([&] { Imp::MoveFile(temp.Path("file"), temp.Path("dest"), moved, false); }), 40015);
    EXPECT_EQ(ReadFile(temp.Native("file")), "new");
    Imp::MoveFile(temp.Path("file"), temp.Path("dest"), moved, true);
    EXPECT_EQ(ReadFile(temp.Native("dest/file")), "new");
    EXPECT_FALSE(Exists(temp.Native("file")));
}

// A missing source is reported before the target is touched, even with
// overwrite: the item it would have replaced stays.
TEST(PMacFileSystemMoveTest, AMissingSourceLeavesTheTargetAlone) {
    TempFolder temp;
    for (const char* folder : {"dest", "dest/tree", "dest/tree/inner"}) MakeFolder(temp.Native(folder));
    WriteFile(temp.Native("dest/file"), "kept");
    WriteFile(temp.Native("dest/tree/inner/leaf"), "leaf");
    GPathName moved;
    EXPECT_EQ(CodeOf([&] { Imp::MoveFile(temp.Path("file"), temp.Path("dest"), moved, true); }), 40010);
    EXPECT_EQ(ReadFile(temp.Native("dest/file")), "kept");
    EXPECT_EQ(CodeOf([&] { Imp::MoveFolder(temp.Path("tree"), temp.Path("dest"), moved, true); }), 40010);
    EXPECT_EQ(ReadFile(temp.Native("dest/tree/inner/leaf")), "leaf");
    // Nor is a missing destination folder made for a move that cannot happen.
    EXPECT_EQ(CodeOf([&] { Imp::MoveFile(temp.Path("file"), temp.Path("new"), moved, true); }), 40010);
    EXPECT_FALSE(Exists(temp.Native("new")));
}

TEST(PMacFileSystemMoveTest, MoveIntoAnAliasGoesIntoItsTarget) {
    TempFolder temp;
    MakeFolder(temp.Native("real"));
    MakeLink(temp.Native("real"), temp.Native("alias"));
    WriteFile(temp.Native("file"), "x");
    GPathName moved;
    Imp::MoveFile(temp.Path("file"), temp.Path("alias"), moved, false);
    EXPECT_EQ(NativeOf(moved), temp.Native("real/file"));
    EXPECT_EQ(ReadFile(temp.Native("real/file")), "x");
}

TEST(PMacFileSystemMoveTest, MoveFolderAcrossVolumesCopiesTheTree) {
    TempFolder from("/tmp");
    TempFolder to("/dev/shm");
    MakeFolder(from.Native("tree"));
    MakeFolder(from.Native("tree/sub"));
    MakeMacFile(from.Native("tree/sub/file"), "deep");
    MakeLink("sub/file", from.Native("tree/link"));
    SetAttribute(from.Native("tree"), kFinderInfo, std::string(32, '\x01'));
    ASSERT_EQ(::chmod(from.Native("tree/sub").c_str(), 0750), 0);
    SetMTime(from.Native("tree/sub"), 1200000000);
    GPathName moved;
    Imp::MoveFolder(from.Path("tree"), to.Path("into"), moved, false);
    EXPECT_EQ(NativeOf(moved), to.Native("into/tree"));
    EXPECT_FALSE(Exists(from.Native("tree")));
    ExpectMacFile(to.Native("into/tree/sub/file"), "deep");
    EXPECT_EQ(ModeOf(to.Native("into/tree/sub")), 0750);
    EXPECT_EQ(MTimeOf(to.Native("into/tree/sub")), 1200000000);
    EXPECT_EQ(RunCommand("readlink '" + to.Native("into/tree/link") + "'"), "sub/file");
    EXPECT_EQ(GetAttribute(to.Native("into/tree"), kFinderInfo), std::string(32, '\x01'));
}

TEST(PMacFileSystemMoveTest, CopyFileKeepsDatesRightsAndMacMetadata) {
    TempFolder temp;
    MakeFolder(temp.Native("dest"));
    MakeMacFile(temp.Native("src"), "data");
    GPathName copied;
    Imp::CopyFile(temp.Path("src"), temp.Path("dest"), copied, false, true);
    EXPECT_EQ(NativeOf(copied), temp.Native("dest/src"));
    ExpectMacFile(temp.Native("dest/src"), "data");
    ExpectMacFile(temp.Native("src"), "data");
    EXPECT_EQ(CodeOf([&] { Imp::CopyFile(temp.Path("src"), temp.Path("dest"), copied, false, true); }),
              40015);
    WriteFile(temp.Native("src"), "newer");
    Imp::CopyFile(temp.Path("src"), temp.Path("dest"), copied, true, true);
    EXPECT_EQ(ReadFile(temp.Native("dest/src")), "newer");
}

TEST(PMacFileSystemMoveTest, CopyKeepsOrFollowsLinks) {
    TempFolder temp;
    WriteFile(temp.Native("target"), "behind the link");
    MakeLink("target", temp.Native("link"));
    MakeFolder(temp.Native("copy"));
    // Without following: a link with the same text.
    Imp::Copy(temp.Path("link"), temp.Path("copy/kept"), false, false);
    EXPECT_EQ(RunCommand("readlink '" + temp.Native("copy/kept") + "'"), "target");
    EXPECT_EQ(CodeOf([&] { Imp::Copy(temp.Path("link"), temp.Path("copy/kept"), false, false); }), 40015);
    // Following: the file behind it.
    Imp::Copy(temp.Path("link"), temp.Path("copy/followed"), false, true);
    struct stat st;
    ASSERT_EQ(::lstat(temp.Native("copy/followed").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(temp.Native("copy/followed")), "behind the link");
    // Following onto an existing link: written where it leads; it stays a link.
    WriteFile(temp.Native("other"), "replacement");
    Imp::Copy(temp.Path("other"), temp.Path("link"), true, true);
    EXPECT_EQ(RunCommand("readlink '" + temp.Native("link") + "'"), "target");
    EXPECT_EQ(ReadFile(temp.Native("target")), "replacement");
}

TEST(PMacFileSystemMoveTest, CopyLeavesTheCopyWritable) {
    TempFolder temp;
    WriteFile(temp.Native("readonly"), "x");
    ASSERT_EQ(::chmod(temp.Native("readonly").c_str(), 0444), 0);
    Imp::Copy(temp.Path("readonly"), temp.Path("copy"), false, false);
    EXPECT_EQ(::access(temp.Native("copy").c_str(), W_OK), 0);
}

TEST(PMacFileSystemMoveTest, FailedCopiesLeaveNothingBehind) {
    TempFolder temp;
    MakeFolder(temp.Native("tree"));
    WriteFile(temp.Native("tree/a"), "a");
    ASSERT_EQ(::mkfifo(temp.Native("tree/pipe").c_str(), 0600), 0);
    EXPECT_EQ(CodeOf([&] { Imp::CopyItemWithDates(temp.Path("tree"), temp.Path("copy")); }), 40275);
    EXPECT_FALSE(Exists(temp.Native("copy")));
    // A destination that exists is never written into.
    WriteFile(temp.Native("taken"), "mine");
    EXPECT_EQ(CodeOf([&] { Imp::CopyItemWithDates(temp.Path("tree/a"), temp.Path("taken")); }), 40275);
    EXPECT_EQ(ReadFile(temp.Native("taken")), "mine");
}

TEST(PMacFileSystemMoveTest, CopyIntoItsOwnSubfolderEnds) {
    TempFolder temp;
    MakeFolder(temp.Native("tree"));
    WriteFile(temp.Native("tree/a"), "a");
    Imp::CopyItemWithDates(temp.Path("tree"), temp.Path("tree/copy"));
    EXPECT_EQ(ReadFile(temp.Native("tree/copy/a")), "a");
    EXPECT_FALSE(Exists(temp.Native("tree/copy/copy")));
}

TEST(PMacFileSystemMoveTest, LinkTextsOfAnyLengthAreReadWhole) {
    TempFolder temp;
    std::string text = "x/" + std::string(1500, 'y');
    MakeLink(text, temp.Native("long"));
    GPathName target;
    Imp::ReadLink(temp.Path("long"), target);
    EXPECT_EQ(NativeOf(target), text);
    Imp::ReadLink(temp.Path("missing"), target);
    EXPECT_TRUE(target.IsEmpty());
    // A link to nothing still says where it leads, taken against its folder.
    EXPECT_EQ(NativeOf(Imp::GetLinkTarget(temp.Path("long"))), temp.Native(text));
}

TEST(PMacFileSystemMoveTest, SymbolicLinksAndAliases) {
    TempFolder temp;
    WriteFile(temp.Native("file"), "");
    Imp::CreateSymbolicLink(temp.Path("link"), P("file"));
    EXPECT_EQ(RunCommand("readlink '" + temp.Native("link") + "'"), "file");
    EXPECT_EQ(CodeOf([&] { Imp::CreateSymbolicLink(temp.Path("link"), P("other")); }), 40015);
    Imp::CreateAlias(temp.Path("alias"), temp.Path("file"), 0);
    EXPECT_EQ(RunCommand("readlink '" + temp.Native("alias") + "'"), temp.Native("file"));
    EXPECT_EQ(CodeOf([&] { Imp::CreateAlias(temp.Path("alias"), temp.Path("file"), 0); }), 40015);
}

TEST(PMacFileSystemMoveTest, RenameInPlace) {
    TempFolder temp;
    WriteFile(temp.Native("old.txt"), "x");
    MakeFolder(temp.Native("folder"));
    GPathName path = temp.Path("old.txt");
    Imp::RenameFile(path, GString("new.txt"), nullptr, false);
    EXPECT_EQ(NativeOf(path), temp.Native("new.txt"));
    EXPECT_EQ(ReadFile(temp.Native("new.txt")), "x");
    EXPECT_FALSE(Exists(temp.Native("old.txt")));

    GPathName missing = temp.Path("missing");
    EXPECT_EQ(CodeOf([&] { Imp::RenameFile(missing, GString("x"), nullptr, false); }), 40010);
    EXPECT_EQ(CodeOf([&] { Imp::RenameFile(path, GString("../escape"), nullptr, false); }), 40004);
    EXPECT_EQ(CodeOf([&] { Imp::RenameFile(path, GString(".."), nullptr, false); }), 40004);
    GPathName folder = temp.Path("folder");
    EXPECT_EQ(CodeOf([&] { Imp::RenameFile(folder, GString("x"), nullptr, false); }), 40010);
    Imp::RenameFolder(folder, GString("renamed"));
    EXPECT_EQ(NativeOf(folder), temp.Native("renamed"));
    // A rename never replaces what has the new name.
    WriteFile(temp.Native("other"), "y");
    EXPECT_EQ(CodeOf([&] { Imp::RenameFile(path, GString("other"), nullptr, false); }), 40275);
    EXPECT_EQ(ReadFile(temp.Native("other")), "y");
}

TEST(PMacFileSystemMoveTest, ReplaceItemPutsTheReplacementInPlace) {
    TempFolder temp;
    WriteFile(temp.Native("doc.xml"), "old");
    WriteFile(temp.Native(".~#~doc.xml"), "new");
    EXPECT_TRUE(Imp::ReplaceItem(temp.Path("doc.xml"), temp.Path(".~#~doc.xml")));
    EXPECT_EQ(ReadFile(temp.Native("doc.xml")), "new");
    EXPECT_FALSE(Exists(temp.Native(".~#~doc.xml")));
    EXPECT_EQ(CodeOf([&] { Imp::ReplaceItem(temp.Path("doc.xml"), temp.Path("missing")); }), 40275);
    EXPECT_EQ(ReadFile(temp.Native("doc.xml")), "new");
}

// The replacement is put in place as a save does: links lead on to the
// replaced file, a pipe or device is written into.
TEST(PMacFileSystemMoveTest, ReplaceItemWritesThroughPipesDevicesAndLinks) {
    TempFolder temp;
    TempFolder work;
    savetest::ExpectWritesThrough(temp.Native(), [&](const std::string& path) {
        WriteFile(work.Native("new"), "replaced");
        const bool replaced = CodeOf([&] { Imp::ReplaceItem(P(path), work.Path("new")); }) == 0;
        ::unlink(work.Native("new").c_str());
        return replaced;
    });
}

TEST(PMacFileSystemMoveTest, PermissionsAndFinderLabelsTravel) {
    TempFolder temp;
    WriteFile(temp.Native("a"), "");
    WriteFile(temp.Native("b"), "");
    MakeLink(temp.Native("b"), temp.Native("toB"));
    ASSERT_EQ(::chmod(temp.Native("a").c_str(), 02751), 0);
    Imp::CopyPermissions(temp.Path("a"), temp.Path("toB"));
    EXPECT_EQ(ModeOf(temp.Native("b")), 02751);

    std::string info(32, '\0');
    info[0] = 'T';
    info[8] = 0x04;  // custom icon
    info[9] = 0x0C;  // label colour 6
    SetAttribute(temp.Native("a"), kFinderInfo, info);
    SetAttribute(temp.Native("b"), kFinderInfo, FinderInfo("PDF ", "CARO"));
    Imp::CopyFinderInfo(temp.Path("a"), temp.Path("b"));
    std::string result = GetAttribute(temp.Native("b"), kFinderInfo);
    ASSERT_EQ(result.size(), 32u);
    EXPECT_EQ(result.substr(0, 8), "PDF CARO");  // type and creator stay
    EXPECT_EQ(result[8], 0x04);
    EXPECT_EQ(result[9], 0x0C);
}

}  // namespace

namespace {

TEST(PMacFileSystemMoveTest, AnItemMovedOrCopiedOntoItselfIsKept) {
    TempFolder temp;
    WriteFile(temp.Native("file"), "precious");
    MakeFolder(temp.Native("folder"));
    WriteFile(temp.Native("folder/inner"), "inner");
    MakeLink(temp.Native(""), temp.Native("here"));
    GPathName result;
    Imp::MoveFile(temp.Path("file"), temp.Path(""), result, true);
    EXPECT_EQ(NativeOf(result), temp.Native("file"));
    Imp::MoveFile(temp.Path("file"), temp.Path("here"), result, true);  // the same folder through a link
    Imp::MoveFolder(temp.Path("folder"), temp.Path(""), result, true);
    Imp::CopyFile(temp.Path("file"), temp.Path(""), result, true, true);
    Imp::Copy(temp.Path("file"), temp.Path("file"), true, false);
    Imp::Copy(temp.Path("file"), temp.Path("file"), true, true);
    EXPECT_EQ(ReadFile(temp.Native("file")), "precious");
    EXPECT_EQ(ReadFile(temp.Native("folder/inner")), "inner");
    EXPECT_EQ(CodeOf([&] { Imp::CopyFile(temp.Path("file"), temp.Path(""), result, false, true); }), 40015);
    // A hard link elsewhere is another entry: the move goes ahead.
    MakeFolder(temp.Native("other"));
    ASSERT_EQ(::link(temp.Native("file").c_str(), temp.Native("other/file").c_str()), 0);
    Imp::MoveFile(temp.Path("file"), temp.Path("other"), result, true);
    EXPECT_FALSE(Exists(temp.Native("file")));
    EXPECT_EQ(ReadFile(temp.Native("other/file")), "precious");
}

}  // namespace

namespace {

TEST(PMacFileSystemMoveTest, AFolderIsNeverMovedIntoItsOwnTree) {
    TempFolder temp;
    MakeFolder(temp.Native("tree"));
    MakeFolder(temp.Native("tree/sub"));
    WriteFile(temp.Native("tree/sub/file"), "kept");
    MakeLink(temp.Native("tree/sub"), temp.Native("toSub"));
    GPathName result;
    EXPECT_EQ(CodeOf([&] { Imp::MoveFolder(temp.Path("tree"), temp.Path("tree/sub"), result, true); }),
              40026);
    EXPECT_EQ(CodeOf([&] { Imp::MoveFolder(temp.Path("tree"), temp.Path("toSub"), result, true); }), 40026);
    EXPECT_EQ(ReadFile(temp.Native("tree/sub/file")), "kept");
    EXPECT_FALSE(Exists(temp.Native("tree/sub/tree")));
    // A link to a folder moves as the link.
    MakeLink(temp.Native("tree"), temp.Native("tree/sub/up"));
    Imp::MoveFolder(temp.Path("tree/sub/up"), temp.Path("tree"), result, false);
    EXPECT_EQ(RunCommand("readlink '" + temp.Native("tree/up") + "'"), temp.Native("tree"));
}

}  // namespace
