#include "base/platform/PHeldFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PHeldFile::~PHeldFile() { Release(); }

bool PHeldFile::Hold(const char* nativePath) {
    if (!nativePath) return false;
    const int fd = ::open(nativePath, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    Release();
    descriptor = fd;
    return true;
}

bool PHeldFile::IsAt(const char* nativePath) const {
    struct stat own {};
    struct stat named {};
    if (descriptor < 0 || !nativePath || ::fstat(descriptor, &own) != 0 || ::lstat(nativePath, &named) != 0)
        return false;
    return S_ISREG(named.st_mode) && own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

bool PHeldFile::RemoveIfAt(const char* nativePath) { return IsAt(nativePath) && ::unlink(nativePath) == 0; }

void PHeldFile::Release() {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}
