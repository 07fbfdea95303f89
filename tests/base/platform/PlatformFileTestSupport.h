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

namespace platformtest {

// Sets the immutable flag directly, as chattr does; false when refused.
inline bool SetImmutable(const std::string& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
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
    return ok && (flags & FS_IMMUTABLE_FL) != 0;
}

// A fresh folder made with mkdtemp, removed with everything in it (locked
// items unlocked first).
class TempFolder {
public:
    explicit TempFolder(const std::string& base = "/tmp") {
        std::string pattern = base + "/platfs-XXXXXX";
        if (::mkdtemp(pattern.data())) folder = pattern;
    }
    ~TempFolder() {
        if (folder.empty()) return;
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink(ignored)) SetImmutable(it->path().string(), false);
        }
        std::filesystem::remove_all(folder, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Native() const { return folder; }
    std::string Native(const std::string& relative) const { return folder + "/" + relative; }
    GPathName Path() const { return P(folder); }
    GPathName Path(const std::string& relative) const { return P(Native(relative)); }

    static GPathName P(const std::string& native) {
        GPathName path;
        path.SetNativeBytes(GBuffer(native.data(), static_cast<int>(native.size())));
        return path;
    }

private:
    std::string folder;
};

inline GPathName P(const std::string& native) { return TempFolder::P(native); }

inline std::string NativeOf(const GPathName& path) {
    GBuffer bytes = path.GetNativeBytes();
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

inline void WriteFile(const std::string& path, const std::string& content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!content.empty()) {
        ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), f), content.size());
    }
    std::fclose(f);
}

inline std::string ReadFile(const std::string& path) {
    std::string all;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, n);
    std::fclose(f);
    return all;
}

inline void MakeFolder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

inline void MakeLink(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// Without following a final link.
inline bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

inline mode_t ModeOf(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

inline mode_t CurrentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Sets the umask for the scope.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved); }

private:
    mode_t saved;
};

// Sets (or with null unsets) an environment variable for the scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had) saved = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvScope() {
        if (had) {
            ::setenv(name, saved.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    const char* name;
    bool had = false;
    std::string saved;
};

inline std::string GetAttribute(const std::string& path, const char* name) {
    char value[65536];
    ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(n));
}

inline void SetAttribute(const std::string& path, const char* name, const std::string& value) {
    ASSERT_EQ(::lsetxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << path << " " << name;
}

// The message code of the GException f throws; 0 when it throws none.
inline int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const GException& e) {
        return e.GetCode();
    }
    return 0;
}

// The output of a shell command (the command is a fixed text of the test).
inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

inline bool HaveTool(const char* name) {
    return !RunCommand(std::string("command -v ") + name + " 2>/dev/null").empty();
}

// Whether the process may set the immutable flag here (a privileged process).
inline bool CanLock(const std::string& folder) {
    std::string probe = folder + "/.lockprobe";
    WriteFile(probe, "");
    bool ok = SetImmutable(probe, true);
    if (ok) SetImmutable(probe, false);
    ::unlink(probe.c_str());
    return ok;
}

}  // namespace platformtest
