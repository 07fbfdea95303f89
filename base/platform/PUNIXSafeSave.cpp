#include "base/platform/PUNIXSafeSave.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "base/core/GBuffer.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PUNIXSystemException.h"

namespace {

PUNIXSafeSave::StepTrace gTrace = nullptr;

void Trace(const char* step) {
    if (gTrace) gTrace(step);
}

// Written bytes handed to the disk's write-back this often while a file that
// is synced at the end is written, so that the final sync has less to wait
// for.
constexpr off_t kWriteBackStep = 2 << 20;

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
    // synced: the file replaces one, and its data is synced before it does.
    TempFile(const std::string& folder, bool synced) : path(folder + "/.gsXXXXXX"), synced(synced) {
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
            size += written;
        }
        if (synced && size - startedTo >= kWriteBackStep) StartWriteBack();
    }
    void Chmod(mode_t mode) {
        if (::fchmod(descriptor, mode) != 0) Fail(errno);
    }
    // Closed; when it replaces a file, its data synced first, so that a crash
    // after the rename finds the new bytes whole, never an empty or short
    // file in the old one's place.
    void Finish() {
        if (synced) {
            int result;
            do {
                result = ::fdatasync(descriptor);
            } while (result == -1 && errno == EINTR);
            if (result != 0 && errno != EINVAL) Fail(errno);
            Trace("sync");
        }
        int closing = std::exchange(descriptor, -1);
        if (::close(closing) != 0 && errno != EINTR) Fail(errno);
    }
    void RenameOver(const std::string& target) {
        if (::rename(path.c_str(), target.c_str()) != 0) Fail(errno);
        path.clear();
        Trace("rename");
    }

private:
    // Only a start: the bytes are written back while the rest is produced.
    // A system without it syncs all at the end.
    void StartWriteBack() {
        if (::sync_file_range(descriptor, startedTo, size - startedTo, SYNC_FILE_RANGE_WRITE) == 0)
            Trace("write-back");
        startedTo = size;
    }

    std::string path;
    bool synced;
    int descriptor;
    off_t size = 0;
    off_t startedTo = 0;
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

    // Only a replaced file is synced: a new one has no old contents a crash
    // could cost. The folder is not synced: after a crash the name holds the
    // old file or the new one, each whole.
    TempFile temp(folder, exists);
    produce([&temp](const char* bytes, size_t length) { temp.Write(bytes, length); });
    // A new file keeps mkostemp's 0600, as the file layer's new files do.
    if (exists) temp.Chmod(old.st_mode & 07777);
    temp.Finish();
    temp.RenameOver(target);
}

void PUNIXSafeSave::SetStepTrace(StepTrace trace) { gTrace = trace; }
