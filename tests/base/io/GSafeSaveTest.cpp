#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GSafeSave.h"
#include "support/FileSizeLimit.h"
#include "support/FileTestSupport.h"
#include "support/SaveTargetSupport.h"

namespace {

using filetest::Names;
using filetest::TempFolder;

GBuffer Bytes(const std::string& s) { return GBuffer(s.data(), static_cast<int>(s.size())); }

using filetest::FileSizeLimit;

TEST(GSafeSave, WritesNewFilesAndReplacesOldOnesWhole) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string target = folder.Native("prefs.uprefs");
    GSafeSave::WriteFile(folder.Path("prefs.uprefs"), Bytes("first"));
    EXPECT_EQ(filetest::ReadFile(target), "first");
    // New files are private.
    EXPECT_EQ(filetest::ModeOf(target), 0600u);

    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    GSafeSave::WriteFile(folder.Path("prefs.uprefs"), Bytes("second, longer than the first"));
    EXPECT_EQ(filetest::ReadFile(target), "second, longer than the first");
    EXPECT_EQ(filetest::ModeOf(target), 0640u);
    GSafeSave::WriteFile(folder.Path("prefs.uprefs"), Bytes(""));
    EXPECT_EQ(filetest::ReadFile(target), "");
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{"prefs.uprefs"});
}

TEST(GSafeSave, MakesMissingFoldersAndFitsLongNames) {
    TempFolder folder;
    // A name of 255 bytes leaves no room for a suffix: the new file's name
    // must be short of its own.
    const std::string name(255, 'n');
    GPathName target = folder.Path("a/b/" + name);
    GSafeSave::WriteFile(target, Bytes("x"), GSafeSave::kMakeFolders);
    EXPECT_EQ(filetest::ReadFile(folder.Native("a/b/" + name)), "x");
    GSafeSave::WriteFile(target, Bytes("y"));
    EXPECT_EQ(filetest::ReadFile(folder.Native("a/b/" + name)), "y");
    EXPECT_EQ(Names(folder.Native("a/b")), std::vector<std::string>{name});
}

TEST(GSafeSave, WriteFailurePartWayKeepsTheOldFileAndLeavesNoNewFile) {
    TempFolder folder;
    const std::string target = folder.Native("prefs.uprefs");
    filetest::WriteFile(target, "old contents");
    const std::string big(100000, 'z');
    int32_t code = 0;
    {
        FileSizeLimit limit(4096);
        code = filetest::CodeOf([&] { GSafeSave::WriteFile(folder.Path("prefs.uprefs"), Bytes(big)); });
    }
    EXPECT_EQ(code, GExceptionCode::kUNIXSystemError);
    EXPECT_EQ(filetest::ReadFile(target), "old contents");
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{"prefs.uprefs"});
}

TEST(GSafeSave, ProcessKilledMidWriteLosesNothing) {
    TempFolder folder;
    const std::string target = folder.Native("prefs.uprefs");
    filetest::WriteFile(target, "old contents");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGXFSZ ends the process inside the write.
        struct rlimit lowered;
        getrlimit(RLIMIT_FSIZE, &lowered);
        lowered.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &lowered);
        ::signal(SIGXFSZ, SIG_DFL);
        try {
            GSafeSave::WriteFile(filetest::P(target), Bytes(std::string(100000, 'z')));
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(filetest::ReadFile(target), "old contents");
}

TEST(GSafeSave, FailuresLeaveEverythingAsItWas) {
    TempFolder folder;
    filetest::MakeFolder(folder.Native("folder"));
    filetest::WriteFile(folder.Native("folder/inside"), "kept");
    filetest::WriteFile(folder.Native("file"), "plain");
    struct Case {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        {"a folder in the way", folder.Native("folder")},
        {"a file where a folder should be", folder.Native("file/below")},
    };
    for (const Case& c : cases) {
        EXPECT_NE(filetest::CodeOf([&] { GSafeSave::WriteFile(filetest::P(c.target), Bytes("new")); }), 0)
            << c.name;
    }
    EXPECT_EQ(filetest::ReadFile(folder.Native("folder/inside")), "kept");
    EXPECT_EQ(filetest::ReadFile(folder.Native("file")), "plain");
    EXPECT_EQ(Names(folder.Native()), (std::vector<std::string>{"file", "folder"}));
    EXPECT_EQ(filetest::CodeOf([&] { GSafeSave::WriteFile(GPathName("relative/name"), Bytes("x")); }),
              GExceptionCode::kInvalidPath);
}

// Unasked, a save makes no folder.
TEST(GSafeSave, AMissingFolderFailsTheSaveAndIsNotMade) {
    TempFolder folder;
    EXPECT_NE(
        filetest::CodeOf([&] { GSafeSave::WriteFile(folder.Path("missing/deeper/x.xml"), Bytes("x")); }), 0);
    EXPECT_TRUE(Names(folder.Native()).empty());
}

TEST(GSafeSave, SavesWriteThroughPipesDevicesAndLinks) {
    TempFolder folder;
    savetest::ExpectWritesThrough(folder.Native(), [](const std::string& path) {
        return filetest::CodeOf([&] { GSafeSave::WriteFile(filetest::P(path), Bytes("bytes")); }) == 0;
    });
}

TEST(GSafeSave, ALinkedTargetKeepsItsLink) {
    TempFolder folder;
    filetest::WriteFile(folder.Native("real"), "old");
    filetest::MakeLink(folder.Native("real"), folder.Native("link"));
    GSafeSave::WriteFile(folder.Path("link"), Bytes("new"));
    struct stat st;
    ASSERT_EQ(::lstat(folder.Native("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(filetest::ReadFile(folder.Native("real")), "new");
}

}  // namespace
