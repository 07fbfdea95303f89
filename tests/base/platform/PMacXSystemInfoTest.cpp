#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "PlatformFileTestSupport.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/core/GSystemInfo.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacXSystemInfo.h"
#include "base/platform/PPathText.h"

using namespace platformtest;

namespace {

std::string Text(const GString& text) { return PPathText::ToBytes(text); }

std::string Python(const std::string& expression) {
    return RunCommand("python3 -c \"" + expression + "\" 2>/dev/null");
}

TEST(PMacXSystemInfoTest, ThePlatformStartInstallsIt) {
    ASSERT_NE(dynamic_cast<PMacXSystemInfo*>(GSystemInfo::GetInstance()), nullptr);
}

TEST(PMacXSystemInfoTest, HardwareLines) {
    PMacXSystemInfo info;
    GString text;
    info.AppendHardwareInfo(text);
    std::string report = Text(text);
    EXPECT_EQ(report.rfind("Mach kernel version: \t" + RunCommand("uname -srvm") + "\n", 0), 0u) << report;
    // The online processors, not nproc: that follows the process's affinity
    // (taskset, containers), which the report does not.
    EXPECT_NE(
        report.find("\nProcessors logically available: \t" + RunCommand("getconf _NPROCESSORS_ONLN") + "\n"),
        std::string::npos)
        << report;
    EXPECT_NE(report.find("\nProcessors physically available: \t"), std::string::npos);
    EXPECT_NE(report.find("\nProcessor type: \t"), std::string::npos);
    if (tooltest::RequireTool("python3")) {
        std::string megabytes =
            Python("import os; print(os.sysconf('SC_PHYS_PAGES')*os.sysconf('SC_PAGE_SIZE')//1048576)");
        EXPECT_NE(report.find("\nMemory available: \t" + megabytes + " MB\n\n"), std::string::npos) << report;
        EXPECT_EQ(info.GetPhysicalMemory() / 1048576, std::stoull(megabytes));
    }
    EXPECT_EQ(report.substr(report.size() - 5), " MB\n\n");
    EXPECT_GE(info.GetProcessorCount(), 1);
    EXPECT_LE(info.GetProcessorCount(), std::stoi(RunCommand("nproc --all")));
}

TEST(PMacXSystemInfoTest, SystemVersionLine) {
    PMacXSystemInfo info;
    GString text;
    info.AppendSystemVersion(text);
    std::string release =
        RunCommand("uname -r | sed -E 's/^([0-9]+)\\.([0-9]+)(\\.([0-9]+))?.*/\\1.\\2.\\4/'");
    if (!release.empty() && release.back() == '.') release += "0";
    EXPECT_EQ(Text(text), "SystemVersion: \t" + release + "\n");
    GString extra;
    info.AppendExtraInfo(extra);
    EXPECT_TRUE(extra.IsEmpty());
}

TEST(PMacXSystemInfoTest, LibrariesAndBundleVersions) {
    TempFolder temp;
    PMacXSystemInfo info;
    WriteFile(temp.Native("libthing.so"), "");
    MakeFolder(temp.Native("libfolder.so"));
    EXPECT_EQ(NativeOf(info.FindLibrary(temp.Path(), GString("libthing.so"))), temp.Native("libthing.so"));
    EXPECT_TRUE(info.FindLibrary(temp.Path(), GString("libfolder.so")).IsEmpty());
    EXPECT_TRUE(info.FindLibrary(temp.Path(), GString("missing.so")).IsEmpty());

    MakeFolder(temp.Native("Tool.app"));
    MakeFolder(temp.Native("Tool.app/Contents"));
    WriteFile(
        temp.Native("Tool.app/Contents/Info.plist"),
        "<plist><dict><key>CFBundleShortVersionString</key><string>13.2 &amp; more</string></dict></plist>");
    EXPECT_EQ(Text(info.GetFileVersion(temp.Path("Tool.app"))), "13.2 & more");
    EXPECT_TRUE(info.GetFileVersion(temp.Path("libthing.so")).IsEmpty());
}

TEST(PMacXSystemInfoTest, PlatformConstants) {
    PMacXSystemInfo::Initialize();
    EXPECT_EQ(PMacXSystemInfo::GetFolderSeparator(), ':');
    EXPECT_TRUE(PMacXSystemInfo::UsesCRLineEnd());
    EXPECT_FALSE(PMacXSystemInfo::UsesLFLineEnd());
    EXPECT_EQ(PMacXSystemInfo::GetPlatformID(), 0);
    uint16_t probe = 1;
    EXPECT_EQ(PMacXSystemInfo::GetByteOrder(), *reinterpret_cast<uint8_t*>(&probe) == 1 ? 0 : 1);
    auto start = std::chrono::steady_clock::now();
    PMacXSystemInfo::SleepMilliseconds(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    PMacXSystemInfo::SetBundleIdentifier(GBuffer("com.example.tool"));
    EXPECT_EQ(PMacXSystemInfo::GetBundleIdentifier(), GBuffer("com.example.tool"));
    PMacXSystemInfo::SetBundleIdentifier(GBuffer());
}

TEST(PMacXSystemInfoTest, NamesOfTheMachineAndTheUser) {
    GString name;
    ASSERT_TRUE(PMacXSystemInfo::GetHostName(name));
    EXPECT_EQ(Text(name), RunCommand("hostname"));
    ASSERT_TRUE(PMacXSystemInfo::GetLoginName(name));
    EXPECT_EQ(Text(name), RunCommand("id -un"));
}

TEST(PMacXSystemInfoTest, MachineNameIsTheKernels) {
    EXPECT_EQ(Text(PMacXSystemInfo::GetMachineName()), RunCommand("uname -m"));
    EXPECT_FALSE(PMacXSystemInfo::GetMachineName().IsEmpty());
}

TEST(PMacXSystemInfoTest, BuiltInEthernetAddresses) {
    GArray<GString> texts;
    bool found = PMacXSystemInfo::GetMACAddresses(texts);
    EXPECT_EQ(found, !texts.IsEmpty());
    GArray<GBuffer> bytes;
    EXPECT_EQ(PMacXSystemInfo::GetMACAddressBytes(bytes), found);
    ASSERT_EQ(bytes.GetCount(), texts.GetCount());
    for (const GString& text : texts) {
        std::string t = Text(text);
        ASSERT_EQ(t.size(), 18u) << t;
        EXPECT_EQ(t[17], 'N');
    }
    for (const GBuffer& b : bytes) EXPECT_EQ(b.GetLength(), 6);
    if (!tooltest::RequireTool("python3")) return;
    // The same interfaces, found independently: Ethernet with a device not on USB.
    std::string expected = Python(
        "import os\n"
        "n='/sys/class/net'\n"
        "r=lambda p: open(p).read().strip()\n"
        "l=sorted(os.listdir(n), key=lambda i: int(r(n+'/'+i+'/ifindex')))\n"
        "print(' '.join(r(n+'/'+i+'/address')+'N' for i in l if r(n+'/'+i+'/type')=='1' and "
        "os.path.exists(n+'/'+i+'/device') and '/usb' not in os.path.realpath(n+'/'+i+'/device')))");
    std::string mine;
    for (const GString& text : texts) mine += (mine.empty() ? "" : " ") + Text(text);
    EXPECT_EQ(mine, expected);
}

TEST(PMacXSystemInfoTest, LanguageChoice) {
    GArray<GBuffer> candidates;
    for (const char* c : {"enUS", "frFR", "deDE", "esES", "zhCN", "zhTW", "jaJA"})
        candidates.Append(GBuffer(c));
    struct Case {
        const char* languages;
        const char* chosen;
    };
    const Case cases[] = {{"it_IT:de_CH", "deDE"}, {"zh-Hant", "zhTW"},     {"zh-Hans", "zhCN"},
                          {"zh-Hant-TW", "zhCN"},  {"it_IT.UTF-8", "enUS"}, {"fr_CA.UTF-8@euro", "frFR"},
                          {"C:POSIX", "enUS"},     {"ja_JP:en_US", "jaJA"}};
    EnvScope all("LC_ALL", nullptr);
    EnvScope messages("LC_MESSAGES", nullptr);
    EnvScope lang("LANG", nullptr);
    for (const Case& c : cases) {
        EnvScope language("LANGUAGE", c.languages);
        GBuffer out;
        PMacXSystemInfo::ChooseLanguage(candidates, out);
        EXPECT_EQ(std::string(out.GetData(), out.GetLength()), c.chosen) << c.languages;
    }
    {
        EnvScope language("LANGUAGE", nullptr);
        GBuffer out;
        PMacXSystemInfo::ChooseLanguage(candidates, out);
        EXPECT_EQ(std::string(out.GetData(), out.GetLength()), "enUS");
        EXPECT_FALSE(PMacXSystemInfo::IsPreferredLanguageNonJapanese());
        EnvScope fallback("LANG", "de_DE.UTF-8");
        PMacXSystemInfo::ChooseLanguage(candidates, out);
        EXPECT_EQ(std::string(out.GetData(), out.GetLength()), "deDE");
    }
    {
        EnvScope language("LANGUAGE", "ja_JP");
        EXPECT_FALSE(PMacXSystemInfo::IsPreferredLanguageNonJapanese());
    }
    {
        EnvScope language("LANGUAGE", "en_US");
        EXPECT_TRUE(PMacXSystemInfo::IsPreferredLanguageNonJapanese());
    }
}

}  // namespace
