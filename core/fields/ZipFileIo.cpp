#include "core/fields/ZipFileIo.h"

#include <unistd.h>

bool ZipFileIo::ReadAt(int fd, void* buffer, size_t size, uint64_t offset) {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size, off_t(offset));
        if (n <= 0) return false;
        out += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}
