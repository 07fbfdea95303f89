#include "base/platform/PUNIXSafeSave.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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
// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;
constexpr size_t kCopyChunk = 1 << 16;

// Closes a descriptor when it goes.
struct Closer {
    int descriptor;
    ~Closer() {
        if (descriptor >= 0) ::close(descriptor);
    }
};

int ErrorOr(int fallback) { return errno != 0 ? errno : fallback; }

bool ValidPath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos && path.back() != '/';
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The item a save writes: a symbolic link stands for what it leads to, a
// missing end included (the save makes it there). exists tells whether the
// item is there, st what it is.
int Resolve(const std::string& requested, std::string& item, bool& exists, struct stat& st) {
    item = requested;
    for (int links = 0;; ++links) {
        if (::lstat(item.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            exists = false;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return 0;
        }
        if (links == kMaxLinks) return ELOOP;
        std::string text;
        if (int error = PMacFS::ReadLinkText(item, text)) return error;
        if (text.empty()) return ENOENT;
        item = text[0] == '/' ? text : FolderOf(item) + '/' + text;
        if (!ValidPath(item)) return ENOENT;
    }
}

// Ends an interrupted call's retries; the result of the last try.
template <typename Call>
auto Retried(Call call) {
    auto result = call();
    while (result == -1 && errno == EINTR) result = call();
    return result;
}

int SyncData(int descriptor) {
    // A file system that cannot sync (EINVAL) has nothing more to give.
    if (Retried([&] { return ::fdatasync(descriptor); }) != 0 && errno != EINVAL) return errno;
    return 0;
}

int CloseChecked(int descriptor) {
    // After EINTR the descriptor is gone on Linux, and the data was handed
    // over.
    if (::close(descriptor) != 0 && errno != EINTR) return errno;
    return 0;
}

// Opens a new file that must not exist, never through a link.
int OpenExclusive(const std::string& path, unsigned mode) {
    return Retried([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    });
}

// A new private file with a short unique hidden name in folder, so that
// long target names still fit.
int OpenUnique(const std::string& folder, unsigned mode, std::string& path) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -ErrorOr(EIO);
        std::string name = ".gs";
        for (unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
        path = (folder == "/" ? std::string() : folder) + '/' + name;
        const int descriptor = OpenExclusive(path, mode);
        if (descriptor >= 0) return descriptor;
        if (errno != EEXIST) {
            path.clear();
            return -errno;
        }
    }
    path.clear();
    return -EEXIST;
}

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && folder[0] == '/' ? folder : "/tmp";
}

// Hands the whole of from (read by position, from its start) to sink in
// pieces; the first error of either.
template <typename Sink>
int CopyAll(int from, Sink sink) {
    std::vector<char> buffer(kCopyChunk);
    for (off_t at = 0;;) {
        const ssize_t got = Retried([&] { return ::pread(from, buffer.data(), buffer.size(), at); });
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (int error = sink(buffer.data(), static_cast<size_t>(got))) return error;
        at += got;
    }
}

// Writes the bytes of from into a device, pipe or socket as it stands, and
// flushes it. Something that became a file or a folder meanwhile is left
// alone.
int WriteThrough(const std::string& target, int from) {
    const int to = Retried([&] { return ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
    if (to < 0) return errno;
    struct stat st;
    int error = ::fstat(to, &st) != 0 ? errno : S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? EAGAIN : 0;
    if (!error)
        error = CopyAll(
            from, [to](const char* bytes, size_t length) { return PMacFS::WriteAll(to, bytes, length); });
    // Devices and pipes that keep nothing to flush answer EINVAL.
    if (!error && Retried([&] { return ::fsync(to); }) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    const int closed = CloseChecked(to);
    if (!error) error = closed;
    if (!error) Trace("through");
    return error;
}

}  // namespace

namespace PUNIXSafeSave {

Replacement::~Replacement() { Discard(); }

int Replacement::Prepare(const std::string& nativeTarget, const Options& chosen) {
    Discard();
    options = chosen;
    if (!ValidPath(nativeTarget)) return EINVAL;
    bool exists = false;
    struct stat st;
    if (int error = Resolve(nativeTarget, target, exists, st)) return error;
    if (exists && S_ISDIR(st.st_mode)) return EISDIR;
    through = exists && !S_ISREG(st.st_mode);
    replaces = exists && !through;
    oldMode = replaces ? unsigned(st.st_mode & 07777) : 0;
    // Only a replaced file is synced unless the caller asks for more: a new
    // one has no old contents a crash could cost.
    synced = !through && (options.sync == Sync::kAlways || (options.sync == Sync::kReplaced && replaces));
    if (exists) return 0;
    struct stat folder;
    if (::stat(FolderOf(target).c_str(), &folder) == 0) return 0;
    if (errno != ENOENT || !options.makeFolders) return errno;
    return PMacFS::MakeFolders(FolderOf(target), 0777, false);
}

int Replacement::Start(const std::string& nativeTarget, const Options& chosen) {
    if (int error = Prepare(nativeTarget, chosen)) return error;
    const int opened = OpenUnique(through ? TemporaryFolder() : FolderOf(target),
                                  through ? 0600 : options.newFileMode, staged);
    if (opened < 0) return -opened;
    descriptor = opened;
    size = startedTo = 0;
    return 0;
}

int Replacement::Adopt(const std::string& nativeTarget, const std::string& nativeFile,
                       const Options& chosen) {
    if (int error = Prepare(nativeTarget, chosen)) return error;
    struct stat st;
    if (!ValidPath(nativeFile)) return EINVAL;
    if (::lstat(nativeFile.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    staged = nativeFile;
    adopted = true;
    return 0;
}

int Replacement::Write(const char* bytes, size_t length) {
    if (descriptor < 0) return EBADF;
    if (int error = PMacFS::WriteAll(descriptor, bytes, length)) return error;
    size += static_cast<long long>(length);
    if (synced && size - startedTo >= kWriteBackStep) StartWriteBack();
    return 0;
}

// Only a start: the bytes are written back while the rest is produced. A
// system without it syncs all at the end.
void Replacement::StartWriteBack() {
    if (::sync_file_range(descriptor, startedTo, size - startedTo, SYNC_FILE_RANGE_WRITE) == 0)
        Trace("write-back");
    startedTo = size;
}

int Replacement::Commit() {
    if (staged.empty()) return EBADF;
    if (descriptor >= 0) {
        if (int error = CloseChecked(std::exchange(descriptor, -1))) return error;
    }
    // A writer that opened the staged file by its name may have put a new
    // file there: what the name holds now is what goes in place.
    const int file = Retried([&] { return ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
    if (file < 0) return errno;
    const Closer closer{file};
    if (through) {
        if (int error = WriteThrough(target, file)) return error;
        Consumed();
        return 0;
    }
    if (replaces && options.keepMode && ::fchmod(file, mode_t(oldMode)) != 0) return errno;
    // Synced before the rename, so that a crash after it finds the new bytes
    // whole, never an empty or short file in the old one's place.
    if (synced) {
        if (int error = SyncData(file)) return error;
        Trace("sync");
    }
    if (::rename(staged.c_str(), target.c_str()) == 0) {
        staged.clear();
        Trace("rename");
        return 0;
    }
    if (errno != EXDEV) return errno;
    // A file from another file system (a link led there, or the caller's
    // file lies elsewhere): its bytes go to a file staged beside the target.
    struct stat st;
    if (::fstat(file, &st) != 0) return errno;
    Replacement copy;
    Options beside = options;
    beside.newFileMode = unsigned(st.st_mode & 07777);
    if (int error = copy.Start(target, beside)) return error;
    if (int error =
            CopyAll(file, [&copy](const char* bytes, size_t length) { return copy.Write(bytes, length); }))
        return error;
    if (int error = copy.Commit()) return error;
    Consumed();
    return 0;
}

void Replacement::Consumed() {
    ::unlink(staged.c_str());
    staged.clear();
}

void Replacement::Discard() {
    if (descriptor >= 0) ::close(std::exchange(descriptor, -1));
    if (!staged.empty() && !adopted) ::unlink(staged.c_str());
    staged.clear();
    adopted = false;
}

int ReplaceWith(const std::string& nativeTarget, const std::string& nativeReplacement,
                const Options& options) {
    struct stat source;
    struct stat st;
    if (::lstat(nativeReplacement.c_str(), &source) != 0) return errno;
    // What is no file, or a folder in the way, moves as it stands.
    if (!S_ISREG(source.st_mode) || (::stat(nativeTarget.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        if (::rename(nativeReplacement.c_str(), nativeTarget.c_str()) != 0) return errno;
        return 0;
    }
    Replacement replacement;
    if (int error = replacement.Adopt(nativeTarget, nativeReplacement, options)) return error;
    return replacement.Commit();
}

int CreateExclusive(const std::string& nativePath, unsigned mode, const char* bytes, size_t length) {
    if (!ValidPath(nativePath)) return EINVAL;
    // Private until its bits are set, whatever the umask lets a new file have.
    const int descriptor = OpenExclusive(nativePath, 0600);
    if (descriptor < 0) return errno;
    int error = ::fchmod(descriptor, mode_t(mode & 07777)) != 0 ? errno : 0;
    if (!error && length > 0) error = PMacFS::WriteAll(descriptor, bytes, length);
    const int closed = CloseChecked(descriptor);
    if (!error) error = closed;
    if (error) ::unlink(nativePath.c_str());
    return error;
}

void WriteFile(const GBuffer& nativePath, const GBuffer& bytes, const Options& options) {
    WriteFile(
        nativePath,
        [&bytes](const PieceWriter& write) {
            write(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
        },
        options);
}

void WriteFile(const GBuffer& nativePath, const std::function<void(const PieceWriter&)>& produce,
               const Options& options) {
    const std::string requested(nativePath.GetData(), static_cast<size_t>(nativePath.GetLength()));
    Replacement save;
    if (int error = save.Start(requested, options)) throw PUNIXSystemException(error);
    produce([&save](const char* bytes, size_t length) {
        if (int error = save.Write(bytes, length)) throw PUNIXSystemException(error);
    });
    if (int error = save.Commit()) throw PUNIXSystemException(error);
}

void SetStepTrace(StepTrace trace) { gTrace = trace; }

}  // namespace PUNIXSafeSave
