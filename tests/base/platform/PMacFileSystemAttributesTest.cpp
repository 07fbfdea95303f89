#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <string>

#include "PlatformFileTestSupport.h"
#include "base/core/GArray.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GFileType.h"
#include "base/io/GFileTypeRegistry.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PPathText.h"
#include "support/ThreadTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace platformtest;
using Imp = PMacFileSystemImp;

namespace {

const char* const kFinderInfo = "user.com.apple.FinderInfo";

std::string Text(const GString& text) { return PPathText::ToBytes(text); }

struct Rights {
    bool read = false;
    bool write = false;
    bool execute = false;
};

Rights RightsOf(const GPathName& path, int32_t who) {
    Rights r;
    Imp::GetAccessRights(path, who, &r.read, &r.write, &r.execute);
    return r;
}

// Runs f in a child with the identity of nobody; its exit code.
int AsNobody(const std::function<int()>& f) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        int code = 98;
        try {
            code = f();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PMacFileSystemAttributesTest, AccessRightsOfEachClass) {
    TempFolder temp;
    WriteFile(temp.Native("f"), "");
    ASSERT_EQ(::chmod(temp.Native("f").c_str(), 0754), 0);
    struct Case {
        int32_t who;
        bool r, w, x;
    };
    const Case cases[] = {{1, true, true, true},
                          {2, true, false, true},
                          {4, true, false, false},
                          {3, false, false, false},
                          {0, false, false, false}};
    for (const Case& c : cases) {
        Rights r = RightsOf(temp.Path("f"), c.who);
        EXPECT_EQ(r.read, c.r) << c.who;
        EXPECT_EQ(r.write, c.w) << c.who;
        EXPECT_EQ(r.execute, c.x) << c.who;
    }
    // The process's own rights are the kernel's answer.
    Rights mine = RightsOf(temp.Path("f"), 8);
    EXPECT_EQ(mine.write, ::access(temp.Native("f").c_str(), W_OK) == 0);
    Imp::GetAccessRights(temp.Path("f"), 1, nullptr, nullptr, nullptr);  // no outputs asked for
}

TEST(PMacFileSystemAttributesTest, SetAccessRightsChangesOnlyTheChosenClasses) {
    TempFolder temp;
    WriteFile(temp.Native("f"), "");
    ASSERT_EQ(::chmod(temp.Native("f").c_str(), 0640), 0);
    // The process owns the file: 8 stands for the owner alone.
    Imp::SetAccessRights(temp.Path("f"), 8, true, false, true);
    EXPECT_EQ(ModeOf(temp.Native("f")), 0540);
    Imp::SetAccessRights(temp.Path("f"), 2 | 4, true, true, false);
    EXPECT_EQ(ModeOf(temp.Native("f")), 0566);
    MakeFolder(temp.Native("d"));
    ASSERT_EQ(::chmod(temp.Native("d").c_str(), 03755), 0);
    Imp::SetAccessRights(temp.Path("d"), 4, false, false, false);
    EXPECT_EQ(ModeOf(temp.Native("d")), 03750);  // set-group-id and sticky bits stay
    if (tooltest::RequireTool("stat")) {
        EXPECT_EQ(RunCommand("stat -c %a '" + temp.Native("d") + "'"), "3750");
    }
}

TEST(PMacFileSystemAttributesTest, SetWritableForAProcessThatMayNotWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
    TempFolder temp;
    ASSERT_EQ(::chmod(temp.Native().c_str(), 0777), 0);
    WriteFile(temp.Native("f"), "");
    ASSERT_EQ(::chown(temp.Native("f").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(temp.Native("f").c_str(), 0444), 0);
    GPathName path = temp.Path("f");
    EXPECT_EQ(AsNobody([&] {
                  Imp::SetWritable(path, true);
                  return 0;
              }),
              0);
    EXPECT_EQ(ModeOf(temp.Native("f")), 0644);
}

TEST(PMacFileSystemAttributesTest, SetWritableFalseRemovesWritingAndLocks) {
    TempFolder temp;
    if (!CanLock(temp.Native())) GTEST_SKIP() << "the immutable flag needs privilege";
    WriteFile(temp.Native("f"), "");
    ASSERT_EQ(::chmod(temp.Native("f").c_str(), 0664), 0);
    Imp::SetWritable(temp.Path("f"), false);
    EXPECT_EQ(ModeOf(temp.Native("f")), 0464);
    EXPECT_TRUE(HasImmutable(temp.Native("f")));
    EXPECT_EQ(Imp::GetLockState(temp.Path("f")), 2);
    EXPECT_TRUE(Imp::IsReadOnly(temp.Path("f")));
    Imp::SetWritable(temp.Path("f"), true);
    EXPECT_FALSE(HasImmutable(temp.Native("f")));
    EXPECT_EQ(Imp::GetLockState(temp.Path("f")), 1);
}

TEST(PMacFileSystemAttributesTest, IsReadOnlyWhileAnotherProcessHoldsALock) {
    if (!HaveTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is not installed");
    TempFolder temp;
    WriteFile(temp.Native("f"), "data");
    EXPECT_FALSE(Imp::IsReadOnly(temp.Path("f")));
    std::string ready = temp.Native("ready");
    std::string script =
        "import fcntl,os,time,sys; f=open(sys.argv[1],'r+'); fcntl.lockf(f, fcntl.LOCK_SH); "
        "open(sys.argv[2],'w').close(); time.sleep(30)";
    pid_t child = ::fork();
    if (child == 0) {
        ::execlp("python3", "python3", "-c", script.c_str(), temp.Native("f").c_str(), ready.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_TRUE(threadtest::WaitFor([&] { return Exists(ready); }));
    EXPECT_TRUE(Imp::IsReadOnly(temp.Path("f")));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(Imp::IsReadOnly(temp.Path("f")));
}

TEST(PMacFileSystemAttributesTest, ModificationDatesRoundTripAsUTC) {
    TempFolder temp;
    {
        EnvScope zone("TZ", "Europe/Berlin");
        ::tzset();
        WriteFile(temp.Native("f"), "");
        GDateValue date(15, 6, 2021, 10, 20, 30, 1, 0, 0);
        date.Set(15, 6, 2021, 10, 20, 30, true);
        Imp::SetModificationDate(temp.Path("f"), date);
        // 2021-06-15 10:20:30 UTC
        EXPECT_EQ(RunCommand("stat -c %Y '" + temp.Native("f") + "'"), "1623752430");
        GDateValue read;
        Imp::GetModificationDate(temp.Path("f"), read);
        EXPECT_EQ(read.Compare(date), 0);
        EXPECT_EQ(read.hour, 10);
        // Read from one item and written to another, the instant stays.
        WriteFile(temp.Native("g"), "");
        Imp::SetModificationDate(temp.Path("g"), read);
        EXPECT_EQ(RunCommand("stat -c %Y '" + temp.Native("g") + "'"), "1623752430");
        EXPECT_EQ(CodeOf([&] { Imp::GetModificationDate(temp.Path("missing"), read); }), 40278);
    }
    ::tzset();
}

TEST(PMacFileSystemAttributesTest, CreationDatesAreBirthTimesAndCannotBeChanged) {
    TempFolder temp;
    WriteFile(temp.Native("f"), "");
    GDateValue created;
    Imp::GetCreationDate(temp.Path("f"), created);
    std::string birth = RunCommand("stat -c %W '" + temp.Native("f") + "'");
    std::string expected =
        birth == "0" || birth == "-" ? RunCommand("stat -c %Y '" + temp.Native("f") + "'") : birth;
    struct tm fields = {};
    fields.tm_year = created.year - 1900;
    fields.tm_mon = created.month - 1;
    fields.tm_mday = created.day;
    fields.tm_hour = created.hour;
    fields.tm_min = created.minute;
    fields.tm_sec = created.second;
    EXPECT_EQ(std::to_string(::timegm(&fields)), expected);
    // Setting the date it has is no change; another one fails.
    Imp::SetCreationDate(temp.Path("f"), created);
    GDateValue other = created;
    other.AddDays(-1);
    EXPECT_EQ(CodeOf([&] { Imp::SetCreationDate(temp.Path("f"), other); }), 40275);
    EXPECT_EQ(CodeOf([&] { Imp::GetCreationDate(temp.Path("missing"), created); }), 40278);
}

TEST(PMacFileSystemAttributesTest, TypeAndCreatorLiveInTheFinderInfo) {
    TempFolder temp;
    WriteFile(temp.Native("f"), "");
    Imp::SetTypeAndCreator(temp.Path("f"), 0x74747874 /* ttxt */, 0x54455854 /* TEXT */);
    std::string info = GetAttribute(temp.Native("f"), kFinderInfo);
    ASSERT_EQ(info.size(), 32u);
    EXPECT_EQ(info.substr(0, 8), "TEXTttxt");
    if (tooltest::RequireTool("python3")) {
        EXPECT_EQ(
            RunCommand("python3 -c \"import os,sys; v=os.getxattr(sys.argv[1],'" + std::string(kFinderInfo) +
                       "'); print(len(v), v[:4].decode(), v[4:8].decode())\" '" + temp.Native("f") + "'"),
            "32 TEXT ttxt");
    }
    uint32_t creator = 0;
    uint32_t type = 0;
    Imp::GetTypeAndCreator(temp.Path("f"), creator, type);
    EXPECT_EQ(creator, 0x74747874u);
    EXPECT_EQ(type, 0x54455854u);
    // Other bytes of the Finder info stay as they were.
    std::string flagged(32, '\0');
    flagged[8] = 0x40;
    SetAttribute(temp.Native("f"), kFinderInfo, flagged);
    Imp::SetTypeAndCreator(temp.Path("f"), 0x43415241, 0x50444620);
    EXPECT_EQ(GetAttribute(temp.Native("f"), kFinderInfo)[8], 0x40);
    MakeFolder(temp.Native("d"));
    Imp::GetTypeAndCreator(temp.Path("d"), creator, type);
    EXPECT_EQ(creator, 0u);
    EXPECT_EQ(type, 0u);
}

TEST(PMacFileSystemAttributesTest, BusyTypesOfTheFinder) {
    TempFolder temp;
    struct Case {
        const char* type;
        bool busy;
    };
    const Case cases[] = {{"brok", true}, {"bzy ", true}, {"bzy?", true}, {"bzy@", false}, {"TEXT", false}};
    for (const Case& c : cases) {
        WriteFile(temp.Native("f"), "");
        std::string info(32, '\0');
        info.replace(0, 4, c.type);
        SetAttribute(temp.Native("f"), kFinderInfo, info);
        EXPECT_EQ(Imp::IsBusy(temp.Path("f")), c.busy) << c.type;
    }
    EXPECT_FALSE(Imp::IsBusy(temp.Path("missing")));
}

TEST(PMacFileSystemAttributesTest, MacFileInfoComesFromTheCodesOrTheExtension) {
    TempFolder temp;
    WriteFile(temp.Native("notes.pdf"), "");
    const GFileType* byExtension = Imp::GetMacFileInfo(temp.Path("notes.pdf"));
    ASSERT_NE(byExtension, nullptr);
    EXPECT_EQ(Text(byExtension->GetExtension()), "pdf");
    // "LMAN"/"TEXT" counts as no codes.
    std::string info(32, '\0');
    info.replace(0, 8, "TEXTLMAN");
    SetAttribute(temp.Native("notes.pdf"), kFinderInfo, info);
    EXPECT_EQ(Imp::GetMacFileInfo(temp.Path("notes.pdf")),
              GFileTypeRegistry::FindByExtension(GString("pdf")));
    info.replace(0, 8, "TEXTttxt");
    SetAttribute(temp.Native("notes.pdf"), kFinderInfo, info);
    const GFileType* byCodes = Imp::GetMacFileInfo(temp.Path("notes.pdf"));
    ASSERT_NE(byCodes, nullptr);
    EXPECT_EQ(byCodes->GetType(), 0x54455854u);
    EXPECT_NE(Imp::GetMacFileInfo(temp.Path("missing.pdf")), nullptr);
}

TEST(PMacFileSystemAttributesTest, SetMacFileInfoRenamesOnlyWhenAsked) {
    TempFolder temp;
    const GFileType* pdf = GFileTypeRegistry::FindByExtension(GString("pdf"));
    ASSERT_NE(pdf, nullptr);
    WriteFile(temp.Native("doc.txt"), "x");
    GPathName path = temp.Path("doc.txt");
    Imp::SetMacFileInfo(path, pdf, false);
    EXPECT_EQ(NativeOf(path), temp.Native("doc.txt"));
    uint32_t creator = 0;
    uint32_t type = 0;
    Imp::GetTypeAndCreator(path, creator, type);
    EXPECT_EQ(type, pdf->GetType());
    Imp::SetMacFileInfo(path, pdf, true);
    EXPECT_EQ(NativeOf(path), temp.Native("doc.pdf"));
    EXPECT_EQ(ReadFile(temp.Native("doc.pdf")), "x");
    MakeFolder(temp.Native("folder.pdf"));
    GPathName folder = temp.Path("folder.pdf");
    EXPECT_EQ(CodeOf([&] { Imp::SetMacFileInfo(folder, pdf, false); }), 40032);
}

TEST(PMacFileSystemAttributesTest, SameFileMeansSameDeviceAndInode) {
    TempFolder temp;
    WriteFile(temp.Native("a"), "x");
    WriteFile(temp.Native("b"), "x");
    ASSERT_EQ(::link(temp.Native("a").c_str(), temp.Native("hard").c_str()), 0);
    MakeLink(temp.Native("a"), temp.Native("soft"));
    for (bool byIdentity : {false, true}) {
        EXPECT_TRUE(Imp::IsSameFile(temp.Path("a"), temp.Path("hard"), byIdentity));
        EXPECT_TRUE(Imp::IsSameFile(temp.Path("a"), temp.Path("soft"), byIdentity));
        EXPECT_FALSE(Imp::IsSameFile(temp.Path("a"), temp.Path("b"), byIdentity));
        EXPECT_FALSE(Imp::IsSameFile(temp.Path("a"), temp.Path("missing"), byIdentity));
    }
}

TEST(PMacFileSystemAttributesTest, RemovableDevicesAreKindFive) {
    TempFolder tmp("/tmp");
    TempFolder sys("/tmp");
    WriteFile(tmp.Native("a"), "");
    struct stat st;
    ASSERT_EQ(::stat(tmp.Native("a").c_str(), &st), 0);
    const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    // A partition's folder lies inside its disk's, which says "removable".
    ASSERT_EQ(::mkdir(sys.Native("disk").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(sys.Native("disk/part").c_str(), 0755), 0);
    WriteFile(sys.Native("disk/part/partition"), "1\n");
    ASSERT_EQ(::symlink("disk/part", sys.Native(device).c_str()), 0);
    struct Case {
        const char* removable;
        int32_t kind;
    } cases[] = {{"1\n", 5}, {"0\n", 1}};
    Imp::SetBlockDeviceFolder(sys.Native());
    for (const Case& c : cases) {
        WriteFile(sys.Native("disk/removable"), c.removable);
        EXPECT_EQ(Imp::GetVolumeKind(tmp.Path("a")), c.kind) << c.removable;
    }
    // A whole disk says it itself.
    ASSERT_EQ(::unlink(sys.Native("disk/part/partition").c_str()), 0);
    WriteFile(sys.Native("disk/part/removable"), "1\n");
    EXPECT_EQ(Imp::GetVolumeKind(tmp.Path("a")), 5);
    Imp::SetBlockDeviceFolder(std::string());
    EXPECT_EQ(Imp::GetVolumeKind(tmp.Path("a")), 1);
}

TEST(PMacFileSystemAttributesTest, VolumesAreDevices) {
    TempFolder tmp("/tmp");
    TempFolder shm("/dev/shm");
    WriteFile(tmp.Native("a"), "");
    WriteFile(tmp.Native("b"), "");
    WriteFile(shm.Native("c"), "");
    EXPECT_TRUE(Imp::IsOnSameVolume(tmp.Path("a"), tmp.Path("b")));
    EXPECT_FALSE(Imp::IsOnSameVolume(tmp.Path("a"), shm.Path("c")));
    EXPECT_EQ(Imp::GetVolumeKind(tmp.Path("a")), 1);
    EXPECT_EQ(Imp::GetVolumeKind(shm.Path("c")), 1);

    GString name;
    ASSERT_TRUE(Imp::GetVolumeName(P("/"), name));
    EXPECT_EQ(Text(name), "Root");
    ASSERT_TRUE(Imp::GetVolumeName(shm.Path("c"), name));
    EXPECT_EQ(Text(name), "shm");
    EXPECT_FALSE(Imp::GetVolumeName(P("/no/such/place"), name));
    GString folder;
    ASSERT_TRUE(Imp::FindVolumeByName(GString("shm"), folder));
    EXPECT_EQ(Text(folder), "/dev/shm");
    ASSERT_TRUE(Imp::FindVolumeByName(GString("Root"), folder));
    EXPECT_EQ(Text(folder), "/");
    EXPECT_FALSE(Imp::FindVolumeByName(GString("NoSuchVolume"), folder));
    EXPECT_TRUE(folder.IsEmpty());
    // No network shares are mounted here.
    GArray<GString> urls;
    Imp::GetRemountURLs(urls);
    EXPECT_EQ(urls.GetCount(), 0);
}

TEST(PMacFileSystemAttributesTest, PathNamesAskTheMountTable) {
    // The platform start has made the path names ask this layer.
    GPathName path;
    path.SetFileSpecString(GString("/shm/x"));
    EXPECT_EQ(NativeOf(path), "/dev/shm/x");
    path.SetFileSpecString(GString("/Root/home/x"));
    EXPECT_EQ(NativeOf(path), "/home/x");
    EXPECT_EQ(Text(P("/home/x").GetFileSpecString()), "/Root/home/x");
}

TEST(PMacFileSystemAttributesTest, OwnerQueries) {
    TempFolder temp;
    WriteFile(temp.Native("f"), "");
    uint32_t user = 1;
    uint32_t group = 1;
    Imp::GetOwner(temp.Path("f"), user, group);
    EXPECT_EQ(user, ::geteuid());
    EXPECT_EQ(group, ::getegid());
    EXPECT_TRUE(Imp::IsOwnedByCurrentUser(temp.Path("f")));
    EXPECT_TRUE(Imp::IsOwnedByCurrentUserDirect(temp.Path("f")));
    EXPECT_EQ(CodeOf([&] { Imp::GetOwner(temp.Path("missing"), user, group); }), 40064);
}

}  // namespace
