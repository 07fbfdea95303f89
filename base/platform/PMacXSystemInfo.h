#pragma once

#include <cstdint>

#include "base/core/GSystemInfo.h"

class GBuffer;
template <class T>
class GArray;

// The system information of this platform (from uname, sysconf, /proc and
// /sys), and the platform's small constants and queries.
class PMacXSystemInfo : public GSystemInfo {
public:
    // "Mach kernel version: ", the processor counts and type, and "Memory
    // available: " in MB, one tab-separated line each, then an empty line.
    void AppendHardwareInfo(GString& text) const override;
    // "SystemVersion: ", a tab, GetOSVersionString and a line feed.
    void AppendSystemVersion(GString& text) const override;
    // Nothing on this platform.
    void AppendExtraInfo(GString& text) const override;
    // folder + name when a file (not a folder) is there, else the empty path.
    GPathName FindLibrary(const GPathName& folder, const GString& name) const override;
    // The bundle's "CFBundleShortVersionString" (from its Info.plist); empty
    // for other items.
    GString GetFileVersion(const GPathName& file) const override;
    // Installed memory in bytes.
    uint64_t GetPhysicalMemory() const override;
    // Physical processor cores; 0 when they cannot be counted.
    int32_t GetProcessorCount() const override;

    // Sets the separator characters ':', '.' and ':'; true.
    static bool Initialize();
    static void Terminate();
    // The third separator, ':'.
    static uint16_t GetFolderSeparator();
    // Line ends here are a single carriage return.
    static bool UsesCRLineEnd() { return true; }
    static bool UsesLFLineEnd() { return false; }
    // 0: the string files take this platform for the Mac one.
    static int32_t GetPlatformID() { return 0; }
    // 1 when the host keeps the most significant byte first, else 0.
    static int32_t GetByteOrder();
    static void SleepMilliseconds(uint32_t milliseconds);

    // The 6-byte addresses of the built-in Ethernet interfaces (those with a
    // device that is not on USB), in interface order; true when any.
    // The interfaces are those of netFolder (the kernel's network class
    // folder unless a test gives a tree of its own).
    static bool GetMACAddressBytes(GArray<GBuffer>& addresses, const char* netFolder = kNetFolder);
    // The same as "xx:xx:xx:xx:xx:xxN" texts (18 characters).
    static bool GetMACAddresses(GArray<GString>& addresses, const char* netFolder = kNetFolder);
    static constexpr const char* kNetFolder = "/sys/class/net";
    static bool GetHostName(GString& name);
    // The account name of the real user; false (name untouched) when none.
    static bool GetLoginName(GString& name);
    // The kernel release as "major.minor.patch"; "0.0.0" when unknown.
    static GString GetOSVersionString();
    // The hardware name the kernel reports ("x86_64", "aarch64"); empty when
    // unknown.
    static GString GetMachineName();
    // Kept for the Mac layer; nothing on this platform looks bundles up by
    // identifier.
    static GBuffer GetBundleIdentifier();
    static void SetBundleIdentifier(const GBuffer& identifier);

    // The user's preferred languages ($LANGUAGE, else $LC_ALL, $LC_MESSAGES,
    // $LANG) as language tags ("fr-CA"), in order.
    static void GetPreferredLanguages(GArray<GBuffer>& languages);
    // False when the first preferred language is Japanese, shorter than two
    // characters, or missing.
    static bool IsPreferredLanguageNonJapanese();
    // The first candidate ("enUS", "zhCN" ...) that fits a preferred language
    // in the user's order ("zh-Hans" only "zhCN", "zh-Hant" only "zhTW",
    // others by their first two letters); "enUS" when none fits.
    static void ChooseLanguage(const GArray<GBuffer>& candidates, GBuffer& out);
};
