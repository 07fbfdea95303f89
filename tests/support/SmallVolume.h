#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/FileTestSupport.h"

namespace filetest {

// A file system of its own with room for size bytes (a tmpfs), mounted on a
// new folder under base for the scope: where a disk really fills up (ENOSPC)
// or turns read-only. Not Ok where this process may not mount (as a user
// other than root).
class SmallVolume {
public:
    explicit SmallVolume(uint64_t size, const std::string& base = "/tmp") : folder(base, "volume") {
        if (!folder.IsValid()) return;
        const std::string options = "size=" + std::to_string(size) + ",mode=0700";
        mounted = ::mount("tmpfs", folder.Native().c_str(), "tmpfs", kFlags, options.c_str()) == 0;
    }
    ~SmallVolume() {
        // Lazily: a file still open keeps it busy, never the folder.
        if (mounted) ::umount2(folder.Native().c_str(), MNT_DETACH);
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool Ok() const { return mounted; }
    const std::string& Native() const { return folder.Native(); }
    std::string Native(const std::string& relative) const { return folder.Native(relative); }

    // The bytes new data may still take.
    uint64_t Free() const {
        struct statvfs st;
        if (::statvfs(folder.Native().c_str(), &st) != 0) return 0;
        return uint64_t(st.f_bavail) * st.f_frsize;
    }

    // Fills the volume with a file of that name until no more than bytes are
    // left free (whole blocks of it); false when it cannot.
    bool LeaveFree(const std::string& name, uint64_t bytes) {
        const uint64_t free = Free();
        if (free < bytes) return false;
        const int file = ::open(Native(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0) return false;
        const std::vector<char> zeros(1 << 16, '\0');
        bool ok = true;
        for (uint64_t left = free - bytes; ok && left > 0;) {
            const ssize_t wrote = ::write(file, zeros.data(), size_t(std::min<uint64_t>(left, zeros.size())));
            ok = wrote > 0;
            if (ok) left -= uint64_t(wrote);
        }
        return ::close(file) == 0 && ok && Free() <= bytes;
    }

    // Remounts it read-only, or writable again.
    bool SetReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | kFlags | (readOnly ? MS_RDONLY : 0);
        return ::mount(nullptr, folder.Native().c_str(), nullptr, flags, nullptr) == 0;
    }

private:
    static constexpr unsigned long kFlags = MS_NOSUID | MS_NODEV;

    TempFolder folder;
    bool mounted = false;
};

}  // namespace filetest
