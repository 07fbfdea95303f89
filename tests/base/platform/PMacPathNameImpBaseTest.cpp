#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PMacPathNameImpBase.h"
#include "base/platform/PMachOPathNameImp.h"

namespace {

std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

GString U(const char* utf8) { return GString::FromUTF8(utf8); }

std::string ToSpec(const char* posix) {
    GString out;
    PMacPathNameImpBase::PosixToFileSpec(GString(posix), out);
    return UTF8Of(out);
}

std::string FromSpec(const char* spec) {
    GString out;
    PMacPathNameImpBase::FileSpecToPosix(GString(spec), out);
    return UTF8Of(out);
}

TEST(PMacPathNameImpBaseTest, VolumePrefixLength) {
    const struct {
        const char* text;
        int length;
    } cases[] = {
        {"/Volumes/Backup/a", 15},
        {"/Volumes/Backup", 15},
        {"/volumes/Backup/a", 1},
        {"/Volumes/", 1},
        {"/Volumes", 1},
        {"/Users/x", 1},
        {"a/b", 0},
        {"", 0},
        {"/Volumes/B", 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PMacPathNameImpBase::VolumePrefixLength(GString(c.text)), c.length) << c.text;
    // Units, not bytes: "/Volumes/" and six letters, one of them two bytes long.
    EXPECT_EQ(PMacPathNameImpBase::VolumePrefixLength(U("/Volumes/B\xC3\xA4"
                                                        "ckup/a")),
              15);
    EXPECT_EQ(GPathName("/Volumes/Backup/a").GetVolumePrefixLength(), 15);
    EXPECT_EQ(UTF8Of(GPathName("/Volumes/Backup/a").GetVolumeName()), "Backup");
    EXPECT_EQ(UTF8Of(GPathName("/home/x").GetVolumeName()), "Root");
}

TEST(PMacPathNameImpBaseTest, FileSpecConversions) {
    EXPECT_EQ(ToSpec(""), "./");
    EXPECT_EQ(ToSpec(".."), "../");
    EXPECT_EQ(ToSpec("a/b"), "a/b");
    EXPECT_EQ(ToSpec("a:b"), "a\\/b");
    EXPECT_EQ(ToSpec("/Volumes/Backup"), "/Backup");
    EXPECT_EQ(ToSpec("/Volumes/Backup/"), "/Backup/");
    EXPECT_EQ(ToSpec("/Volumes/Backup/a:b/c"), "/Backup/a\\/b/c");
    EXPECT_EQ(ToSpec("/Users/x"), "/Root/Users/x");

    EXPECT_EQ(FromSpec("/NotMounted/x"), "/Volumes/NotMounted/x");
    EXPECT_EQ(FromSpec("/Backup/a\\/b"), "/Volumes/Backup/a:b");
    EXPECT_EQ(FromSpec("/Root/Users/x"), "/Users/x");
    EXPECT_EQ(FromSpec("/Root"), "/");
    EXPECT_EQ(FromSpec("a/../b"), "a/../b");
    EXPECT_EQ(FromSpec(""), "");
}

TEST(PMacPathNameImpBaseTest, VolumeNameFallbacks) {
    EXPECT_EQ(UTF8Of(PMacPathNameImpBase::MountPointToVolumeName(GString("/Volumes/a:b"))), "a/b");
    EXPECT_EQ(UTF8Of(PMacPathNameImpBase::MountPointToVolumeName(GString("/"))), "Root");
    EXPECT_EQ(UTF8Of(PMacPathNameImpBase::MountPointToVolumeName(GString())), "");
    EXPECT_EQ(UTF8Of(PMacPathNameImpBase::VolumeNameToMountPoint(GString("a/b"))), "/Volumes/a:b");
    EXPECT_EQ(UTF8Of(PMacPathNameImpBase::VolumeNameToMountPoint(GString("Root"))), "/");
    // Only the exact name is the start-up volume.
    EXPECT_EQ(UTF8Of(PMacPathNameImpBase::VolumeNameToMountPoint(GString("root"))), "/Volumes/root");
    EXPECT_EQ(UTF8Of(PMacPathNameImpBase::VolumeNameToMountPoint(GString())), "");
}

// A volume layer that knows one volume mounted outside "/Volumes".
bool TestVolumeName(const GString& folder, GString& name) {
    if (UTF8Of(folder) == "/") {
        name = GString("System");
        return true;
    }
    if (UTF8Of(folder) == "/srv/data") {
        name = GString("Data");
        return true;
    }
    return false;
}

bool TestMountedVolume(const GString& name, GString& folder) {
    if (UTF8Of(name) == "System") {
        folder = GString("/");
        return true;
    }
    if (UTF8Of(name) == "Data") {
        folder = GString("/srv/data");
        return true;
    }
    return false;
}

class PMacPathNameImpBaseQueriesTest : public testing::Test {
protected:
    void SetUp() override { PMacPathNameImpBase::SetVolumeQueries(&TestVolumeName, &TestMountedVolume); }
    // The platform's own queries again, which the start installed for the
    // tests that follow in this process.
    void TearDown() override { PMacFileSystemImp::InstallVolumeQueries(true); }
};

TEST_F(PMacPathNameImpBaseQueriesTest, ConversionsAskThem) {
    EXPECT_EQ(FromSpec("/Data/a"), "/srv/data/a");
    EXPECT_EQ(FromSpec("/System/home/x"), "/home/x");
    EXPECT_EQ(FromSpec("/Other/x"), "/Volumes/Other/x");
    EXPECT_EQ(ToSpec("/home/x"), "/System/home/x");
    EXPECT_EQ(UTF8Of(GPathName("/home/x").GetHFSPath()), "System:home:x");
    GPathName p;
    p.SetHFSPath(GString("Data:a:b"));
    EXPECT_EQ(UTF8Of(p.GetPathString()), "/srv/data/a/b");
}

TEST(PMachOPathNameImpTest, TextRules) {
    // UTF-16 text is read unit by unit.
    GPathName utf16(GString::FromUTF8("/a"));
    ASSERT_EQ(utf16.GetPathString().GetEncodingRef(), GEncoding::GetUnicode());
    EXPECT_TRUE(utf16.IsAbsolute());
    EXPECT_EQ(utf16.GetRootLength(), 1);
    EXPECT_TRUE(GPathName("a").IsRelative());
    EXPECT_TRUE(GPathName().IsRelative());
    EXPECT_FALSE(GPathName().IsAbsolute());
    EXPECT_EQ(GPathName("a").GetRootLength(), 0);
    EXPECT_EQ(GPathName("/a").GetPrefixLength(), 0);
    EXPECT_FALSE(GPathName("C:/a").IsOtherAbsolute());
    EXPECT_EQ(GPathName("/A/b").Hash(), GPathName(U("/a/B")).Hash());

    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(UTF8Of(PMachOPathNameImp::GetCurrentFolder()), buffer);
}

}  // namespace
