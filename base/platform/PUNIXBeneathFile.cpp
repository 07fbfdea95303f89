#include "base/platform/PUNIXBeneathFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/platform/PBoundedFile.h"

namespace {

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    void Reset(int next) {
        if (fd >= 0) ::close(fd);
        fd = next;
    }
};

bool SplitComponents(const std::string& relative, std::vector<std::string>& parts) {
    if (relative.empty() || relative[0] == '/') return false;
    size_t at = 0;
    while (at <= relative.size()) {
        size_t end = relative.find('/', at);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        parts.push_back(part);
        at = end + 1;
    }
    return true;
}

constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

int OpenWithResolve(int folder, const std::string& relative) {
#ifdef SYS_openat2
    open_how how{};
    how.flags = kFileFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    return static_cast<int>(::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how));
#else
    (void)folder;
    (void)relative;
    errno = ENOSYS;
    return -1;
#endif
}

int OpenByComponents(int folder, const std::vector<std::string>& parts) {
    Descriptor at;
    int current = folder;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(current, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        at.Reset(next);
        current = next;
    }
    return ::openat(current, parts.back().c_str(), kFileFlags);
}

}  // namespace

bool PUNIXBeneathFile::ReadAll(const char* folder, const char* name, int64_t maxBytes, GBuffer& out) {
    return Read(folder, name, maxBytes, true, out);
}

bool PUNIXBeneathFile::ReadAllByComponents(const char* folder, const char* name, int64_t maxBytes,
                                           GBuffer& out) {
    return Read(folder, name, maxBytes, false, out);
}

bool PUNIXBeneathFile::Read(const char* folder, const char* name, int64_t maxBytes, bool resolve,
                            GBuffer& out) {
    std::string relative = name;
    if (!relative.empty() && relative[0] == '/') {
        char resolved[PATH_MAX];
        if (!::realpath(folder, resolved)) return false;
        const std::string root = std::string(resolved) + "/";
        if (relative.compare(0, root.size(), root) != 0) return false;
        relative.erase(0, root.size());
    }
    std::vector<std::string> parts;
    if (!SplitComponents(relative, parts)) return false;
    Descriptor base;
    base.fd = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (base.fd < 0) return false;
    Descriptor file;
    errno = ENOSYS;
    if (resolve) file.fd = OpenWithResolve(base.fd, relative);
    // Kernels without openat2 (or that refuse its arguments) get the walk.
    if (file.fd < 0 && (errno == ENOSYS || errno == E2BIG || errno == EPERM))
        file.fd = OpenByComponents(base.fd, parts);
    if (file.fd < 0) return false;
    PBoundedFile bounded;
    const int adopted = file.fd;
    file.fd = -1;
    if (bounded.Adopt(adopted, maxBytes) != PBoundedFile::Status::kOk) return false;
    return bounded.ReadAll(out) == PBoundedFile::Status::kOk;
}
