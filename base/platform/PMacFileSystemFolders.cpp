// Standard and special folders, bundles and the trash of PMacFileSystemImp.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PPathText.h"

using namespace PMacFS;

namespace {

using Imp = PMacFileSystemImp;

using GExceptionCode::kBadDomain;
using GExceptionCode::kBadKind;
using GExceptionCode::kFileNotFound;
using GExceptionCode::kFrameworkRootNotFound;
using GExceptionCode::kNoFileAccess;
using GExceptionCode::kPackageRootNotFound;

const char* const kDebugFolderName = "OrvantaDebug";

// The first folder of an XDG search list ("/etc/xdg" for the configuration).
std::string FirstOfList(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value) {
        std::string list = value;
        size_t end = list.find(':');
        std::string first = list.substr(0, end);
        if (!first.empty() && first[0] == '/') return first;
    }
    return fallback;
}

// The name of a folder path without its extension, and the extension.
std::string ExtensionOf(const std::string& path) {
    std::string name = NameOf(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::string();
    return name.substr(dot + 1);
}

bool IsBundleExtension(const std::string& extension) {
    return extension == "app" || extension == "bundle" || extension == "pkg" || extension == "mpkg";
}

// Extensions the Finder shows as single items.
bool IsPackageExtension(const std::string& extension) {
    return IsBundleExtension(extension) || extension == "plugin" || extension == "kext";
}

// The application bundle that holds an executable laid out as
// "X.app/Contents/MacOS/exe"; empty when it is not laid out so.
std::string BundleOfExecutable(const std::string& executable) {
    std::string macOS = ParentOf(executable);
    std::string contents = ParentOf(macOS);
    std::string bundle = ParentOf(contents);
    if (NameOf(macOS) != "MacOS" || NameOf(contents) != "Contents" || bundle.empty()) return std::string();
    if (!IsPackageExtension(ExtensionOf(bundle))) return std::string();
    return bundle;
}

std::string Executable() {
    std::string executable = ExecutablePath();
    if (executable.empty()) ThrowErrno(errno ? errno : ENOENT);
    return executable;
}

// The folder of the main bundle: the application bundle of the executable,
// else the executable's own folder.
std::string MainBundleFolder() {
    std::string executable = Executable();
    std::string bundle = BundleOfExecutable(executable);
    return bundle.empty() ? ParentOf(executable) : bundle;
}

// Where a user folder of the XDG layout is made: private, parents as well.
void MakeUserFolder(const std::string& folder) {
    int error = MakeFolders(folder, 0700, true);
    if (error) ThrowErrno(error);
}

void LibraryAnchor() {}

// Percent-escapes a path for a .trashinfo file (RFC 2396, '/' kept).
std::string EscapeForTrashInfo(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                    c == '-' || c == '_' || c == '.' || c == '~' || c == '!' || c == '*' || c == '\'' ||
                    c == '(' || c == ')';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// The trash that takes an item: the user's own when it lies on the same
// volume, else the volume's ".Trash-<uid>" at its mount point. The Path
// line of the info file is absolute for the first, relative to the mount
// point for the second.
std::string TrashFor(const std::string& item, const struct stat& st, std::string& infoPath) {
    std::string home = Join(DataHome(), "Trash");
    MakeUserFolder(Join(home, "files"));
    MakeUserFolder(Join(home, "info"));
    struct stat trash;
    if (Stat(home, trash) && trash.st_dev == st.st_dev) {
        infoPath = item;
        return home;
    }
    MountRecord mount;
    if (!FindMountOfDevice(st.st_dev, mount)) ThrowErrno(EXDEV);
    std::string volumeTrash = Join(mount.mountPoint, ".Trash-" + std::to_string(::geteuid()));
    for (const char* sub : {"", "files", "info"}) {
        std::string folder = *sub ? Join(volumeTrash, sub) : volumeTrash;
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ThrowErrno(errno);
        if (!IsPrivateFolder(folder)) throw GSimpleException(kNoFileAccess);
    }
    std::string top = mount.mountPoint == "/" ? std::string("/") : mount.mountPoint + "/";
    infoPath = item.compare(0, top.size(), top) == 0 ? item.substr(top.size()) : item;
    return volumeTrash;
}

}  // namespace

void PMacFileSystemImp::GetStandardFolder(int32_t domain, int32_t kind, GPathName& out, bool create) {
    if (domain != kUserDomain && domain != kLocalDomain) throw GCustomException(kBadDomain);
    if (kind < kHomeFolder || kind > kTrashFolder) throw GCustomException(kBadKind);
    std::string folder;
    bool searched = true;  // asked of the layout, and made when missing
    switch (kind) {
        case kHomeFolder:
            folder = HomeFolder();
            searched = false;
            break;
        case kSystemFolder:
            folder = "/System/";
            searched = false;
            break;
        case kTemporaryFolder: {
            const char* tmp = std::getenv("TMPDIR");
            folder = tmp && tmp[0] == '/' ? tmp : "/tmp";
            searched = false;
            break;
        }
        default:
            break;
    }
    if (searched && domain == kUserDomain) {
        switch (kind) {
            case kDocumentsFolder:
                folder = UserDir("DOCUMENTS", "Documents");
                break;
            case kApplicationsFolder:
                folder = Join(HomeFolder(), "Applications");
                break;
            case kPreferencesFolder:
                folder = ConfigHome();
                break;
            case kApplicationSupportFolder:
                folder = DataHome();
                break;
            case kDesktopFolder:
                folder = UserDir("DESKTOP", "Desktop");
                break;
            case kTrashFolder:
                folder = Join(DataHome(), "Trash/files");
                break;
        }
        if (create) MakeUserFolder(folder);
    } else if (searched) {
        switch (kind) {
            case kApplicationsFolder:
                folder = "/opt";
                break;
            case kPreferencesFolder:
                folder = FirstOfList("XDG_CONFIG_DIRS", "/etc/xdg");
                break;
            case kApplicationSupportFolder:
                folder = FirstOfList("XDG_DATA_DIRS", "/usr/local/share");
                break;
            default:
                ThrowPlatformText("The local domain has no such folder");
        }
        // Shared folders are made only by a process allowed to; others find
        // them made or absent.
        if (create) static_cast<void>(MakeFolders(folder, 0777, false));
    }
    out = FromNative(folder);
}

void PMacFileSystemImp::GetResourcesFolder(GPathName& out) {
    std::string executable = Executable();
    std::string bundle = BundleOfExecutable(executable);
    std::string folder =
        bundle.empty() ? Join(ParentOf(executable), "Resources") : Join(bundle, "Contents/Resources");
    out = FromNative(folder);
}

void PMacFileSystemImp::GetApplicationLocation(GPathName& out) {
    GPathName bundle = FromNative(MainBundleFolder());
    bool isBundle = false;
    try {
        isBundle = IsBundle(bundle);
    } catch (const GException&) {
        isBundle = false;
    }
    out = isBundle ? bundle : FromNative(Executable());
}

void PMacFileSystemImp::GetLibraryLocation(GPathName& out) {
    Dl_info info = {};
    if (::dladdr(reinterpret_cast<void*>(&LibraryAnchor), &info) != 0 && info.dli_fname &&
        info.dli_fname[0] == '/') {
        out = FromNative(info.dli_fname);
        return;
    }
    GetApplicationLocation(out);
}

void PMacFileSystemImp::GetCurrentFolder(GPathName& out) {
    std::vector<char> text(1024);
    while (!::getcwd(text.data(), text.size())) {
        if (errno != ERANGE) ThrowErrno(errno);
        text.resize(text.size() * 2);
    }
    out = FromNative(text.data());
}

void PMacFileSystemImp::GetDebugFolder(GPathName& out) {
    // The debug folder holds trace settings that are read and trace files that
    // are written: it must be the user's own, never a folder others can make
    // or replace in a shared place.
    std::string folder = Join(CacheHome(), kDebugFolderName);
    GPathName path = FromNative(folder);
    PathContext context(path);
    if (!Exists(folder)) MakeUserFolder(folder);
    if (!IsPrivateFolder(folder)) throw GSimpleException(kNoFileAccess);
    out = path;
}

void PMacFileSystemImp::GetTempFolder(GPathName& out) { out = FromNative("/tmp"); }

bool PMacFileSystemImp::IsBundle(const GPathName& path) {
    PathContext context(path);
    GPathName resolved;
    ThrowMacError(ResolvePath(path, resolved));
    if (!FolderExists(resolved)) return false;
    std::string native = Native(path);
    if (IsPackageExtension(ExtensionOf(native))) return true;
    return FileExists(FromNative(Join(native, "Contents/PkgInfo")));
}

bool PMacFileSystemImp::IsFramework(const GPathName& path) {
    PathContext context(path);
    GPathName resolved;
    ThrowMacError(ResolvePath(path, resolved));
    return FolderExists(resolved) && ExtensionOf(Native(path)) == "framework";
}

bool PMacFileSystemImp::IsPackage(const GPathName& path) {
    PathContext context(path);
    return FolderExists(path) && IsPackageExtension(ExtensionOf(Native(path)));
}

namespace {

// out becomes the nearest of path and its enclosing folders that is one;
// GSimpleException notFound when the walk reaches the root or a volume first.
void FindEnclosing(const GPathName& path, GPathName& out, bool (*isOne)(const GPathName&), int32_t notFound) {
    PathContext context(path);
    out = path;
    for (;;) {
        std::string native = Native(out);
        if (NameOf(native).empty() || native == "/" || ParentOf(native) == "/Volumes")
            throw GSimpleException(notFound);
        if (isOne(out)) return;
        out = FromNative(ParentOf(native));
    }
}

}  // namespace

void PMacFileSystemImp::GetEnclosingBundle(const GPathName& path, GPathName& out) {
    FindEnclosing(path, out, &IsBundle, kPackageRootNotFound);
}

void PMacFileSystemImp::GetEnclosingFramework(const GPathName& path, GPathName& out) {
    FindEnclosing(path, out, &IsFramework, kFrameworkRootNotFound);
}

void PMacFileSystemImp::GetBundleExecutable(const GPathName& bundle, GPathName& out) {
    PathContext context(bundle);
    std::string native = Native(bundle);
    std::string name = ReadPlistString(Join(native, "Contents/Info.plist"), "CFBundleExecutable");
    if (name.empty() || name.find('/') != std::string::npos) {
        name = NameOf(native);
        size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) name.resize(dot);
    }
    std::string executable = Join(native, "Contents/MacOS/" + name);
    struct stat st;
    if (!Stat(executable, st) || S_ISDIR(st.st_mode)) throw GSimpleException(kFileNotFound);
    out = FromNative(executable);
}

void PMacFileSystemImp::MoveToTrash(const GPathName& path) {
    PathContext context(path);
    std::string item = Native(path);
    struct stat st;
    if (item.empty() || !Lstat(item, st)) ThrowErrno(item.empty() ? ENOENT : errno);
    std::string infoPath;
    std::string trash = TrashFor(item, st, infoPath);
    std::string name = NameOf(item);
    // The info file is made first and exclusively: it reserves the name.
    std::string trashed;
    std::string info;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        if (attempt == 10000) ThrowErrno(EEXIST);
        std::string candidate = attempt == 0 ? name : name + "." + std::to_string(attempt);
        info = Join(trash, "info/" + candidate + ".trashinfo");
        trashed = Join(trash, "files/" + candidate);
        if (Exists(trashed)) continue;
        fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) ThrowErrno(errno);
    }
    time_t now = ::time(nullptr);
    struct tm local;
    char stamp[32] = {};
    if (::localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::string text =
        "[Trash Info]\nPath=" + EscapeForTrashInfo(infoPath) + "\nDeletionDate=" + stamp + "\n";
    int error = WriteAll(fd, text.data(), text.size());
    if (::close(fd) != 0 && !error) error = errno;
    if (!error) error = RenameNoReplace(item, trashed);
    if (error) {
        ::unlink(info.c_str());
        ThrowErrno(error);
    }
}
