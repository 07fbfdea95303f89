#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "PlatformFileTestSupport.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"

using namespace platformtest;
using Imp = PMacFileSystemImp;

namespace {

std::string Standard(int32_t domain, int32_t kind, bool create = false) {
    GPathName out;
    Imp::GetStandardFolder(domain, kind, out, create);
    return NativeOf(out);
}

TEST(PMacFileSystemFoldersTest, StandardFoldersFollowTheXDGLayout) {
    TempFolder temp;
    EnvScope home("HOME", temp.Native("home").c_str());
    EnvScope config("XDG_CONFIG_HOME", temp.Native("config").c_str());
    EnvScope data("XDG_DATA_HOME", nullptr);
    EnvScope tmp("TMPDIR", nullptr);
    EXPECT_EQ(Standard(1, Imp::kHomeFolder), temp.Native("home"));
    EXPECT_EQ(Standard(1, Imp::kPreferencesFolder), temp.Native("config"));
    EXPECT_EQ(Standard(1, Imp::kApplicationSupportFolder), temp.Native("home/.local/share"));
    EXPECT_EQ(Standard(1, Imp::kTrashFolder), temp.Native("home/.local/share/Trash/files"));
    EXPECT_EQ(Standard(1, Imp::kDocumentsFolder), temp.Native("home/Documents"));
    EXPECT_EQ(Standard(2, Imp::kSystemFolder), "/System");
    EXPECT_EQ(Standard(1, Imp::kTemporaryFolder), "/tmp");
    EXPECT_EQ(Standard(2, Imp::kPreferencesFolder), "/etc/xdg");

    // The user's own folder names, from user-dirs.dirs.
    MakeFolder(temp.Native("config"));
    WriteFile(temp.Native("config/user-dirs.dirs"),
              "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(Standard(1, Imp::kDesktopFolder), temp.Native("home/Schreibtisch"));
    EXPECT_EQ(Standard(1, Imp::kDocumentsFolder), "/srv/docs");

    // Made when asked, for the user alone.
    EXPECT_EQ(Standard(1, Imp::kApplicationSupportFolder, true), temp.Native("home/.local/share"));
    EXPECT_EQ(ModeOf(temp.Native("home/.local/share")), 0700);
    EXPECT_EQ(ModeOf(temp.Native("home/.local")), 0700);
}

TEST(PMacFileSystemFoldersTest, StandardFolderErrors) {
    GPathName out;
    EXPECT_EQ(CodeOf([&] { Imp::GetStandardFolder(3, Imp::kHomeFolder, out, false); }), 40276);
    EXPECT_EQ(CodeOf([&] { Imp::GetStandardFolder(1, 10, out, false); }), 40277);
    EXPECT_EQ(CodeOf([&] { Imp::GetStandardFolder(1, 0, out, false); }), 40277);
    EXPECT_EQ(CodeOf([&] { Imp::GetStandardFolder(2, Imp::kDesktopFolder, out, false); }), 40275);
}

TEST(PMacFileSystemFoldersTest, TheDebugFolderIsPrivateToTheUser) {
    TempFolder temp;
    EnvScope cache("XDG_CACHE_HOME", temp.Native("cache").c_str());
    UmaskScope mask(0);
    GPathName folder;
    Imp::GetDebugFolder(folder);
    EXPECT_EQ(NativeOf(folder), temp.Native("cache/OrvantaDebug"));
    EXPECT_EQ(ModeOf(temp.Native("cache/OrvantaDebug")), 0700);
    EXPECT_EQ(ModeOf(temp.Native("cache")), 0700);

    // A folder made there by others, or open to them, is not used.
    ASSERT_EQ(::chmod(temp.Native("cache/OrvantaDebug").c_str(), 0777), 0);
    EXPECT_EQ(CodeOf([&] { Imp::GetDebugFolder(folder); }), 40064);
    ASSERT_EQ(::rmdir(temp.Native("cache/OrvantaDebug").c_str()), 0);
    MakeFolder(temp.Native("elsewhere"));
    MakeLink(temp.Native("elsewhere"), temp.Native("cache/OrvantaDebug"));
    EXPECT_EQ(CodeOf([&] { Imp::GetDebugFolder(folder); }), 40064);
}

TEST(PMacFileSystemFoldersTest, BundlesAndFrameworks) {
    TempFolder temp;
    ASSERT_EQ(::system(("mkdir -p '" + temp.Native("Tool.app/Contents/MacOS") + "' '" +
                        temp.Native("Plain/Contents") + "' '" + temp.Native("Kit.framework/Versions") + "'")
                           .c_str()),
              0);
    WriteFile(temp.Native("Tool.app/Contents/MacOS/tool"), "");
    WriteFile(temp.Native("Tool.app/Contents/Info.plist"),
              "<?xml version=\"1.0\"?>\n<plist><dict>\n<key>CFBundleExecutable</key>\n"
              "\t<string>tool</string>\n</dict></plist>\n");
    WriteFile(temp.Native("Plain/Contents/PkgInfo"), "APPL????");
    WriteFile(temp.Native("Kit.framework/Versions/lib"), "");

    EXPECT_TRUE(Imp::IsBundle(temp.Path("Tool.app")));
    EXPECT_TRUE(Imp::IsBundle(temp.Path("Plain")));
    EXPECT_FALSE(Imp::IsBundle(temp.Path("Kit.framework")));
    EXPECT_TRUE(Imp::IsFramework(temp.Path("Kit.framework")));
    EXPECT_FALSE(Imp::IsFramework(temp.Path("Tool.app")));
    EXPECT_TRUE(Imp::IsPackage(temp.Path("Tool.app")));

    GPathName found;
    Imp::GetEnclosingBundle(temp.Path("Tool.app/Contents/MacOS/tool"), found);
    EXPECT_EQ(NativeOf(found), temp.Native("Tool.app"));
    Imp::GetEnclosingFramework(temp.Path("Kit.framework/Versions/lib"), found);
    EXPECT_EQ(NativeOf(found), temp.Native("Kit.framework"));
    WriteFile(temp.Native("loose"), "");
    EXPECT_EQ(CodeOf([&] { Imp::GetEnclosingBundle(temp.Path("loose"), found); }), 40061);
    EXPECT_EQ(CodeOf([&] { Imp::GetEnclosingFramework(temp.Path("loose"), found); }), 40062);

    Imp::GetBundleExecutable(temp.Path("Tool.app"), found);
    EXPECT_EQ(NativeOf(found), temp.Native("Tool.app/Contents/MacOS/tool"));
    EXPECT_EQ(CodeOf([&] { Imp::GetBundleExecutable(temp.Path("Plain"), found); }), 40010);
}

TEST(PMacFileSystemFoldersTest, PlacesOfTheRunningProgram) {
    std::string executable = RunCommand("readlink /proc/" + std::to_string(::getpid()) + "/exe");
    std::string folder = executable.substr(0, executable.rfind('/'));
    GPathName out;
    Imp::GetApplicationLocation(out);
    EXPECT_EQ(NativeOf(out), executable);
    Imp::GetResourcesFolder(out);
    EXPECT_EQ(NativeOf(out), folder + "/Resources");
    Imp::GetLibraryLocation(out);
    EXPECT_TRUE(Exists(NativeOf(out))) << NativeOf(out);
    Imp::GetCurrentFolder(out);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(NativeOf(out), cwd);
    Imp::GetTempFolder(out);
    EXPECT_EQ(NativeOf(out), "/tmp");
}

}  // namespace
