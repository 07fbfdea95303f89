// Lock state, rights, owners, dates, Mac file info, identity and volumes of
// PMacFileSystemImp.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GFileType.h"
#include "base/io/GFileTypeRegistry.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PMacPathNameImpBase.h"
#include "base/platform/PPathText.h"
#include "base/platform/PUNIXFileImp.h"
#include "base/platform/PUNIXSystemException.h"

using namespace PMacFS;

namespace {

using Imp = PMacFileSystemImp;

using GExceptionCode::kBadName;
using GExceptionCode::kInvalidParameter;
using GExceptionCode::kNoDate;
using GExceptionCode::kNotAFile;

constexpr uint32_t kCodeLMAN = 0x4C4D414E;
constexpr uint32_t kCodeTEXT = 0x54455854;
constexpr uint32_t kCodeBrok = 0x62726F6B;  // "brok"
constexpr uint32_t kCodeBzy = 0x627A7900;   // "bzy" and a last byte

GPathName Resolved(const GPathName& path) {
    GPathName resolved;
    Imp::ThrowMacError(Imp::ResolvePath(path, resolved));
    return resolved;
}

uint32_t ReadCode(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void WriteCode(uint8_t* p, uint32_t code) {
    p[0] = static_cast<uint8_t>(code >> 24);
    p[1] = static_cast<uint8_t>(code >> 16);
    p[2] = static_cast<uint8_t>(code >> 8);
    p[3] = static_cast<uint8_t>(code);
}

// The class the calling process falls in for an item: owner, else group (its
// own or a supplementary one), else others.
int32_t ClassOfProcess(const struct stat& st) {
    if (st.st_uid == ::geteuid()) return Imp::kOwner;
    if (st.st_gid == ::getegid()) return Imp::kGroup;
    int count = ::getgroups(0, nullptr);
    if (count < 0) throw PUNIXSystemException(errno);
    std::vector<gid_t> groups(static_cast<size_t>(count) + 1);
    count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    if (count < 0) throw PUNIXSystemException(errno);
    for (int i = 0; i < count; ++i) {
        if (groups[static_cast<size_t>(i)] == st.st_gid) return Imp::kGroup;
    }
    return Imp::kOthers;
}

void ReadRights(const std::string& native, int32_t who, bool* read, bool* write, bool* execute) {
    struct stat st;
    if (!Lstat(native, st)) ThrowErrno(errno);
    if (who == Imp::kCurrentProcess) {
        // What the process may do, as the kernel decides it (locks included).
        auto may = [&](int mode) { return ::faccessat(AT_FDCWD, native.c_str(), mode, AT_EACCESS) == 0; };
        if (read) *read = may(R_OK);
        if (write) *write = may(W_OK);
        if (execute) *execute = may(X_OK);
        return;
    }
    int shift = who == Imp::kOwner ? 6 : who == Imp::kGroup ? 3 : who == Imp::kOthers ? 0 : -1;
    mode_t bits = shift < 0 ? 0 : (st.st_mode >> shift) & 07;
    if (read) *read = (bits & 04) != 0;
    if (write) *write = (bits & 02) != 0;
    if (execute) *execute = (bits & 01) != 0;
}

void WriteRights(const std::string& native, int32_t who, bool read, bool write, bool execute) {
    struct stat st;
    if (!Lstat(native, st)) throw PUNIXSystemException(errno);
    if (S_ISLNK(st.st_mode)) return;  // links have no rights of their own here
    if (who & Imp::kCurrentProcess) who = (who & ~Imp::kCurrentProcess) | ClassOfProcess(st);
    mode_t bits = (read ? 4 : 0) | (write ? 2 : 0) | (execute ? 1 : 0);
    mode_t mask = 0;
    mode_t set = 0;
    if (who & Imp::kOwner) {
        mask |= 0700;
        set |= bits << 6;
    }
    if (who & Imp::kGroup) {
        mask |= 070;
        set |= bits << 3;
    }
    if (who & Imp::kOthers) {
        mask |= 07;
        set |= bits;
    }
    mode_t mode = (set & mask) | (st.st_mode & 07777 & ~mask);
    if (::chmod(native.c_str(), mode) != 0) ThrowErrno(errno);
}

void ToDateValue(time_t seconds, GDateValue& date) {
    struct tm fields;
    if (!::gmtime_r(&seconds, &fields)) ThrowErrno(EOVERFLOW);
    date.Set(fields.tm_mday, fields.tm_mon + 1, fields.tm_year + 1900, fields.tm_hour, fields.tm_min,
             fields.tm_sec, true);
}

time_t FromDateValue(const GDateValue& date) {
    struct tm fields = {};
    fields.tm_year = date.year - 1900;
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    fields.tm_hour = date.hour;
    fields.tm_min = date.minute;
    fields.tm_sec = date.second;
    return ::timegm(&fields);
}

// The resolved item of a date operation: 40004 for a path the system cannot
// take, 40278 for a missing item.
std::string DatedItem(const GPathName& path) {
    std::string given;
    if (!TryNative(path, given)) throw GCustomException(kBadName);
    GPathName resolved;
    Imp::ResolvePath(path, resolved);
    std::string native = Native(resolved);
    if (!Reachable(native)) throw GCustomException(kNoDate);
    return native;
}

// The creation time: the birth time where the file system keeps one, else
// the modification time.
time_t CreationTime(const std::string& native) {
    struct statx sx;
    if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) ThrowErrno(errno);
    if ((sx.stx_mask & STATX_BTIME) != 0 && sx.stx_btime.tv_sec != 0) return sx.stx_btime.tv_sec;
    return sx.stx_mtime.tv_sec;
}

// Network file systems by the kernel's magic numbers, for mounts the table
// does not name.
bool IsNetworkMagic(long type) {
    switch (static_cast<unsigned long>(type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x564C:        // NCP
        case 0x5346414FUL:  // AFS
        case 0x00C36400UL:  // Ceph
        case 0x01021997UL:  // 9P
            return true;
        default:
            return false;
    }
}

// "smb://server/share" for "//server/share", "nfs://server/path" for
// "server:/path"; empty for other mounts.
std::string RemountURL(const MountRecord& mount) {
    const std::string& type = mount.fsType;
    const std::string& source = mount.source;
    if ((type == "cifs" || type == "smb3" || type == "smbfs") && source.compare(0, 2, "//") == 0)
        return "smb:" + source;
    if (type == "nfs" || type == "nfs4") {
        size_t colon = source.rfind(":/");
        if (colon == std::string::npos || colon == 0) return std::string();
        return "nfs://" + source.substr(0, colon) + source.substr(colon + 1);
    }
    return std::string();
}

bool VolumeNameQuery(const GString& mountFolder, GString& name) {
    try {
        return Imp::GetVolumeName(GPathName(mountFolder), name);
    } catch (const GException&) {
        return false;
    }
}

bool MountedVolumeQuery(const GString& name, GString& mountFolder) {
    try {
        return Imp::FindVolumeByName(name, mountFolder);
    } catch (const GException&) {
        return false;
    }
}

}  // namespace

// --- Locks and rights ------------------------------------------------------------

int32_t PMacFileSystemImp::GetLockState(const GPathName& path) {
    PathContext context(path);
    return GetLockStateDirect(Resolved(path));
}

int32_t PMacFileSystemImp::GetLockStateDirect(const GPathName& path) {
    PathContext context(path);
    if (IsLocked(path)) return kLocked;
    if (IsOnReadOnlyVolume(path)) return kOnReadOnlyVolume;
    return kUnlocked;
}

bool PMacFileSystemImp::IsReadOnly(const GPathName& path) {
    PathContext context(path);
    GPathName resolved = Resolved(path);
    if (IsLocked(resolved) || IsOnReadOnlyVolume(resolved)) return true;
    std::string native = Native(path);
    try {
        return PUNIXFileImp::IsLockedElsewhere(GBuffer(native.data(), static_cast<int>(native.size())));
    } catch (const GException&) {
        return false;  // an item that cannot be opened holds no lock to test
    }
}

void PMacFileSystemImp::SetWritable(const GPathName& path, bool writable) {
    PathContext context(path);
    bool read = false;
    bool write = false;
    bool execute = false;
    if (writable) {
        if (GetLockState(path) == kLocked) SetLockedResolved(path, false);
        GetAccessRights(path, kCurrentProcess, &read, &write, &execute);
        if (!write) SetAccessRights(path, kOwner, read, true, execute);
        return;
    }
    GetAccessRights(path, kCurrentProcess, &read, &write, &execute);
    if (write) {
        SetLockedResolved(path, false);
        SetAccessRights(path, kCurrentProcess, read, false, execute);
    }
    if (GetLockState(path) != kLocked) SetLockedResolved(path, true);
}

void PMacFileSystemImp::GetAccessRights(const GPathName& path, int32_t who, bool* read, bool* write,
                                        bool* execute) {
    PathContext context(path);
    ReadRights(Native(Resolved(path)), who, read, write, execute);
}

void PMacFileSystemImp::GetAccessRightsDirect(const GPathName& path, int32_t who, bool* read, bool* write,
                                              bool* execute) {
    PathContext context(path);
    ReadRights(Native(path), who, read, write, execute);
}

void PMacFileSystemImp::SetAccessRights(const GPathName& path, int32_t who, bool read, bool write,
                                        bool execute) {
    PathContext context(path);
    WriteRights(Native(Resolved(path)), who, read, write, execute);
}

void PMacFileSystemImp::SetAccessRightsDirect(const GPathName& path, int32_t who, bool read, bool write,
                                              bool execute) {
    PathContext context(path);
    WriteRights(Native(path), who, read, write, execute);
}

uint16_t PMacFileSystemImp::GetPosixPermissions(const GPathName& path) {
    PathContext context(path);
    struct stat st;
    if (!Lstat(Native(path), st)) ThrowErrno(errno);
    return static_cast<uint16_t>(st.st_mode & 07777);
}

void PMacFileSystemImp::SetPosixPermissions(const GPathName& path, uint16_t mode) {
    PathContext context(path);
    std::string native = Native(path);
    struct stat st;
    if (!Lstat(native, st)) ThrowErrno(errno);
    if (S_ISLNK(st.st_mode)) return;
    if (::chmod(native.c_str(), mode & 07777) != 0) ThrowErrno(errno);
}

void PMacFileSystemImp::GetOwner(const GPathName& path, uint32_t& user, uint32_t& group) {
    PathContext context(path);
    struct stat st;
    if (!Stat(Native(Resolved(path)), st)) ThrowErrno(errno);
    user = st.st_uid;
    group = st.st_gid;
}

void PMacFileSystemImp::SetOwner(const GPathName& path, uint32_t user, uint32_t group) {
    PathContext context(path);
    if (::chown(Native(Resolved(path)).c_str(), user, group) != 0) ThrowErrno(errno);
}

bool PMacFileSystemImp::IsOwnedByCurrentUser(const GPathName& path) {
    PathContext context(path);
    return IsOwnedByCurrentUserDirect(Resolved(path));
}

bool PMacFileSystemImp::IsOwnedByCurrentUserDirect(const GPathName& path) {
    PathContext context(path);
    struct stat st;
    if (!Lstat(Native(path), st)) ThrowErrno(errno);
    return st.st_uid == ::geteuid();
}

// --- Dates -----------------------------------------------------------------------

void PMacFileSystemImp::GetCreationDate(const GPathName& path, GDateValue& date) {
    PathContext context(path);
    ToDateValue(CreationTime(DatedItem(path)), date);
}

void PMacFileSystemImp::GetModificationDate(const GPathName& path, GDateValue& date) {
    PathContext context(path);
    struct stat st;
    if (!Stat(DatedItem(path), st)) ThrowErrno(errno);
    ToDateValue(st.st_mtim.tv_sec, date);
}

bool PMacFileSystemImp::TryGetModificationDate(const GPathName& path, GDateValue& date) {
    std::string native;
    struct stat st;
    if (!TryNative(path, native) || !Stat(native, st)) return false;
    ToDateValue(st.st_mtim.tv_sec, date);
    return true;
}

void PMacFileSystemImp::SetCreationDate(const GPathName& path, const GDateValue& date) {
    PathContext context(path);
    std::string native = DatedItem(path);
    // Nothing here can give an item another birth time; asking for the one it
    // has is no change.
    if (CreationTime(native) == FromDateValue(date)) return;
    ThrowPlatformText("A creation date cannot be set on this system");
}

void PMacFileSystemImp::SetModificationDate(const GPathName& path, const GDateValue& date) {
    PathContext context(path);
    std::string given;
    if (!TryNative(path, given)) throw GCustomException(kBadName);
    GPathName resolved;
    ResolvePath(path, resolved);
    std::string native = Native(resolved);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = FromDateValue(date);
    times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, native.empty() ? given.c_str() : native.c_str(), times, 0) != 0)
        ThrowErrno(errno);
}

// --- Mac file info ---------------------------------------------------------------

bool PMacFileSystemImp::CreateFileWithType(GPathName& path, const GFileType* record, bool addExtension) {
    if (addExtension && record) path.SetExtension(record->GetExtension());
    bool created = CreateFile(path);
    if (record) SetTypeAndCreator(path, record->GetCreator(), record->GetType());
    return created;
}

const GFileType* PMacFileSystemImp::GetMacFileInfo(const GPathName& path) {
    PathContext context(path);
    GString extension = path.GetExtension();
    if (FileExists(path) || FolderExists(path)) {
        uint32_t creator = 0;
        uint32_t type = 0;
        GetTypeAndCreator(Resolved(path), creator, type);
        bool none = creator == 0 && type == 0;
        bool plainText = creator == kCodeLMAN && type == kCodeTEXT;
        if (!none && !plainText) return GFileTypeRegistry::FindByCreatorAndType(creator, type, extension);
    }
    return GFileTypeRegistry::FindByExtension(extension);
}

void PMacFileSystemImp::SetMacFileInfo(GPathName& path, const GFileType* record, bool rename) {
    PathContext context(path);
    if (!record) throw GSimpleException(kInvalidParameter);
    if (IsAliasFile(path)) path = Resolved(path);
    if (rename && path.GetExtension() != record->GetExtension()) {
        RenameFile(path, path.GetName(), record, true);
        return;
    }
    if (!FileExists(path)) throw GSimpleException(kNotAFile);
    SetTypeAndCreator(path, record->GetCreator(), record->GetType());
}

void PMacFileSystemImp::GetTypeAndCreator(const GPathName& path, uint32_t& creator, uint32_t& type) {
    PathContext context(path);
    std::string native = Native(path);
    creator = 0;
    type = 0;
    if (IsDirectory(native)) return;
    uint8_t info[kFinderInfoSize];
    if (!ReadFinderInfo(native, info, true)) return;
    type = ReadCode(info);
    creator = ReadCode(info + 4);
}

void PMacFileSystemImp::SetTypeAndCreator(const GPathName& path, uint32_t creator, uint32_t type) {
    PathContext context(path);
    std::string native = Native(path);
    uint8_t info[kFinderInfoSize];
    ReadFinderInfo(native, info, true);
    WriteCode(info, type);
    WriteCode(info + 4, creator);
    WriteFinderInfo(native, info, true);
}

bool PMacFileSystemImp::IsBusy(const GPathName& path) {
    PathContext context(path);
    GPathName resolved;
    if (ResolvePath(path, resolved) != kNoErr) return false;
    uint32_t creator = 0;
    uint32_t type = 0;
    GetTypeAndCreator(resolved, creator, type);
    if (type == kCodeBrok) return true;
    uint32_t last = type & 0xFF;
    return (type & 0xFFFFFF00u) == kCodeBzy && last >= 0x20 && last <= 0x3F;
}

// --- Identity and volumes --------------------------------------------------------

bool PMacFileSystemImp::IsSameFile(const GPathName& a, const GPathName& b, bool) {
    std::string first;
    std::string second;
    if (!TryNative(a, first) || !TryNative(b, second)) return false;
    struct stat st1;
    struct stat st2;
    if (!Stat(first, st1) || !Stat(second, st2)) return false;
    return st1.st_dev == st2.st_dev && st1.st_ino == st2.st_ino;
}

namespace {

std::string& BlockDeviceFolder() {
    static std::string folder;
    return folder;
}

// The first byte of a small sysfs file, or 0.
char FirstByteOf(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char byte = 0;
    if (::read(fd, &byte, 1) != 1) byte = 0;
    ::close(fd);
    return byte;
}

// The device's own "removable", or for a partition its disk's (the folder
// above it).
bool IsRemovableDevice(dev_t device) {
    const std::string& set = BlockDeviceFolder();
    const std::string folder = (set.empty() ? std::string("/sys/dev/block") : set) + "/" +
                               std::to_string(major(device)) + ":" + std::to_string(minor(device));
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) return false;
    std::string at(real);
    std::free(real);
    struct stat st;
    if (::stat((at + "/partition").c_str(), &st) == 0) at = ParentOf(at);
    return FirstByteOf(at + "/removable") == '1';
}

}  // namespace

void PMacFileSystemImp::SetBlockDeviceFolder(const std::string& folder) { BlockDeviceFolder() = folder; }

int32_t PMacFileSystemImp::GetVolumeKind(const GPathName& path) {
    PathContext context(path);
    std::string native = Native(Resolved(path));
    struct stat st;
    if (!Stat(native, st)) ThrowErrno(errno);
    MountRecord mount;
    if (FindMountOfDevice(st.st_dev, mount) && IsNetworkFileSystem(mount.fsType)) return kNetworkVolume;
    struct statfs info;
    if (::statfs(native.c_str(), &info) == 0 && IsNetworkMagic(info.f_type)) return kNetworkVolume;
    return IsRemovableDevice(st.st_dev) ? kRemovableVolume : kLocalVolume;
}

bool PMacFileSystemImp::IsOnSameVolume(const GPathName& a, const GPathName& b) {
    std::string first = Native(Resolved(a));
    std::string second = Native(Resolved(b));
    struct stat st1;
    struct stat st2;
    if (!Stat(first, st1)) ThrowErrno(errno);
    if (!Stat(second, st2)) ThrowErrno(errno);
    return st1.st_dev == st2.st_dev;
}

bool PMacFileSystemImp::FindVolumeByName(const GString& name, GString& mountFolder) {
    mountFolder.Clear();
    std::string wanted = PPathText::ToBytes(name);
    if (wanted.find('\0') != std::string::npos) throw GCustomException(kBadName);
    for (const MountRecord& volume : ReadVolumes()) {
        if (VolumeNameOf(volume) == wanted) {
            mountFolder = TextFromNative(volume.mountPoint);
            return true;
        }
    }
    return false;
}

bool PMacFileSystemImp::GetVolumeName(const GPathName& path, GString& name) {
    std::string native = Native(path);
    struct stat st;
    if (!Stat(native, st)) return false;
    MountRecord mount;
    if (!FindMountOfDevice(st.st_dev, mount)) return false;
    name = TextFromNative(VolumeNameOf(mount));
    return true;
}

void PMacFileSystemImp::InstallVolumeQueries(bool install) {
    if (install) {
        PMacPathNameImpBase::SetVolumeQueries(&VolumeNameQuery, &MountedVolumeQuery);
    } else {
        PMacPathNameImpBase::SetVolumeQueries(nullptr, nullptr);
    }
}

void PMacFileSystemImp::GetRemountURLs(GArray<GString>& urls) {
    urls.SetSize(0);
    for (const MountRecord& volume : ReadVolumes()) {
        std::string url = RemountURL(volume);
        if (!url.empty()) urls.Append(TextFromNative(url));
    }
}
