#include "base/platform/PMacFileSystemPrivate.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GExceptionContext.h"
#include "base/io/GLocalizedString.h"
#include "base/io/GPathName.h"
#include "base/platform/PBoundedFile.h"
#include "base/platform/PMacPathNameImpBase.h"
#include "base/platform/PPathText.h"
#include "base/platform/PUNIXSystemException.h"

namespace PMacFS {

const char* const kFinderInfoName = "user.com.apple.FinderInfo";
const char* const kResourceForkName = "user.com.apple.ResourceFork";

namespace {

using GExceptionCode::kBadName;
using GExceptionCode::kPlatformError;

// errno is kept across the clean-up calls of a failed operation.
class ErrnoKeeper {
public:
    ErrnoKeeper() : saved(errno) {}
    ~ErrnoKeeper() { errno = saved; }

private:
    int saved;
};

void CloseQuietly(int fd) {
    if (fd >= 0) {
        ErrnoKeeper keep;
        ::close(fd);
    }
}

// The system's text for an error number.
GString ErrorText(int errorNumber) {
    const std::string text = SystemErrorText(errorNumber);
    return GString::FromUTF8(text.empty() ? "Unknown error" : text.c_str());
}

}  // namespace

// --- Paths -------------------------------------------------------------------

bool TryNative(const GPathName& path, std::string& out) {
    GBuffer bytes = path.GetNativeBytes();
    const char* data = bytes.GetData();
    int length = bytes.GetLength();
    if (length > 0 && std::memchr(data, 0, static_cast<size_t>(length)) != nullptr) return false;
    out.assign(data, static_cast<size_t>(length));
    return true;
}

std::string Native(const GPathName& path) {
    std::string out;
    if (!TryNative(path, out)) throw GCustomException(kBadName);
    return out;
}

GPathName FromNative(const std::string& native) {
    GPathName path;
    path.SetNativeBytes(GBuffer(native.data(), static_cast<int>(native.size())));
    return path;
}

GString TextFromNative(const std::string& native) { return PPathText::FromBytes(native); }

void ThrowPlatformText(const char* text) { throw GCustomException(kPlatformError, GString::FromUTF8(text)); }

std::string ParentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool Lstat(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

bool Stat(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool Exists(const std::string& path) {
    struct stat st;
    return !path.empty() && Lstat(path, st);
}

bool Reachable(const std::string& path) {
    struct stat st;
    return !path.empty() && Stat(path, st);
}

bool IsSymlink(const std::string& path) {
    struct stat st;
    return Lstat(path, st) && S_ISLNK(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return Stat(path, st) && S_ISDIR(st.st_mode);
}

// --- Finder info -----------------------------------------------------------------

namespace {

// The attribute is absent, or the file system keeps no such attributes.
bool IsNoAttribute(int error) { return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP; }

ssize_t GetAttribute(const std::string& path, const char* name, void* value, size_t size, bool follow) {
    return follow ? ::getxattr(path.c_str(), name, value, size)
                  : ::lgetxattr(path.c_str(), name, value, size);
}

}  // namespace

bool ReadFinderInfo(const std::string& path, uint8_t info[kFinderInfoSize], bool follow) {
    std::memset(info, 0, kFinderInfoSize);
    ssize_t n = GetAttribute(path, kFinderInfoName, info, kFinderInfoSize, follow);
    if (n >= 0) return true;
    if (errno == ERANGE) {
        // Longer than the 32 bytes of the format: its first 32 bytes count.
        ssize_t size = GetAttribute(path, kFinderInfoName, nullptr, 0, follow);
        if (size > 0) {
            std::vector<uint8_t> all(static_cast<size_t>(size));
            n = GetAttribute(path, kFinderInfoName, all.data(), all.size(), follow);
            if (n >= kFinderInfoSize) {
                std::memcpy(info, all.data(), kFinderInfoSize);
                return true;
            }
        }
    }
    if (IsNoAttribute(errno)) return false;
    // A link cannot carry user attributes; it simply has none.
    if (errno == EPERM && !follow && IsSymlink(path)) return false;
    ThrowErrno(errno);
}

void WriteFinderInfo(const std::string& path, const uint8_t info[kFinderInfoSize], bool follow) {
    int r = follow ? ::setxattr(path.c_str(), kFinderInfoName, info, kFinderInfoSize, 0)
                   : ::lsetxattr(path.c_str(), kFinderInfoName, info, kFinderInfoSize, 0);
    if (r != 0) ThrowErrno(errno);
}

uint16_t FinderFlags(const uint8_t info[kFinderInfoSize]) {
    return static_cast<uint16_t>((info[8] << 8) | info[9]);
}

void SetFinderFlags(uint8_t info[kFinderInfoSize], uint16_t flags) {
    info[8] = static_cast<uint8_t>(flags >> 8);
    info[9] = static_cast<uint8_t>(flags & 0xFF);
}

// --- Immutable attribute ---------------------------------------------------------

namespace {

int OpenForFlags(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

// The file system keeps no inode flags.
bool IsNoFlags(int error) {
    return error == ENOTTY || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL;
}

}  // namespace

bool ReadImmutable(const std::string& path) {
    struct stat st;
    if (!Lstat(path, st)) ThrowErrno(errno);
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    int fd = OpenForFlags(path);
    if (fd >= 0) {
        int flags = 0;
        int r = ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
        CloseQuietly(fd);
        if (r == 0) return (flags & FS_IMMUTABLE_FL) != 0;
        if (IsNoFlags(errno)) return false;
        ThrowErrno(errno);
    }
    // An item the process may not open still shows its attributes.
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_IMMUTABLE) != 0) {
        return (sx.stx_attributes & STATX_ATTR_IMMUTABLE) != 0;
    }
    return false;
}

void WriteImmutable(const std::string& path, bool on) {
    struct stat st;
    if (!Lstat(path, st)) ThrowErrno(errno);
    if (S_ISLNK(st.st_mode)) {
        if (on) ThrowErrno(EOPNOTSUPP);
        return;
    }
    int fd = OpenForFlags(path);
    if (fd < 0) ThrowErrno(errno);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        int error = errno;
        CloseQuietly(fd);
        if (!on && IsNoFlags(error)) return;  // nothing is locked there
        ThrowErrno(error);
    }
    int wanted = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (wanted != flags && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0) {
        int error = errno;
        CloseQuietly(fd);
        ThrowErrno(error);
    }
    CloseQuietly(fd);
}

// --- Mount table -----------------------------------------------------------------

namespace {

// Mount points escape blanks, tabs, line feeds and backslashes as octal.
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char* p = field.c_str() + i + 1;
            if (p[0] >= '0' && p[0] <= '3' && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' && p[2] <= '7') {
                out += static_cast<char>((p[0] - '0') * 64 + (p[1] - '0') * 8 + (p[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool HasOption(const std::string& options, const char* option) {
    std::stringstream in(options);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item == option) return true;
    }
    return false;
}

bool IsPseudoFileSystem(const std::string& type) {
    static const char* const kPseudo[] = {
        "proc",    "sysfs",   "cgroup",      "cgroup2",   "devpts",     "devtmpfs", "securityfs",
        "debugfs", "tracefs", "mqueue",      "hugetlbfs", "pstore",     "bpf",      "configfs",
        "fusectl", "autofs",  "binfmt_misc", "efivarfs",  "rpc_pipefs", "nsfs",     "selinuxfs"};
    for (const char* p : kPseudo) {
        if (type == p) return true;
    }
    return false;
}

// The mount point lies in the kernel's own trees.
bool IsSystemMountPoint(const std::string& point) {
    for (const char* prefix : {"/proc", "/sys", "/dev/pts", "/run/user/"}) {
        size_t n = std::strlen(prefix);
        if (point.compare(0, n, prefix) == 0 &&
            (point.size() == n || point[n] == '/' || prefix[n - 1] == '/'))
            return true;
    }
    return false;
}

}  // namespace

std::vector<MountRecord> ReadMounts() {
    std::vector<MountRecord> mounts;
    std::istringstream in(PBoundedFile::ReadText("/proc/self/mountinfo"));
    std::map<std::string, size_t> byPoint;
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, device, root, point, options;
        if (!(fields >> id >> parent >> device >> root >> point >> options)) continue;
        std::string word;
        while (fields >> word && word != "-") {
        }
        if (word != "-") continue;
        std::string type, source, superOptions;
        fields >> type >> source >> superOptions;
        unsigned major = 0, minor = 0;
        if (std::sscanf(device.c_str(), "%u:%u", &major, &minor) != 2) continue;
        MountRecord record;
        record.device = makedev(major, minor);
        record.mountPoint = UnescapeMountField(point);
        record.fsType = type;
        record.source = UnescapeMountField(source);
        record.readOnly = HasOption(options, "ro") || HasOption(superOptions, "ro");
        // A later mount on the same point covers the earlier one.
        auto found = byPoint.find(record.mountPoint);
        if (found != byPoint.end()) {
            mounts[found->second] = record;
        } else {
            byPoint[record.mountPoint] = mounts.size();
            mounts.push_back(record);
        }
    }
    return mounts;
}

std::vector<MountRecord> ReadVolumes() {
    std::vector<MountRecord> volumes;
    for (const MountRecord& m : ReadMounts()) {
        if (IsPseudoFileSystem(m.fsType) || IsSystemMountPoint(m.mountPoint)) continue;
        volumes.push_back(m);
    }
    return volumes;
}

bool FindMountOfDevice(dev_t device, MountRecord& out) {
    std::vector<MountRecord> mounts = ReadMounts();
    // The shortest mount point of the device names it (bind mounts repeat it).
    const MountRecord* best = nullptr;
    for (const MountRecord& m : mounts) {
        if (m.device != device) continue;
        if (!best || m.mountPoint.size() < best->mountPoint.size()) best = &m;
    }
    if (!best) return false;
    out = *best;
    return true;
}

std::string VolumeNameOf(const MountRecord& mount) {
    if (mount.mountPoint == "/") return PMacPathNameImpBase::kStartupVolumeName;
    std::string name = NameOf(mount.mountPoint);
    PPathText::ReplaceChar(name, ':', '/');
    return name;
}

bool IsNetworkFileSystem(const std::string& type) {
    static const char* const kNetwork[] = {
        "nfs",        "nfs4",           "cifs",      "smb3",        "smbfs",       "ncpfs",
        "afs",        "ceph",           "glusterfs", "9p",          "davfs",       "lustre",
        "fuse.sshfs", "fuse.glusterfs", "fuse.s3fs", "fuse.rclone", "fuse.davfs2", "afpfs"};
    for (const char* p : kNetwork) {
        if (type == p) return true;
    }
    return false;
}

// --- Copying and removing --------------------------------------------------------

int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

namespace {

int CopyData(int in, int out) {
    bool kernelCopy = true;
    for (;;) {
        if (kernelCopy) {
            ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0) continue;
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                errno != EBADF && errno != EPERM)
                return errno;
            kernelCopy = false;  // across file systems, or not offered here: copy through a buffer
        }
        std::vector<char> buffer(1 << 20);
        for (;;) {
            ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;
            int error = WriteAll(out, buffer.data(), static_cast<size_t>(n));
            if (error) return error;
        }
    }
}

bool IsAppleAttribute(const char* name) { return std::strncmp(name, "user.com.apple.", 15) == 0; }

// Copies the extended attributes. The Mac metadata must arrive wherever the
// destination can hold attributes at all; the others are taken as far as the
// destination accepts them.
int CopyAttributes(int in, int out) {
    ssize_t size = ::flistxattr(in, nullptr, 0);
    if (size < 0) return IsNoAttribute(errno) ? 0 : errno;
    std::vector<char> names(static_cast<size_t>(size) + 1);
    size = ::flistxattr(in, names.data(), names.size());
    if (size < 0) return IsNoAttribute(errno) ? 0 : errno;
    for (ssize_t pos = 0; pos < size;) {
        const char* name = names.data() + pos;
        pos += static_cast<ssize_t>(std::strlen(name)) + 1;
        ssize_t length = ::fgetxattr(in, name, nullptr, 0);
        if (length < 0) {
            if (IsAppleAttribute(name) && !IsNoAttribute(errno)) return errno;
            continue;
        }
        std::vector<char> value(static_cast<size_t>(length) + 1);
        length = ::fgetxattr(in, name, value.data(), value.size());
        if (length < 0) {
            if (IsAppleAttribute(name) && !IsNoAttribute(errno)) return errno;
            continue;
        }
        if (::fsetxattr(out, name, value.data(), static_cast<size_t>(length), 0) != 0) {
            if (IsAppleAttribute(name) && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
        }
    }
    return 0;
}

int CopyRegular(const std::string& source, const std::string& destination, const struct stat& st) {
    int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return errno;
    int out =
        ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (out < 0) {
        int error = errno;
        CloseQuietly(in);
        return error;
    }
    int error = CopyData(in, out);
    if (!error) error = CopyAttributes(in, out);
    if (!error && ::fchmod(out, st.st_mode & 0777) != 0) error = errno;
    if (!error) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out, times) != 0) error = errno;
    }
    CloseQuietly(in);
    if (::close(out) != 0 && !error) error = errno;
    if (error) ::unlink(destination.c_str());
    return error;
}

int CopyLink(const std::string& source, const std::string& destination, const struct stat& st) {
    std::string target;
    int error = ReadLinkText(source, target);
    if (error) return error;
    if (::symlink(target.c_str(), destination.c_str()) != 0) return errno;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, destination.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

int CopyTree(const std::string& source, const std::string& destination, const struct stat& st,
             dev_t topDevice, ino_t topInode, bool top);

// Calls visit(name) for each entry of the folder but "." and "..", until one
// returns an error number; that error, or the error of reading the folder,
// or 0.
template <class Visit>
int ForEachEntry(DIR* dir, Visit visit) {
    int error = 0;
    while (!error) {
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) return errno;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        error = visit(entry->d_name);
    }
    return error;
}

int CopyFolder(const std::string& source, const std::string& destination, const struct stat& st,
               dev_t topDevice, ino_t topInode, bool top) {
    // Filled while only the owner may enter; its own mode comes at the end.
    if (::mkdir(destination.c_str(), 0700) != 0) return errno;
    if (top) {
        struct stat made;
        if (Lstat(destination, made)) {
            topDevice = made.st_dev;
            topInode = made.st_ino;
        }
    }
    int error = 0;
    DIR* dir = ::opendir(source.c_str());
    if (!dir) {
        error = errno;
    } else {
        error = ForEachEntry(dir, [&](const char* name) {
            std::string from = Join(source, name);
            struct stat child;
            if (!Lstat(from, child)) return errno;
            // A copy made inside its own source is not copied into itself.
            if (child.st_dev == topDevice && child.st_ino == topInode) return 0;
            return CopyTree(from, Join(destination, name), child, topDevice, topInode, false);
        });
        ::closedir(dir);
    }
    if (!error) {
        int in = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int out = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0 || out < 0) {
            error = errno;
        } else {
            error = CopyAttributes(in, out);
            if (!error && ::fchmod(out, st.st_mode & 03777) != 0) error = errno;
            struct timespec times[2] = {st.st_atim, st.st_mtim};
            if (!error && ::futimens(out, times) != 0) error = errno;
        }
        CloseQuietly(in);
        CloseQuietly(out);
    }
    if (error && top) {
        ErrnoKeeper keep;
        RemoveTree(destination);
    }
    return error;
}

int CopyTree(const std::string& source, const std::string& destination, const struct stat& st,
             dev_t topDevice, ino_t topInode, bool top) {
    if (S_ISREG(st.st_mode)) return CopyRegular(source, destination, st);
    if (S_ISLNK(st.st_mode)) return CopyLink(source, destination, st);
    if (S_ISDIR(st.st_mode)) return CopyFolder(source, destination, st, topDevice, topInode, top);
    return ENOTSUP;  // devices, pipes and sockets are not copied
}

int RemoveAt(int parent, const char* name) {
    struct stat st;
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(parent, name, 0) == 0 ? 0 : errno;
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        int error = errno;
        CloseQuietly(fd);
        return error;
    }
    int error = ForEachEntry(dir, [dir](const char* name) { return RemoveAt(::dirfd(dir), name); });
    ::closedir(dir);
    if (error) return error;
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

int CopyItem(const std::string& source, const std::string& destination) {
    struct stat st;
    if (!Lstat(source, st)) return errno;
    if (Exists(destination)) return EEXIST;
    return CopyTree(source, destination, st, 0, 0, true);
}

int RemoveTree(const std::string& path) {
    if (path.empty()) return ENOENT;
    return RemoveAt(AT_FDCWD, path.c_str());
}

int RenameNoReplace(const std::string& source, const std::string& destination) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: check, then move.
    if (Exists(destination)) return EEXIST;
    return ::rename(source.c_str(), destination.c_str()) == 0 ? 0 : errno;
}

// --- Folders of the user ---------------------------------------------------------

namespace {

// An environment folder counts only when it is an absolute path.
bool AbsoluteEnv(const char* name, std::string& out) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return false;
    out = value;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return true;
}

}  // namespace

std::string HomeFolder() {
    std::string home;
    if (AbsoluteEnv("HOME", home)) return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> area(16384);
    if (::getpwuid_r(::geteuid(), &entry, area.data(), area.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

std::string ConfigHome() {
    std::string folder;
    return AbsoluteEnv("XDG_CONFIG_HOME", folder) ? folder : Join(HomeFolder(), ".config");
}

std::string DataHome() {
    std::string folder;
    return AbsoluteEnv("XDG_DATA_HOME", folder) ? folder : Join(HomeFolder(), ".local/share");
}

std::string CacheHome() {
    std::string folder;
    return AbsoluteEnv("XDG_CACHE_HOME", folder) ? folder : Join(HomeFolder(), ".cache");
}

std::string UserDir(const char* key, const char* fallback) {
    std::string home = HomeFolder();
    std::istringstream in(PBoundedFile::ReadText(Join(ConfigHome(), "user-dirs.dirs")));
    std::string wanted = std::string("XDG_") + key + "_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, wanted.size(), wanted) != 0) continue;
        std::string value = line.substr(start + wanted.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value == "$HOME") return home;
        if (value.compare(0, 6, "$HOME/") == 0) return Join(home, value.substr(6));
        if (!value.empty() && value[0] == '/') return value;
    }
    return Join(home, fallback);
}

int ReadLinkText(const std::string& path, std::string& text) {
    std::vector<char> area(512);
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), area.data(), area.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) < area.size()) {
            text.assign(area.data(), static_cast<size_t>(n));
            return 0;
        }
        area.resize(area.size() * 2);
    }
}

std::string ExecutablePath() {
    std::string path;
    return ReadLinkText("/proc/self/exe", path) == 0 ? path : std::string();
}

int MakeFolders(const std::string& path, mode_t mode, bool privateParents) {
    if (path.empty()) return ENOENT;
    struct stat st;
    if (Stat(path, st)) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    std::string parent = ParentOf(path);
    if (!parent.empty() && parent != path) {
        int error = MakeFolders(parent, privateParents ? 0700 : 0777, privateParents);
        if (error) return error;
    }
    if (::mkdir(path.c_str(), mode) == 0) return 0;
    if (errno == EEXIST && IsDirectory(path)) return 0;
    return errno;
}

bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    return Lstat(path, st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// --- Property lists --------------------------------------------------------------

std::string ReadPlistString(const std::string& plistPath, const char* key) {
    // No property list of ours is larger.
    const std::string text = PBoundedFile::ReadText(plistPath, 1 << 20);
    std::string wanted = std::string("<key>") + key + "</key>";
    size_t at = text.find(wanted);
    if (at == std::string::npos) return std::string();
    at = text.find_first_not_of(" \t\r\n", at + wanted.size());
    if (at == std::string::npos || text.compare(at, 8, "<string>") != 0) return std::string();
    size_t start = at + 8;
    size_t end = text.find("</string>", start);
    if (end == std::string::npos) return std::string();
    std::string value = text.substr(start, end - start);
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : kEntities) PPathText::Replace(value, entity, character);
    return value;
}

// --- Exception contexts ----------------------------------------------------------

namespace {

class PathRecord : public GExceptionContext {
public:
    explicit PathRecord(const GPathName& path) : text(path.GetPathString()) {}
    GLocalizedString GetMessage() const override { return GLocalizedString(text); }

private:
    GString text;
};

class TwoPathRecord : public GExceptionContext {
public:
    TwoPathRecord(int32_t code, const GPathName& a, const GPathName& b)
        : code(code), first(a.GetPathString()), second(b.GetPathString()) {}
    GLocalizedString GetMessage() const override {
        GLocalizedString message(code);
        message.AddStringArgument(first);
        message.AddStringArgument(second);
        return message;
    }

private:
    int32_t code;
    GString first;
    GString second;
};

}  // namespace

PathContext::PathContext(const GPathName& path) {
    GExceptionContext::PushRecord(std::make_unique<PathRecord>(path));
}

PathContext::~PathContext() { GExceptionContext::Pop(); }

TwoPathContext::TwoPathContext(int32_t messageCode, const GPathName& first, const GPathName& second) {
    GExceptionContext::PushRecord(std::make_unique<TwoPathRecord>(messageCode, first, second));
}

TwoPathContext::~TwoPathContext() { GExceptionContext::Pop(); }

void ThrowErrno(int errorNumber) { throw GCustomException(kPlatformError, ErrorText(errorNumber)); }

}  // namespace PMacFS
