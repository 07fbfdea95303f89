#include "base/platform/PMacFileSystemIteratorImp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "base/core/GBuffer.h"
#include "base/io/GFileSystem.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PMacFileSystemPrivate.h"

namespace {

bool Visible(bool hidden, int32_t flags) { return !hidden || (flags & GFileSystem::kHidden) != 0; }

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool PMacVisitedFolders::Enter(const GPathName& folder) {
    std::string native;
    struct stat status;
    if (!PMacFS::TryNative(folder, native) || !PMacFS::Stat(native, status)) return true;
    return folders.emplace(static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)).second;
}

PMacFileSystemIteratorImp::PMacFileSystemIteratorImp()
    : state(kEnded), returnFlags(0), walkFlags(0), index(0) {}

// The child walk goes before the visited set it may borrow.
PMacFileSystemIteratorImp::~PMacFileSystemIteratorImp() { DropChild(); }

void PMacFileSystemIteratorImp::DropChild() { child.reset(); }

void PMacFileSystemIteratorImp::End() { state = kEnded; }

bool PMacFileSystemIteratorImp::Start(const GPathName& folder, int32_t returnMask, int32_t walkMask) {
    return StartWalk(folder, returnMask, walkMask, nullptr);
}

bool PMacFileSystemIteratorImp::StartWalk(const GPathName& folder, int32_t returnMask, int32_t walkMask,
                                          PMacVisitedFolders* shared) {
    state = kEnded;
    DropChild();
    index = 0;
    if (shared) {
        visited = GMaybeOwned<PMacVisitedFolders>(*shared);
    } else if (!visited.IsOwned()) {
        visited = GMaybeOwned<PMacVisitedFolders>(std::make_unique<PMacVisitedFolders>());
    } else {
        visited->Clear();
    }
    if (!GFileSystem::FolderExists(folder)) return false;
    GPathName resolved;
    GFileSystem::ResolveAlias(folder, resolved);
    if (!visited->Enter(resolved)) return false;
    returnFlags = returnMask;
    walkFlags = walkMask;
    if (!ListFolder(resolved)) return false;
    state = kListing;
    return true;
}

bool PMacFileSystemIteratorImp::ListFolder(const GPathName& folder) {
    std::string native;
    if (!PMacFS::TryNative(folder, native)) return false;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(native.c_str()));
    if (!dir) return false;
    GArray<PMacFileSystemEntry> listed;
    for (;;) {
        errno = 0;
        struct dirent* found = ::readdir(dir.get());
        if (!found) {
            if (errno != 0) PMacFS::ThrowErrno(errno);
            break;
        }
        const char* name = found->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        unsigned char type = found->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (::fstatat(::dirfd(dir.get()), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;  // gone since it was listed
                PMacFS::ThrowErrno(errno);
            }
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
        }
        PMacFileSystemEntry entry;
        entry.path = PMacFS::FromNative(PMacFS::Join(native, name));
        entry.isFolder = type == DT_DIR;
        entry.isAlias = type == DT_LNK;
        // The Finder's invisible flag hides items whose name does not; it is
        // read only when a hidden item would be left out.
        entry.isHidden = name[0] == '.' || (HiddenMatters() && PMacFileSystemImp::IsHidden(entry.path));
        listed.Append(entry);
    }
    entries = std::move(listed);
    return true;
}

bool PMacFileSystemIteratorImp::HiddenMatters() const {
    const bool walks = (walkFlags & (GFileSystem::kFolders | GFileSystem::kAliases)) != 0;
    return !(returnFlags & GFileSystem::kHidden) || (walks && !(walkFlags & GFileSystem::kHidden));
}

bool PMacFileSystemIteratorImp::ProcessEntry(const GPathName& path, bool isFolder, bool isHidden,
                                             bool isAlias) {
    state = kListing;
    if (isFolder) {
        if ((walkFlags & GFileSystem::kFolders) && Visible(isHidden, walkFlags)) {
            DropChild();
            child = std::make_unique<PMacFileSystemIteratorImp>();
            // A child that cannot start is found ended by the next step.
            if (GFileSystem::FolderExists(path))
                child->StartWalk(path, returnFlags, walkFlags, visited.Get());
            state = kInChild;
        }
        return (returnFlags & GFileSystem::kFolders) && Visible(isHidden, returnFlags);
    }
    if (isAlias) {
        if ((walkFlags & GFileSystem::kAliases) && Visible(isHidden, walkFlags)) {
            pendingAlias = path;
            state = kAliasPending;
        }
        return (returnFlags & GFileSystem::kAliases) && Visible(isHidden, returnFlags);
    }
    return (returnFlags & GFileSystem::kFiles) && Visible(isHidden, returnFlags);
}

bool PMacFileSystemIteratorImp::Next(GPathName& out) {
    for (;;) {
        switch (state) {
            case kAliasPending: {
                // Leave the alias behind first: when its target is gone the
                // throw below must not repeat at every later step.
                state = kListing;
                GPathName target;
                GFileSystem::ResolveAlias(pendingAlias, target);
                out = target;
                bool isFolder = GFileSystem::FolderExists(out);
                bool isHidden = GFileSystem::IsInvisible(out);
                if (ProcessEntry(out, isFolder, isHidden, false)) return true;
                break;
            }
            case kInChild:
                if (child && child->Next(out)) return true;
                out.Clear();
                DropChild();
                state = kListing;
                break;
            case kListing:
                if (index < entries.GetCount()) {
                    const PMacFileSystemEntry& entry = entries[index++];
                    out = entry.path;
                    if (ProcessEntry(out, entry.isFolder, entry.isHidden, entry.isAlias)) return true;
                } else {
                    state = kEnded;
                    out.Clear();
                }
                break;
            default:
                out.Clear();
                return false;
        }
    }
}
