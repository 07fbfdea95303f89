/*
 * Gives the platform file tests a temporary folder, path conversion, and helpers for the immutable
 * flag, extended attributes and the umask. The flag matters most for cleanup: a locked item cannot
 * be deleted, so whatever a test locks must be unlocked before its folder goes. Paths travel as
 * native byte strings and become a GPathName through SetNativeBytes.
 */
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "support/EnvScope.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace platformtest {

// Sets the immutable flag directly, as chattr does; false when refused.
inline bool SetImmutable(const std::string& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // Setting replaces the whole flag word, so the current flags are read first and just the
    // immutable bit is changed.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

inline bool HasImmutable(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    // A path that cannot be opened, a link among them, or a file system without these flags also
    // answers false.
    return ok && (flags & FS_IMMUTABLE_FL) != 0;
}

// A fresh folder made with mkdtemp, removed with everything in it (locked
// items unlocked first). Its paths are made from the native bytes.
class TempFolder : public filetest::TempFolder {
public:
    explicit TempFolder(const std::string& base = "/tmp") : filetest::TempFolder(base, "platfs") {}
    ~TempFolder() {
        // This body runs before the base destructor, so the items are unlocked while the folder
        // still exists. A folder is unlocked before the iterator moves on into it. Errors go to an
        // ignored code, because a destructor must not throw.
        if (Native().empty()) return;
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(Native(), ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink(ignored)) SetImmutable(it->path().string(), false);
        }
    }

    GPathName Path() const { return P(Native()); }
    GPathName Path(const std::string& relative) const { return P(Native(relative)); }

    static GPathName P(const std::string& native) {
        GPathName path;
        path.SetNativeBytes(GBuffer(native.data(), static_cast<int>(native.size())));
        return path;
    }
};

inline GPathName P(const std::string& native) { return TempFolder::P(native); }

using filetest::CurrentUmask;
using filetest::Exists;
using filetest::MakeFolder;
using filetest::MakeLink;
using filetest::ModeOf;
using filetest::NativeOf;
using filetest::ReadFile;
using filetest::WriteFile;
using testsupport::CodeOf;
using testsupport::EnvScope;
using tooltest::HaveTool;
using tooltest::RunCommand;

// Sets the umask for the scope.
class UmaskScope {
public:
    // The umask belongs to the whole process, so files made by other threads in this scope get it
    // too.
    explicit UmaskScope(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved); }

private:
    mode_t saved;
};

inline std::string GetAttribute(const std::string& path, const char* name) {
    char value[65536];
    // Reads the attribute of a link itself, not of its target. An empty value comes back as an
    // empty string, which keeps it apart from a failed read.
    ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(n));
}

inline void SetAttribute(const std::string& path, const char* name, const std::string& value) {
    // Flags of 0 create the attribute or replace it. A failed assertion leaves this helper but not
    // the calling test.
    ASSERT_EQ(::lsetxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << path << " " << name;
}

// Whether the process may set the immutable flag here (a privileged process).
inline bool CanLock(const std::string& folder) {
    std::string probe = folder + "/.lockprobe";
    WriteFile(probe, "");
    // Tries the real operation on a scratch file, since the answer depends on the file system as
    // well as on privilege. The flag must come off again before the unlink, which would otherwise
    // fail.
    bool ok = SetImmutable(probe, true);
    if (ok) SetImmutable(probe, false);
    ::unlink(probe.c_str());
    return ok;
}

}  // namespace platformtest
