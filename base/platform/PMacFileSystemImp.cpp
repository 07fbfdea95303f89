#include "base/platform/PMacFileSystemImp.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/core/GArray.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemPrivate.h"

using namespace PMacFS;

namespace {

using GExceptionCode::kFileNotSeen;
using GExceptionCode::kGeneral;
using GExceptionCode::kNoFileAccess;
using GExceptionCode::kNotAFile;
using GExceptionCode::kNotAFolder;

// The Mac codes that map to 40000, 40001, ... in this order.
constexpr int16_t kMappedCodes[] = {
    -33,   -34,   -35,   -36,   -37,   -38,   -39,   -40,   -41,   -42,   -43,   -44,   -45,
    -46,   -47,   -48,   -49,   -50,   -51,   -53,   -54,   -56,   -57,   -59,   -61,   -120,
    -122,  -123,  -127,  -503,  -1300, -1301, -1302, -1303, -1304, -1306, -1309, -1310, -1401,
    -1402, -1403, -1404, -1405, -1406, -1407, -1409, -1410, -1411, -1421, -1422, -1423, -1424};

enum class RemoveKind { kAny, kFile, kFolder };

// Removes an item: kFnfErr when it is not there (or not of the kind asked
// for), kAccessDenied when the system refuses.
int16_t RemoveItem(const GPathName& path, RemoveKind kind) {
    std::string native;
    if (!TryNative(path, native)) return PMacFileSystemImp::kBdNamErr;
    struct stat st;
    if (native.empty() || !Lstat(native, st)) return PMacFileSystemImp::kFnfErr;
    bool isFolder = S_ISDIR(st.st_mode);
    // The root folder is never removed, whatever text names it ("/..").
    struct stat root;
    if (isFolder && Stat("/", root) && root.st_dev == st.st_dev && root.st_ino == st.st_ino)
        return PMacFileSystemImp::kAccessDenied;
    if (kind == RemoveKind::kFolder && !isFolder) return PMacFileSystemImp::kFnfErr;
    if (kind == RemoveKind::kFile && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return PMacFileSystemImp::kFnfErr;
    int error = isFolder ? RemoveTree(native) : (::unlink(native.c_str()) == 0 ? 0 : errno);
    if (error == 0) return PMacFileSystemImp::kNoErr;
    // Gone meanwhile: nothing was there to remove.
    if (error == ENOENT && !Exists(native)) return PMacFileSystemImp::kFnfErr;
    return PMacFileSystemImp::kAccessDenied;
}

// Sets the locked flag back after a failed removal; that failure is the one
// reported, not a failure of this step.
void Relock(const GPathName& path) {
    try {
        PMacFileSystemImp::SetLocked(path, true);
    } catch (const GException&) {
    }
}

// The folder of path resolved through its aliases, or made when missing.
GPathName PrepareFolderOf(const GPathName& path, bool privateFolder) {
    GPathName folder = path.GetParent();
    if (PMacFileSystemImp::FolderExists(folder)) {
        GPathName resolved;
        PMacFileSystemImp::ThrowMacError(PMacFileSystemImp::ResolvePath(folder, resolved));
        return resolved;
    }
    if (privateFolder) {
        PMacFileSystemImp::CreatePrivateFolder(folder);
    } else {
        PMacFileSystemImp::CreateFolder(folder);
    }
    return folder;
}

bool CreateFileWithMode(const GPathName& path, mode_t mode, bool privateFile) {
    PathContext context(path);
    std::string name = NameOf(Native(path));
    GPathName folder = PrepareFolderOf(path, privateFile);
    std::string target = Join(Native(folder), name);
    int16_t code = PMacFileSystemImp::kNoErr;
    bool created = false;
    // Exclusive, and never through a link put in the file's place.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) {
        ::close(fd);
        created = true;
    } else if (errno == EEXIST) {
        code = PMacFileSystemImp::FileExists(FromNative(target)) ? PMacFileSystemImp::kNoErr
                                                                 : PMacFileSystemImp::kDupFNErr;
    } else {
        code = PMacFileSystemImp::MacCodeFromErrno(errno, PMacFileSystemImp::kIoErr);
    }
    PMacFileSystemImp::ThrowMacError(code);
    return created;
}

bool CreateFolderWithMode(const GPathName& path, mode_t mode, bool privateFolder) {
    PathContext context(path);
    std::string native = Native(path);
    if (native.empty() || native == "/") return false;
    GPathName folder = path.GetParent();
    if (folder.IsEmpty() || folder.GetPathString() == path.GetPathString()) return false;
    bool exists = false;
    try {
        exists = PMacFileSystemImp::FolderExists(folder);
        if (exists) {
            GPathName resolved;
            PMacFileSystemImp::ThrowMacError(PMacFileSystemImp::ResolvePath(folder, resolved));
            folder = resolved;
        }
    } catch (const GException&) {
        exists = false;
    }
    if (!exists) CreateFolderWithMode(folder, privateFolder ? 0700 : 0777, privateFolder);
    std::string target = Join(Native(folder), NameOf(native));
    int16_t code = PMacFileSystemImp::kNoErr;
    bool created = false;
    if (::mkdir(target.c_str(), mode) == 0) {
        created = true;
    } else if (errno == EEXIST) {
        code = PMacFileSystemImp::FolderExists(FromNative(target)) ? PMacFileSystemImp::kNoErr
                                                                   : PMacFileSystemImp::kDupFNErr;
    } else {
        PMacFileSystemImp::ThrowSystemError(errno);
    }
    PMacFileSystemImp::ThrowMacError(code);
    if (privateFolder && !IsPrivateFolder(target)) throw GSimpleException(kNoFileAccess);
    return created;
}

}  // namespace

// --- Result codes ----------------------------------------------------------------

int32_t PMacFileSystemImp::MessageCodeOf(int32_t code) {
    if (code == kAccessDenied) return kNoFileAccess;
    for (size_t i = 0; i < sizeof kMappedCodes / sizeof kMappedCodes[0]; ++i) {
        if (kMappedCodes[i] == code) return 40000 + static_cast<int32_t>(i);
    }
    return kGeneral;
}

void PMacFileSystemImp::ThrowMacError(int32_t code) {
    if (code == kNoErr) return;
    int32_t message = MessageCodeOf(code);
    if (message == kGeneral) throw GException(kGeneral);
    throw GSimpleException(message);
}

int16_t PMacFileSystemImp::MacCodeFromErrno(int errorNumber, int16_t fallback) {
    switch (errorNumber) {
        case 0:
            return kNoErr;
        case ENOENT:
            return kFnfErr;
        case EEXIST:
            return kDupFNErr;
        case EACCES:
            return kAccessDenied;
        case EPERM:
            return kPermErr;
        case ENOSPC:
        case EDQUOT:
            return kDskFulErr;
        case EROFS:
            return kWPrErr;
        case ENOTEMPTY:
        case EBUSY:
            return kFBsyErr;
        case EMFILE:
        case ENFILE:
            return kTmfoErr;
        case ENAMETOOLONG:
            return kBdNamErr;
        case ENOTDIR:
            return kDirNFErr;
        case EIO:
            return kIoErr;
        case EXDEV:
            return kBadMovErr;
        case EISDIR:
            return kNotAFileErr;
        default:
            return fallback;
    }
}

void PMacFileSystemImp::ThrowSystemError(int errorNumber) { ThrowErrno(errorNumber); }

// --- Resolution and existence ----------------------------------------------------

int16_t PMacFileSystemImp::ResolvePath(const GPathName& path, GPathName& resolved, bool* wasAlias) {
    std::string native;
    if (!TryNative(path, native)) return kBdNamErr;
    bool aliasMet = false;
    bool found = !native.empty();
    std::string current;
    size_t pos = 0;
    if (!native.empty() && native[0] == '/') {
        current = "/";
        pos = 1;
    }
    while (found && pos < native.size()) {
        size_t next = native.find('/', pos);
        if (next == std::string::npos) next = native.size();
        std::string component = native.substr(pos, next - pos);
        pos = next + 1;
        if (component.empty()) continue;
        current = current.empty() ? component : Join(current, component);
        struct stat st;
        if (Lstat(current, st) && S_ISLNK(st.st_mode)) {
            aliasMet = true;
            char* target = ::realpath(current.c_str(), nullptr);
            if (!target) {
                found = false;  // a link whose target is missing
                break;
            }
            current = target;
            std::free(target);
        }
    }
    if (wasAlias) *wasAlias = aliasMet;
    if (!found) return kFnfErr;
    resolved = FromNative(current);
    if (Reachable(current)) return kNoErr;
    if (Exists(native)) return kFnfErr;
    return kAccessDenied;
}

namespace {

// The kind of an item the system reaches by the path as it stands: whatever
// links it passes, the walk of ResolvePath ends at the same item. False when
// the path does not reach one, and the walk then decides.
bool ReachedDirectly(const GPathName& path, bool& isFolder) {
    std::string native;
    struct stat st;
    if (!TryNative(path, native) || native.empty() || !Stat(native, st)) return false;
    isFolder = S_ISDIR(st.st_mode);
    return true;
}

}  // namespace

bool PMacFileSystemImp::FolderExists(const GPathName& path) {
    bool isFolder = false;
    if (ReachedDirectly(path, isFolder)) return isFolder;
    PathContext context(path);
    GPathName resolved;
    int16_t code = ResolvePath(path, resolved);
    if (code == kAccessDenied || code == kFnfErr || code == kNsvErr) return false;
    ThrowMacError(code);
    struct stat st;
    if (!Stat(Native(resolved), st)) throw GCustomException(kFileNotSeen);
    return S_ISDIR(st.st_mode);
}

bool PMacFileSystemImp::FileExists(const GPathName& path) {
    bool isFolder = true;
    if (ReachedDirectly(path, isFolder)) return !isFolder;
    PathContext context(path);
    GPathName resolved;
    int16_t code = ResolvePath(path, resolved);
    if (code == kAccessDenied) return false;
    if (code == kFnfErr) return true;  // the path's own item is there, its target is not
    std::string native;
    struct stat st;
    if (code == kNoErr && TryNative(resolved, native) && Stat(native, st)) isFolder = S_ISDIR(st.st_mode);
    return !isFolder;
}

// --- Creation --------------------------------------------------------------------

bool PMacFileSystemImp::CreateFile(const GPathName& path) { return CreateFileWithMode(path, 0666, false); }

bool PMacFileSystemImp::CreateFolder(const GPathName& path) {
    return CreateFolderWithMode(path, 0777, false);
}

bool PMacFileSystemImp::CreatePrivateFile(const GPathName& path) {
    return CreateFileWithMode(path, 0600, true);
}

bool PMacFileSystemImp::CreatePrivateFolder(const GPathName& path) {
    return CreateFolderWithMode(path, 0700, true);
}

bool PMacFileSystemImp::EnsureParentFolder(const GPathName& path) {
    PathContext context(path);
    GPathName folder = path.GetParent();
    bool exists = false;
    try {
        exists = FolderExists(folder);
    } catch (const GException&) {
        exists = false;
    }
    if (exists) return true;
    return CreateFolder(folder);
}

uint32_t PMacFileSystemImp::RandomNumber(uint32_t range) {
    auto draw = []() {
        uint32_t value = 0;
        size_t got = 0;
        while (got < sizeof value) {
            ssize_t n = ::getrandom(reinterpret_cast<char*>(&value) + got, sizeof value - got, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                ThrowErrno(errno);
            }
            got += static_cast<size_t>(n);
        }
        return value;
    };
    if (range == 0) return draw();
    // Values beyond the last whole multiple of range would favour small results.
    uint32_t limit = UINT32_MAX - UINT32_MAX % range;
    for (;;) {
        uint32_t value = draw();
        if (value < limit) return value % range;
    }
}

// --- Deletion --------------------------------------------------------------------

bool PMacFileSystemImp::Delete(const GPathName& path) {
    PathContext context(path);
    if (FileExists(path)) return DeleteFile(path);
    if (FolderExists(path)) throw GSimpleException(kNotAFile);
    return false;
}

bool PMacFileSystemImp::DeleteFile(const GPathName& path) {
    PathContext context(path);
    if (!Exists(Native(path))) return false;  // gone meanwhile
    bool wasLocked = IsLocked(path);
    if (wasLocked) SetLocked(path, false);
    int16_t code = RemoveItem(path, RemoveKind::kAny);
    if (code == kNoErr) return true;
    if (code == kFnfErr) return false;
    if (wasLocked) Relock(path);
    ThrowMacError(code);
    return false;
}

bool PMacFileSystemImp::DeleteFolder(const GPathName& path) {
    PathContext context(path);
    if (FolderExists(path)) {
        if (IsAliasFile(path)) return DeleteFile(path);
        bool wasLocked = IsLocked(path);
        if (wasLocked) SetLocked(path, false);
        int16_t code = RemoveItem(path, RemoveKind::kFolder);
        if (code == kNoErr) return true;
        // What is left of a refused removal keeps its lock as well.
        if (wasLocked && code != kFnfErr) Relock(path);
        if (code == kAccessDenied || code == kFnfErr) return false;
        ThrowMacError(code);
        return false;
    }
    if (FileExists(path)) throw GSimpleException(kNotAFolder);
    return false;
}

// --- Locked flag, aliases, hidden items ------------------------------------------

bool PMacFileSystemImp::IsLocked(const GPathName& path) {
    PathContext context(path);
    return ReadImmutable(Native(path));
}

void PMacFileSystemImp::SetLocked(const GPathName& path, bool locked) {
    PathContext context(path);
    WriteImmutable(Native(path), locked);
}

void PMacFileSystemImp::SetLockedResolved(const GPathName& path, bool locked) {
    PathContext context(path);
    GPathName resolved;
    ThrowMacError(ResolvePath(path, resolved));
    SetLocked(resolved, locked);
}

bool PMacFileSystemImp::IsOnReadOnlyVolume(const GPathName& path) {
    PathContext context(path);
    struct statvfs info;
    if (::statvfs(Native(path).c_str(), &info) != 0) ThrowErrno(errno);
    return (info.f_flag & ST_RDONLY) != 0;
}

bool PMacFileSystemImp::IsAlias(const GPathName& path) {
    PathContext context(path);
    return IsAliasFile(path);
}

bool PMacFileSystemImp::IsAliasFile(const GPathName& path) {
    std::string native = Native(path);
    struct stat st;
    if (native.empty()) return false;
    if (!Lstat(native, st)) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        ThrowErrno(errno);
    }
    return S_ISLNK(st.st_mode);
}

bool PMacFileSystemImp::ResolveAlias(const GPathName& path, GPathName& resolved) {
    PathContext context(path);
    bool wasAlias = false;
    ThrowMacError(ResolvePath(path, resolved, &wasAlias));
    return wasAlias;
}

bool PMacFileSystemImp::ResolveAliasLenient(const GPathName& path, GPathName& resolved) {
    PathContext context(path);
    bool wasAlias = false;
    int16_t code = ResolvePath(path, resolved, &wasAlias);
    if (code == kFnfErr) return false;
    ThrowMacError(code);
    return wasAlias;
}

bool PMacFileSystemImp::IsHidden(const GPathName& path) {
    PathContext context(path);
    std::string native = Native(path);
    std::string name = NameOf(native);
    if (!name.empty() && name[0] == '.') return true;
    uint8_t info[kFinderInfoSize];
    return ReadFinderInfo(native, info, false) && (FinderFlags(info) & kIsInvisible) != 0;
}

void PMacFileSystemImp::SetHidden(const GPathName& path, bool hidden) {
    PathContext context(path);
    std::string native = Native(path);
    uint8_t info[kFinderInfoSize];
    bool had = ReadFinderInfo(native, info, false);
    uint16_t flags = FinderFlags(info);
    uint16_t wanted = hidden ? (flags | kIsInvisible) : (flags & ~kIsInvisible);
    if (wanted == flags && (had || !hidden)) return;
    SetFinderFlags(info, wanted);
    WriteFinderInfo(native, info, false);
}
