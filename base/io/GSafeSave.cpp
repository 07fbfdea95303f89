#include "base/io/GSafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"

void GSafeSave::WriteFile(const GPathName& target, const GBuffer& bytes) {
    GFileSystem::CheckAbsolute(target);
    GBuffer native = target.GetNativeBytes();
    const std::string path(native.GetData(), size_t(native.GetLength()));
    const size_t slash = path.rfind('/');
    std::string work = path.substr(0, slash + 1) + ".sv" + "XXXXXX";
    int fd = mkstemp(work.data());
    if (fd < 0) throw GSimpleException(GExceptionCode::kWriteFailed);
    bool ok = true;
    struct stat old;
    if (stat(path.c_str(), &old) == 0) ok = fchmod(fd, old.st_mode & 07777) == 0;
    const char* p = bytes.GetData();
    size_t left = size_t(bytes.GetLength());
    while (ok && left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    if (ok) ok = fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = std::rename(work.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(work.c_str());
        throw GSimpleException(GExceptionCode::kWriteFailed);
    }
}
