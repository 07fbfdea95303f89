#pragma once

// Shared by the sources of PMacFileSystemImp only: the POSIX side of the
// file-system layer, working on native paths as UTF-8 bytes.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/core/GString.h"

class GPathName;

namespace PMacFS {

// Extended attributes that carry the Mac metadata.
extern const char* const kFinderInfoName;
extern const char* const kResourceForkName;
constexpr int kFinderInfoSize = 32;
// Finder flags (bytes 8-9 of the Finder info, big-endian).
constexpr uint16_t kIsInvisible = 0x4000;
constexpr uint16_t kHasCustomIcon = 0x0400;
constexpr uint16_t kColorMask = 0x000E;

// The native bytes of a path; false when they cannot reach the system (a NUL
// inside).
bool TryNative(const GPathName& path, std::string& out);
// The same, throwing GCustomException 40004.
std::string Native(const GPathName& path);
GPathName FromNative(const std::string& native);
GString TextFromNative(const std::string& native);

// GCustomException 40275 with the system's text for the error number.
[[noreturn]] void ThrowErrno(int errorNumber);
// GCustomException 40275 with a text of its own.
[[noreturn]] void ThrowPlatformText(const char* text);

// The containing folder and the last component of a native path.
std::string ParentOf(const std::string& path);
std::string NameOf(const std::string& path);
std::string Join(const std::string& folder, const std::string& name);

bool Lstat(const std::string& path, struct stat& st);
bool Stat(const std::string& path, struct stat& st);
bool Exists(const std::string& path);     // without following a final link
bool Reachable(const std::string& path);  // following links
bool IsSymlink(const std::string& path);
bool IsDirectory(const std::string& path);  // following links

// Finder info of the item (following a final link with follow). False (info
// zeroed) when it has none; other failures throw 40275.
bool ReadFinderInfo(const std::string& path, uint8_t info[kFinderInfoSize], bool follow);
void WriteFinderInfo(const std::string& path, const uint8_t info[kFinderInfoSize], bool follow);
uint16_t FinderFlags(const uint8_t info[kFinderInfoSize]);
void SetFinderFlags(uint8_t info[kFinderInfoSize], uint16_t flags);

// The immutable attribute of the item itself; links are never locked. Errors
// other than "no such attribute here" throw 40275.
bool ReadImmutable(const std::string& path);
void WriteImmutable(const std::string& path, bool on);

// One mounted file system of /proc/self/mountinfo.
struct MountRecord {
    dev_t device = 0;
    std::string mountPoint;
    std::string fsType;
    std::string source;
    bool readOnly = false;
};
// Every mount, the topmost one per mount point, in table order.
std::vector<MountRecord> ReadMounts();
// The mounts a user sees as volumes: without the kernel's pseudo file systems.
std::vector<MountRecord> ReadVolumes();
bool FindMountOfDevice(dev_t device, MountRecord& out);
std::string VolumeNameOf(const MountRecord& mount);
bool IsNetworkFileSystem(const std::string& fsType);

// Writes all the bytes, going on after short writes and interrupts. Returns
// 0 or the error number.
int WriteAll(int fd, const char* data, size_t size);

// Copies an item (file, folder tree or link) to a destination that does not
// exist, keeping modes, modification times and extended attributes; removes
// what it made on failure. Returns 0 or the error number.
int CopyItem(const std::string& source, const std::string& destination);
// Removes an item with everything below it, never following links. Returns
// 0 or the error number of the first failure.
int RemoveTree(const std::string& path);
// rename without replacing an existing destination.
int RenameNoReplace(const std::string& source, const std::string& destination);

// The current process's folders of the XDG layout.
std::string HomeFolder();
std::string ConfigHome();
std::string DataHome();
std::string CacheHome();
// A folder of $XDG_CONFIG_HOME/user-dirs.dirs ("DESKTOP", "DOCUMENTS"), else
// home + fallback.
std::string UserDir(const char* key, const char* fallback);
// The text of a symbolic link, whatever its length; 0 or the error number.
int ReadLinkText(const std::string& path, std::string& text);
// The executable of this process.
std::string ExecutablePath();
// Makes the folder with mode (parents with 0700 when private, else 0777
// less the umask); 0 or the error number.
int MakeFolders(const std::string& path, mode_t mode, bool privateParents);
// The folder is a real folder owned by the effective user that group and
// others cannot write.
bool IsPrivateFolder(const std::string& path);

// The string value of a key in an XML property list; empty when absent.
std::string ReadPlistString(const std::string& plistPath, const char* key);

// The exception-context records of this layer: a path, or a message code
// with two paths. Each keeps copies of its texts.
class PathContext {
public:
    explicit PathContext(const GPathName& path);
    ~PathContext();
    PathContext(const PathContext&) = delete;
    PathContext& operator=(const PathContext&) = delete;
};

class TwoPathContext {
public:
    TwoPathContext(int32_t messageCode, const GPathName& first, const GPathName& second);
    ~TwoPathContext();
    TwoPathContext(const TwoPathContext&) = delete;
    TwoPathContext& operator=(const TwoPathContext&) = delete;
};

}  // namespace PMacFS
