#include "base/platform/PUNIXSafeSave.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/core/GBuffer.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PUNIXSystemException.h"

namespace {

[[noreturn]] void Fail(int error) { throw PUNIXSystemException(error != 0 ? error : EIO); }

// The file the bytes finally replace: a symbolic link to an existing file
// stands for that file, anything else for itself.
std::string FinalTarget(const std::string& path) {
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

// The new file until it is renamed: removed on every way out that did not
// get that far.
class TempFile {
public:
    explicit TempFile(const std::string& folder) : path(folder + "/.gsXXXXXX") {
        descriptor = ::mkostemp(path.data(), O_CLOEXEC);
        if (descriptor == -1) {
            int error = errno;
            path.clear();
            Fail(error);
        }
    }
    ~TempFile() {
        if (descriptor != -1) ::close(descriptor);
        if (!path.empty()) ::unlink(path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(const char* bytes, size_t length) {
        size_t done = 0;
        while (done < length) {
            ssize_t written = ::write(descriptor, bytes + done, length - done);
            if (written == -1 && errno == EINTR) continue;
            if (written <= 0) Fail(written == 0 ? ENOSPC : errno);
            done += static_cast<size_t>(written);
        }
    }
    void Chmod(mode_t mode) {
        if (::fchmod(descriptor, mode) != 0) Fail(errno);
    }
    // Synced and closed: the bytes are on the disk before the name moves.
    void Finish() {
        int result;
        do {
            result = ::fsync(descriptor);
        } while (result == -1 && errno == EINTR);
        if (result != 0 && errno != EINVAL) Fail(errno);
        int closing = descriptor;
        descriptor = -1;
        if (::close(closing) != 0 && errno != EINTR) Fail(errno);
    }
    void RenameOver(const std::string& target) {
        if (::rename(path.c_str(), target.c_str()) != 0) Fail(errno);
        path.clear();
    }

private:
    std::string path;
    int descriptor;
};

}  // namespace

void PUNIXSafeSave::WriteFile(const GBuffer& nativePath, const GBuffer& bytes) {
    WriteFile(nativePath, [&bytes](const PieceWriter& write) {
        write(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    });
}

void PUNIXSafeSave::WriteFile(const GBuffer& nativePath,
                              const std::function<void(const PieceWriter&)>& produce) {
    std::string requested(nativePath.GetData(), static_cast<size_t>(nativePath.GetLength()));
    if (requested.empty() || requested.find('\0') != std::string::npos || requested.back() == '/')
        Fail(EINVAL);
    const std::string target = FinalTarget(requested);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);

    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) Fail(EISDIR);
    if (!exists) {
        if (errno != ENOENT) Fail(errno);
        struct stat folderStatus;
        if (::stat(folder.c_str(), &folderStatus) != 0) {
            if (int error = PMacFS::MakeFolders(folder, 0777, false)) Fail(error);
        }
    }

    TempFile temp(folder);
    produce([&temp](const char* bytes, size_t length) { temp.Write(bytes, length); });
    // A new file keeps mkostemp's 0600, as the file layer's new files do.
    if (exists) temp.Chmod(old.st_mode & 07777);
    temp.Finish();
    temp.RenameOver(target);

    // Makes the rename itself durable; a folder that cannot be synced has
    // still got the whole new file.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir != -1) {
        ::fsync(dir);
        ::close(dir);
    }
}
