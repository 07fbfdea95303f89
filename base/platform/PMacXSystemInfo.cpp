#include "base/platform/PMacXSystemInfo.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "base/platform/PBoundedFile.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PPathText.h"

namespace {

// Constant from the start, so that a reader before Initialize sees them too.
std::atomic<uint16_t> gSeparators[3] = {{':'}, {'.'}, {':'}};

std::mutex& IdentifierMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

GBuffer& Identifier() {
    static GBuffer identifier;
    return identifier;
}

std::string ReadFirstLine(const std::string& path) {
    std::istringstream in(PBoundedFile::ReadText(path));
    std::string line;
    std::getline(in, line);
    return line;
}

// The value of the first "key : value" line of /proc/cpuinfo with that key.
std::string CpuInfoValue(const char* key) {
    std::istringstream in(PBoundedFile::ReadText("/proc/cpuinfo"));
    std::string line;
    size_t keyLength = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, keyLength, key) != 0) continue;
        size_t colon = line.find(':', keyLength);
        if (colon == std::string::npos) continue;
        if (line.find_first_not_of(" \t", keyLength) != colon) continue;
        size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return std::string();
}

int32_t LogicalProcessors() {
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int32_t>(n) : 0;
}

// Cores: distinct (package, core) pairs of the online processors.
int32_t PhysicalProcessors() {
    std::set<std::pair<std::string, std::string>> cores;
    DIR* dir = ::opendir("/sys/devices/system/cpu");
    if (dir) {
        while (struct dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strncmp(name, "cpu", 3) != 0 || name[3] < '0' || name[3] > '9') continue;
            std::string base = std::string("/sys/devices/system/cpu/") + name;
            if (ReadFirstLine(base + "/online") == "0") continue;
            std::string package = ReadFirstLine(base + "/topology/physical_package_id");
            std::string core = ReadFirstLine(base + "/topology/core_id");
            if (!package.empty() && !core.empty()) cores.insert({package, core});
        }
        ::closedir(dir);
    }
    if (!cores.empty()) return static_cast<int32_t>(cores.size());
    return LogicalProcessors();
}

uint64_t PhysicalMemory() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

std::string KernelVersion() {
    struct utsname name;
    if (::uname(&name) != 0) return std::string();
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

void AppendLine(GString& text, const char* label, const std::string& value, const char* suffix) {
    text += GString(label);
    text += GString("\t");
    text += PPathText::FromBytes(value);
    text += GString(suffix);
    text += GString("\n");
}

// A POSIX locale ("fr_CA.UTF-8@euro") as a language tag ("fr-CA"); empty for
// the C locale.
std::string LanguageTag(std::string locale) {
    size_t cut = locale.find_first_of(".@");
    if (cut != std::string::npos) locale.resize(cut);
    if (locale == "C" || locale == "POSIX") return std::string();
    for (char& c : locale) {
        if (c == '_') c = '-';
    }
    return locale;
}

std::string Bytes(const GBuffer& buffer) {
    return std::string(buffer.GetData(), static_cast<size_t>(buffer.GetLength()));
}

// Whether a preferred language (lower-cased) fits a candidate code.
bool Fits(const std::string& language, const std::string& candidate) {
    if (language == "zh-hans") return candidate == "zhCN";
    if (language == "zh-hant") return candidate == "zhTW";
    return candidate.size() >= 2 && PPathText::LowerASCII(candidate.substr(0, 2)) == language.substr(0, 2);
}

}  // namespace

void PMacXSystemInfo::AppendHardwareInfo(GString& text) const {
    try {
        AppendLine(text, "Mach kernel version: ", KernelVersion(), "");
        AppendLine(text, "Processors physically available: ", std::to_string(PhysicalProcessors()), "");
        AppendLine(text, "Processors logically available: ", std::to_string(LogicalProcessors()), "");
        AppendLine(text, "Processor type: ", CpuInfoValue("model name"), "");
        AppendLine(text, "Memory available: ", std::to_string(PhysicalMemory() / 1048576), " MB");
        text += GString("\n");
    } catch (const GException&) {
        text += GString(" Unable to get processor info...\n");
    }
}

void PMacXSystemInfo::AppendSystemVersion(GString& text) const {
    text += GString("SystemVersion: ");
    text += GString("\t");
    text += GetOSVersionString();
    text += GString("\n");
}

void PMacXSystemInfo::AppendExtraInfo(GString&) const {}

GPathName PMacXSystemInfo::FindLibrary(const GPathName& folder, const GString& name) const {
    GPathName path = folder;
    path.AppendString(name);
    try {
        if (PMacFileSystemImp::FileExists(path)) return path;
    } catch (const GException&) {
    }
    return GPathName();
}

GString PMacXSystemInfo::GetFileVersion(const GPathName& file) const {
    std::string native;
    if (!PMacFS::TryNative(file, native) || !PMacFS::IsDirectory(native)) return GString();
    for (const char* place : {"Contents/Info.plist", "Resources/Info.plist", "Info.plist"}) {
        std::string plist = PMacFS::Join(native, place);
        if (!PMacFS::Reachable(plist)) continue;
        return PPathText::FromBytes(PMacFS::ReadPlistString(plist, "CFBundleShortVersionString"));
    }
    return GString();
}

uint64_t PMacXSystemInfo::GetPhysicalMemory() const { return PhysicalMemory(); }

int32_t PMacXSystemInfo::GetProcessorCount() const { return PhysicalProcessors(); }

bool PMacXSystemInfo::Initialize() {
    gSeparators[0].store(':');
    gSeparators[1].store('.');
    gSeparators[2].store(':');
    return true;
}

void PMacXSystemInfo::Terminate() {}

uint16_t PMacXSystemInfo::GetFolderSeparator() { return gSeparators[2].load(); }

int32_t PMacXSystemInfo::GetByteOrder() {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return 1;
#else
    return 0;
#endif
}

void PMacXSystemInfo::SleepMilliseconds(uint32_t milliseconds) {
    struct timespec wait;
    wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

bool PMacXSystemInfo::GetMACAddressBytes(GArray<GBuffer>& addresses, const char* netFolder) {
    addresses.SetSize(0);
    DIR* dir = ::opendir(netFolder);
    if (!dir) return false;
    // Interfaces in the kernel's order, by index.
    std::vector<std::pair<long, std::string>> interfaces;
    while (struct dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::string base = std::string(netFolder) + "/" + entry->d_name;
        long index = std::strtol(ReadFirstLine(base + "/ifindex").c_str(), nullptr, 10);
        interfaces.push_back({index, base});
    }
    ::closedir(dir);
    std::sort(interfaces.begin(), interfaces.end());
    for (const auto& [index, base] : interfaces) {
        // Built in: Ethernet (type 1) on a device of the machine, not on USB.
        if (ReadFirstLine(base + "/type") != "1") continue;
        char* device = ::realpath((base + "/device").c_str(), nullptr);
        if (!device) continue;
        bool onUSB = std::strstr(device, "/usb") != nullptr;
        std::free(device);
        if (onUSB) continue;
        unsigned bytes[6];
        std::string text = ReadFirstLine(base + "/address");
        if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                        &bytes[4], &bytes[5]) != 6)
            continue;
        unsigned char address[6];
        for (int i = 0; i < 6; ++i) address[i] = static_cast<unsigned char>(bytes[i]);
        addresses.Append(GBuffer(address, 6));
    }
    return !addresses.IsEmpty();
}

bool PMacXSystemInfo::GetMACAddresses(GArray<GString>& addresses, const char* netFolder) {
    addresses.SetSize(0);
    GArray<GBuffer> bytes;
    bool found = GetMACAddressBytes(bytes, netFolder);
    for (const GBuffer& address : bytes) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(address.GetData());
        char text[19];
        std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02xN", b[0], b[1], b[2], b[3], b[4],
                      b[5]);
        addresses.Append(GString(text));
    }
    return found;
}

bool PMacXSystemInfo::GetHostName(GString& name) {
    char text[256] = {};
    if (::gethostname(text, sizeof text - 1) != 0) return false;
    name = PPathText::FromBytes(text, std::strlen(text));
    return true;
}

bool PMacXSystemInfo::GetLoginName(GString& name) {
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> area(16384);
    errno = 0;
    int error = ::getpwuid_r(::getuid(), &entry, area.data(), area.size(), &found);
    if (error != 0 || !found || !found->pw_name) return false;
    name = PPathText::FromBytes(found->pw_name, std::strlen(found->pw_name));
    return true;
}

GString PMacXSystemInfo::GetMachineName() {
    struct utsname name;
    return ::uname(&name) == 0 ? GString(name.machine) : GString();
}

GString PMacXSystemInfo::GetOSVersionString() {
    int numbers[3] = {0, 0, 0};
    struct utsname name;
    if (::uname(&name) == 0) {
        const char* p = name.release;
        for (int i = 0; i < 3; ++i) {
            if (*p < '0' || *p > '9') break;
            char* end = nullptr;
            numbers[i] = static_cast<int>(std::strtol(p, &end, 10));
            p = end;
            if (*p != '.') break;
            ++p;
        }
    }
    std::string text =
        std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2]);
    return GString(text.c_str());
}

GBuffer PMacXSystemInfo::GetBundleIdentifier() {
    std::lock_guard<std::mutex> lock(IdentifierMutex());
    return Identifier();
}

void PMacXSystemInfo::SetBundleIdentifier(const GBuffer& identifier) {
    std::lock_guard<std::mutex> lock(IdentifierMutex());
    Identifier() = identifier;
}

void PMacXSystemInfo::GetPreferredLanguages(GArray<GBuffer>& languages) {
    languages.SetSize(0);
    std::vector<std::string> locales;
    const char* list = std::getenv("LANGUAGE");
    if (list && *list) {
        locales = PPathText::Split(list, ':');
    } else {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value && *value) {
                locales.push_back(value);
                break;
            }
        }
    }
    for (const std::string& locale : locales) {
        std::string tag = LanguageTag(locale);
        if (!tag.empty()) languages.Append(GBuffer(tag.data(), static_cast<int>(tag.size())));
    }
}

bool PMacXSystemInfo::IsPreferredLanguageNonJapanese() {
    GArray<GBuffer> languages;
    GetPreferredLanguages(languages);
    if (languages.IsEmpty()) return false;
    std::string first = PPathText::LowerASCII(Bytes(languages[0]));
    return first.size() >= 2 && first.compare(0, 2, "ja") != 0;
}

void PMacXSystemInfo::ChooseLanguage(const GArray<GBuffer>& candidates, GBuffer& out) {
    GArray<GBuffer> languages;
    GetPreferredLanguages(languages);
    for (const GBuffer& preferred : languages) {
        std::string language = PPathText::LowerASCII(Bytes(preferred));
        if (language.size() < 2) continue;
        for (const GBuffer& candidate : candidates) {
            if (Fits(language, Bytes(candidate))) {
                out = candidate;
                return;
            }
        }
    }
    out = GBuffer("enUS");
}
