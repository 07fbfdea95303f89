// Moving, copying, renaming, links and aliases of PMacFileSystemImp.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GFileType.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PPathText.h"
#include "base/platform/PUNIXSafeSave.h"
#include "base/platform/PUNIXSystemException.h"

using namespace PMacFS;

namespace {

using GExceptionCode::kBadName;
using GExceptionCode::kCopyingContext;
using GExceptionCode::kCopyingPermissionsContext;
using GExceptionCode::kCreatingAliasContext;
using GExceptionCode::kDuplicateName;
using GExceptionCode::kFileNotFound;
using GExceptionCode::kMovingContext;

using Imp = PMacFileSystemImp;

[[noreturn]] void ThrowExists(const GPathName& path) {
    PathContext context(path);
    throw GSimpleException(kDuplicateName);
}

// Removes an existing folder with everything in it (an alias only as the
// alias); what cannot be removed is reported.
void RemoveFolderTree(const GPathName& folder) {
    if (!Imp::DeleteFolder(folder) && Exists(Native(folder))) Imp::ThrowMacError(Imp::kAccessDenied);
}

// A move checks its source before anything at the target is cleared: a move
// that cannot happen must not cost the item it would have replaced.
void CheckSourceThere(const GPathName& source) {
    if (!Exists(Native(source))) Imp::ThrowMacError(Imp::kFnfErr);
}

// The two paths name one entry of one folder: the same item (not merely a
// hard link of it) under the same name in the same folder. Moving or copying
// an item onto itself must not remove it as "the existing target".
bool SameEntry(const GPathName& a, const GPathName& b) {
    std::string first;
    std::string second;
    if (!TryNative(a, first) || !TryNative(b, second)) return false;
    struct stat st1;
    struct stat st2;
    if (!Lstat(first, st1) || !Lstat(second, st2)) return false;
    if (st1.st_dev != st2.st_dev || st1.st_ino != st2.st_ino || NameOf(first) != NameOf(second)) return false;
    struct stat folder1;
    struct stat folder2;
    return Stat(ParentOf(first), folder1) && Stat(ParentOf(second), folder2) &&
           folder1.st_dev == folder2.st_dev && folder1.st_ino == folder2.st_ino;
}

// The folder lies in the tree of root, or is root (by identity, behind any
// links).
bool IsWithin(const GPathName& folder, const GPathName& root) {
    std::string top;
    if (!TryNative(root, top)) return false;
    struct stat rootStat;
    if (!Stat(top, rootStat)) return false;
    char* real = nullptr;
    std::string native;
    if (TryNative(folder, native)) real = ::realpath(native.c_str(), nullptr);
    if (!real) return false;
    std::string current = real;
    std::free(real);
    for (;;) {
        struct stat st;
        if (Stat(current, st) && st.st_dev == rootStat.st_dev && st.st_ino == rootStat.st_ino) return true;
        if (current == "/" || current.empty()) return false;
        current = ParentOf(current);
    }
}

// Clears the way for a move or copy to target: an existing item there is
// removed with overwrite, else 40015.
void ClearTarget(const GPathName& target, bool overwrite) {
    if (Imp::FileExists(target)) {
        if (!overwrite) ThrowExists(target);
        Imp::Delete(target);
    } else if (Imp::FolderExists(target)) {
        if (!overwrite) ThrowExists(target);
        RemoveFolderTree(target);
    }
}

// The folder a move goes into: made when missing, resolved when an alias.
GPathName PrepareDestination(const GPathName& folder) {
    if (!Imp::FolderExists(folder)) {
        Imp::CreateFolder(folder);
        return folder;
    }
    if (!Imp::IsAliasFile(folder)) return folder;
    GPathName resolved;
    Imp::ThrowMacError(Imp::ResolvePath(folder, resolved));
    return resolved;
}

// Sets the locked flag back on a source whose move failed; the move's error
// is the one reported.
void RelockSource(const GPathName& source) {
    try {
        Imp::SetLockedResolved(source, true);
    } catch (const GException&) {
    }
}

// The item a move of source into folder makes; into becomes the folder,
// prepared as PrepareDestination does.
GPathName MoveTarget(const GPathName& source, const GPathName& folder, GPathName& into) {
    std::string name = NameOf(Native(source));
    into = PrepareDestination(folder);
    return FromNative(Join(Native(into), name));
}

// Moves with the source unlocked and its lock carried to the target: move()
// is tried first, fallback() (copy, then remove the source) when it fails; a
// failed fallback locks the source again.
template <class Move, class Fallback>
void MoveCarryingLock(const GPathName& source, const GPathName& target, Move move, Fallback fallback) {
    bool wasLocked = Imp::IsLocked(source);
    if (wasLocked) Imp::SetLocked(source, false);
    if (!move()) {
        try {
            fallback();
        } catch (const GException&) {
            if (wasLocked) RelockSource(source);
            throw;
        }
    }
    if (wasLocked) Imp::SetLockedResolved(target, true);
}

// A new name must be one name: not empty, no '/', not "." or "..".
std::string CheckedName(const GString& name) {
    std::string bytes = PPathText::ToBytes(name);
    if (bytes.empty() || bytes == "." || bytes == ".." || bytes.find('/') != std::string::npos ||
        bytes.find('\0') != std::string::npos)
        throw GCustomException(kBadName);
    return bytes;
}

void RenameItem(GPathName& path, const GString& newName, const GFileType* record, bool addExtension,
                bool folder) {
    std::string name = CheckedName(newName);
    GPathName renamed = FromNative(Join(ParentOf(Native(path)), name));
    if (addExtension && record) renamed.SetExtension(record->GetExtension());
    TwoPathContext context(kMovingContext, path, renamed);
    if (folder ? !Imp::FolderExists(path) : !Imp::FileExists(path)) throw GSimpleException(kFileNotFound);
    Imp::MoveItemByURL(path, renamed);
    path = renamed;
    if (record && !folder) Imp::SetTypeAndCreator(path, record->GetCreator(), record->GetType());
}

}  // namespace

void PMacFileSystemImp::MoveFile(const GPathName& source, const GPathName& folder, GPathName& newPath,
                                 bool overwrite) {
    {
        PathContext context(source);
        CheckSourceThere(source);
        if (FolderExists(source)) throw GSimpleException(kFileNotFound);
    }
    GPathName into;
    GPathName target = MoveTarget(source, folder, into);
    newPath = target;
    if (SameEntry(source, target)) return;  // already there
    ClearTarget(target, overwrite);
    TwoPathContext context(kMovingContext, source, target);
    MoveCarryingLock(
        source, target, [&] { return MoveItemChecked(source, target) == kNoErr; },
        [&] {
            // Another volume, most often.
            GPathName copied;
            CopyFile(source, into, copied, overwrite, false);
            Delete(source);
        });
}

void PMacFileSystemImp::MoveFolder(const GPathName& source, const GPathName& folder, GPathName& newPath,
                                   bool overwrite) {
    {
        PathContext context(source);
        CheckSourceThere(source);
        if (FileExists(source)) throw GSimpleException(kFileNotFound);
    }
    GPathName into;
    GPathName target = MoveTarget(source, folder, into);
    newPath = target;
    if (SameEntry(source, target)) return;  // already there
    if (!IsAliasFile(source) && IsWithin(into, source)) {
        // Into its own tree: the copy and delete of the fallback would remove
        // the copy with its source.
        TwoPathContext context(kMovingContext, source, target);
        ThrowMacError(kBadMovErr);
    }
    ClearTarget(target, overwrite);
    TwoPathContext context(kMovingContext, source, target);
    MoveCarryingLock(
        source, target, [&] { return MoveItem(source, target); },
        [&] {
            CopyItemWithDates(source, target);
            RemoveFolderTree(source);
        });
}

void PMacFileSystemImp::CopyFile(const GPathName& source, const GPathName& folder, GPathName& newPath,
                                 bool overwrite, bool resolveSource) {
    PathContext context(source);
    GPathName from = source;
    if (resolveSource) ThrowMacError(ResolvePath(source, from));
    GPathName into = folder;
    if (IsAliasFile(folder)) ThrowMacError(ResolvePath(folder, into));
    GPathName target = FromNative(Join(Native(into), NameOf(Native(source))));
    newPath = target;
    if (FileExists(target)) {
        if (!overwrite) ThrowExists(target);
        if (SameEntry(from, target)) return;  // the file is its own copy
        Delete(target);
    }
    EnsureParentFolder(target);
    CopyItemWithDates(from, target);
}

void PMacFileSystemImp::CopyItemWithDates(const GPathName& source, const GPathName& destination) {
    TwoPathContext context(kCopyingContext, source, destination);
    std::string from = Native(source);
    std::string to = Native(destination);
    // The copy carries the modification date; a creation date cannot be given
    // on this system, so the copy's own is the time it was made.
    int error = CopyItem(from, to);
    if (error) ThrowSystemError(error);
}

void PMacFileSystemImp::Copy(const GPathName& source, const GPathName& destination, bool overwrite,
                             bool followLinks) {
    GPathName to = destination;
    bool exists = FileExists(to);
    if (followLinks && exists) {
        to = GetLinkTarget(to);
        exists = FileExists(to);
    }
    GPathName from = followLinks ? GetLinkTarget(source) : source;
    if (exists) {
        if (!overwrite) ThrowExists(to);
        if (SameEntry(from, to)) return;  // the item is its own copy
        Delete(to);
    }
    GPathName linkText;
    if (!followLinks) {
        PathContext context(source);
        if (IsAliasFile(source)) ReadLink(source, linkText);
    }
    if (linkText.GetPathString().IsEmpty()) {
        EnsureParentFolder(to);
        CopyItemWithDates(from, to);
        SetWritable(to, true);
    } else {
        CreateSymbolicLink(to, linkText);
    }
}

GPathName PMacFileSystemImp::GetLinkTarget(const GPathName& path) {
    std::string native;
    std::string target;
    int16_t code = kNoErr;
    if (!TryNative(path, native)) {
        code = kBdNamErr;
    } else if (!Exists(native)) {
        code = kAccessDenied;
    } else if (IsSymlink(native)) {
        char* real = ::realpath(native.c_str(), nullptr);
        if (real) {
            target = real;
            std::free(real);
        } else {
            code = kFnfErr;
        }
    }
    if (code == kFnfErr) {
        // A link whose target is missing still says where it leads.
        GPathName text;
        ReadLink(path, text);
        target = PPathText::ToBytes(text.GetPathString());
    }
    if (target.empty()) return path;
    if (target[0] != '/') target = Join(ParentOf(native), target);
    return FromNative(target);
}

void PMacFileSystemImp::ReadLink(const GPathName& path, GPathName& target) {
    std::string native;
    std::string text;
    target.Clear();
    if (TryNative(path, native) && ReadLinkText(native, text) == 0)
        target.SetPathStringRaw(TextFromNative(text));
}

void PMacFileSystemImp::CreateSymbolicLink(const GPathName& link, const GPathName& text) {
    TwoPathContext context(kCreatingAliasContext, link, text);
    if (FileExists(link)) throw GSimpleException(kDuplicateName);
    std::string where = Native(link);
    std::string what = Native(text);
    if (::symlink(what.c_str(), where.c_str()) != 0) throw PUNIXSystemException(errno);
}

void PMacFileSystemImp::CreateAlias(const GPathName& alias, const GPathName& target, int32_t) {
    TwoPathContext context(kCreatingAliasContext, alias, target);
    if (FileExists(alias) || FolderExists(alias)) throw GSimpleException(kDuplicateName);
    std::string where = Native(alias);
    std::string what = Native(target);
    if (::symlink(what.c_str(), where.c_str()) != 0) throw PUNIXSystemException(errno);
}

void PMacFileSystemImp::RenameFile(GPathName& path, const GString& newName, const GFileType* record,
                                   bool addExtension) {
    RenameItem(path, newName, record, addExtension, false);
}

void PMacFileSystemImp::RenameFolder(GPathName& path, const GString& newName) {
    RenameItem(path, newName, nullptr, false, true);
}

bool PMacFileSystemImp::ReplaceItem(const GPathName& item, const GPathName& replacement) {
    TwoPathContext context(kMovingContext, replacement, item);
    std::string target = Native(item);
    std::string from = Native(replacement);
    // One rename: a reader sees the old item or the new one, never neither. A
    // link keeps leading to the replaced file; a device or pipe is written
    // into. The replacement brings its own permission bits.
    PUNIXSafeSave::Options options;
    options.sync = PUNIXSafeSave::Sync::kNever;
    options.keepMode = false;
    // The text names the step that failed ("rename: Read-only file system").
    if (PUNIXSafeSave::Failure failure = PUNIXSafeSave::ReplaceWith(target, from, options))
        PMacFS::ThrowPlatformText(failure.Text().c_str());
    return true;
}

int16_t PMacFileSystemImp::MoveItemChecked(const GPathName& source, const GPathName& destination) {
    std::string from;
    std::string to;
    if (!TryNative(source, from) || !TryNative(destination, to)) return kBdNamErr;
    if (RenameNoReplace(from, to) != 0) return kBadMovErr;
    if (Exists(from)) return kBadMovErr;
    return Exists(to) ? kNoErr : kBadMovErr;
}

bool PMacFileSystemImp::MoveItem(const GPathName& source, const GPathName& destination) {
    std::string from = Native(source);
    std::string to = Native(destination);
    return RenameNoReplace(from, to) == 0;
}

void PMacFileSystemImp::MoveItemByURL(const GPathName& source, const GPathName& destination) {
    std::string from = Native(source);
    std::string to = Native(destination);
    int error = RenameNoReplace(from, to);
    if (error) ThrowSystemError(error);
}

void PMacFileSystemImp::CopyPermissions(const GPathName& source, const GPathName& destination) {
    GPathName from;
    GPathName to;
    ThrowMacError(ResolvePath(source, from));
    ThrowMacError(ResolvePath(destination, to));
    TwoPathContext context(kCopyingPermissionsContext, from, to);
    SetPosixPermissions(to, GetPosixPermissions(from));
}

void PMacFileSystemImp::CopyPermissionsNoResolve(const GPathName& source, const GPathName& destination) {
    TwoPathContext context(kCopyingPermissionsContext, source, destination);
    SetPosixPermissions(destination, GetPosixPermissions(source));
}

void PMacFileSystemImp::CopyFinderInfo(const GPathName& source, const GPathName& destination) {
    std::string from = Native(source);
    std::string to = Native(destination);
    constexpr uint16_t kCopied = kColorMask | kHasCustomIcon;
    uint8_t sourceInfo[kFinderInfoSize];
    uint8_t targetInfo[kFinderInfoSize];
    ReadFinderInfo(from, sourceInfo, false);
    ReadFinderInfo(to, targetInfo, false);
    uint16_t flags = FinderFlags(targetInfo);
    uint16_t wanted = static_cast<uint16_t>((flags & ~kCopied) | (FinderFlags(sourceInfo) & kCopied));
    if (wanted == flags) return;  // nothing to give, and no attribute made for nothing
    SetFinderFlags(targetInfo, wanted);
    WriteFinderInfo(to, targetInfo, false);
}
