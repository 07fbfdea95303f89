#include "base/platform/PPrivateFileOutStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "base/platform/PUNIXSystemException.h"

PPrivateFileOutStream::PPrivateFileOutStream(const GPathName& path) : descriptor(-1) {
    GBuffer native = path.GetNativeBytes();
    int fd = ::open(native.GetCString(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) throw PUNIXSystemException(errno);
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        throw PUNIXSystemException(error);
    }
    // Another user's file, or a device or pipe planted under the name, is refused.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        throw PUNIXSystemException(EACCES);
    }
    if (::ftruncate(fd, 0) != 0) {
        int error = errno;
        ::close(fd);
        throw PUNIXSystemException(error);
    }
    descriptor = fd;
}

PPrivateFileOutStream::~PPrivateFileOutStream() {
    if (descriptor >= 0) ::close(descriptor);
}

int32_t PPrivateFileOutStream::Write(const GBuffer& data) {
    const char* p = data.GetData();
    int32_t left = data.GetLength();
    while (left > 0) {
        ssize_t n = ::write(descriptor, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw PUNIXSystemException(errno);
        }
        p += n;
        left -= static_cast<int32_t>(n);
    }
    return data.GetLength();
}

void PPrivateFileOutStream::Flush() {}
