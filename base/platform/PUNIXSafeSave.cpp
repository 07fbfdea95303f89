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

using PUNIXSafeSave::Failure;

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

// The failure of the call that just set errno, or none for 0.
Failure Failed(const char* operation) { return Failure(ErrorOr(EIO), operation); }
Failure Checked(int error, const char* operation) { return error ? Failure(error, operation) : Failure(); }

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
Failure Resolve(const std::string& requested, std::string& item, bool& exists, struct stat& st) {
    item = requested;
    for (int links = 0;; ++links) {
        if (::lstat(item.c_str(), &st) != 0) {
            if (errno != ENOENT) return Failed("lstat");
            exists = false;
            return Failure();
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return Failure();
        }
        if (links == kMaxLinks) return Failure(ELOOP, "readlink");
        std::string text;
        if (Failure failure = Checked(PMacFS::ReadLinkText(item, text), "readlink")) return failure;
        if (text.empty()) return Failure(ENOENT, "readlink");
        item = text[0] == '/' ? text : FolderOf(item) + '/' + text;
        if (!ValidPath(item)) return Failure(ENOENT, "readlink");
    }
}

// Ends an interrupted call's retries; the result of the last try.
template <typename Call>
auto Retried(Call call) {
    auto result = call();
    while (result == -1 && errno == EINTR) result = call();
    return result;
}

Failure SyncData(int descriptor) {
    // A file system that cannot sync (EINVAL) has nothing more to give.
    if (Retried([&] { return ::fdatasync(descriptor); }) != 0 && errno != EINVAL) return Failed("fdatasync");
    return Failure();
}

Failure CloseChecked(int descriptor) {
    // After EINTR the descriptor is gone on Linux, and the data was handed
    // over.
    if (::close(descriptor) != 0 && errno != EINTR) return Failed("close");
    return Failure();
}

// Opens a new file that must not exist, never through a link.
int OpenExclusive(const std::string& path, unsigned mode) {
    return Retried([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    });
}

// A new private file with a short unique hidden name in folder, so that
// long target names still fit; its descriptor goes to descriptor.
Failure OpenUnique(const std::string& folder, unsigned mode, std::string& path, int& descriptor) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return Failed("getrandom");
        std::string name = ".gs";
        for (unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
        path = (folder == "/" ? std::string() : folder) + '/' + name;
        descriptor = OpenExclusive(path, mode);
        if (descriptor >= 0) return Failure();
        if (errno != EEXIST) {
            path.clear();
            return Failed("open");
        }
    }
    path.clear();
    return Failure(EEXIST, "open");
}

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && folder[0] == '/' ? folder : "/tmp";
}

// Hands the whole of from (read by position, from its start) to sink in
// pieces; the first failure of either.
template <typename Sink>
Failure CopyAll(int from, Sink sink) {
    std::vector<char> buffer(kCopyChunk);
    for (off_t at = 0;;) {
        const ssize_t got = Retried([&] { return ::pread(from, buffer.data(), buffer.size(), at); });
        if (got < 0) return Failed("read");
        if (got == 0) return Failure();
        if (Failure failure = sink(buffer.data(), static_cast<size_t>(got))) return failure;
        at += got;
    }
}

// Writes the bytes of from into a device, pipe or socket as it stands, and
// flushes it. Something that became a file or a folder meanwhile is left
// alone.
Failure WriteThrough(const std::string& target, int from) {
    const int to = Retried([&] { return ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
    if (to < 0) return Failed("open");
    struct stat st;
    Failure failure = ::fstat(to, &st) != 0                        ? Failed("fstat")
                      : S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? Failure(EAGAIN, "open")
                                                                   : Failure();
    if (!failure)
        failure = CopyAll(from, [to](const char* bytes, size_t length) {
            return Checked(PMacFS::WriteAll(to, bytes, length), "write");
        });
    // Devices and pipes that keep nothing to flush answer EINVAL.
    if (!failure && Retried([&] { return ::fsync(to); }) != 0 && errno != EINVAL && errno != EROFS)
        failure = Failed("fsync");
    const Failure closed = CloseChecked(to);
    if (!failure) failure = closed;
    if (!failure) Trace("through");
    return failure;
}

}  // namespace

namespace PUNIXSafeSave {

std::string Failure::Text() const {
    if (error == 0) return std::string();
    return std::string(operation) + ": " + SystemErrorText(error);
}

Replacement::~Replacement() { Discard(); }

Failure Replacement::Prepare(const std::string& nativeTarget, const Options& chosen) {
    Discard();
    options = chosen;
    if (!ValidPath(nativeTarget)) return Failure(EINVAL, "open");
    bool exists = false;
    struct stat st;
    if (Failure failure = Resolve(nativeTarget, target, exists, st)) return failure;
    if (exists && S_ISDIR(st.st_mode)) return Failure(EISDIR, "open");
    through = exists && !S_ISREG(st.st_mode);
    replaces = exists && !through;
    oldMode = replaces ? unsigned(st.st_mode & 07777) : 0;
    // Only a replaced file is synced unless the caller asks for more: a new
    // one has no old contents a crash could cost.
    synced = !through && (options.sync == Sync::kAlways || (options.sync == Sync::kReplaced && replaces));
    if (exists) return Failure();
    struct stat folder;
    if (::stat(FolderOf(target).c_str(), &folder) == 0) return Failure();
    if (errno != ENOENT || !options.makeFolders) return Failed("stat");
    return Checked(PMacFS::MakeFolders(FolderOf(target), 0777, false), "mkdir");
}

Failure Replacement::Start(const std::string& nativeTarget, const Options& chosen) {
    if (Failure failure = Prepare(nativeTarget, chosen)) return failure;
    int opened = -1;
    if (Failure failure = OpenUnique(through ? TemporaryFolder() : FolderOf(target),
                                     through ? 0600 : options.newFileMode, staged, opened))
        return failure;
    descriptor = opened;
    size = startedTo = 0;
    return Failure();
}

Failure Replacement::Adopt(const std::string& nativeTarget, const std::string& nativeFile,
                           const Options& chosen) {
    if (Failure failure = Prepare(nativeTarget, chosen)) return failure;
    struct stat st;
    if (!ValidPath(nativeFile)) return Failure(EINVAL, "open");
    if (::lstat(nativeFile.c_str(), &st) != 0) return Failed("lstat");
    if (!S_ISREG(st.st_mode)) return Failure(EINVAL, "open");
    staged = nativeFile;
    adopted = true;
    return Failure();
}

Failure Replacement::Write(const char* bytes, size_t length) {
    if (descriptor < 0) return Failure(EBADF, "write");
    if (Failure failure = Checked(PMacFS::WriteAll(descriptor, bytes, length), "write")) return failure;
    size += static_cast<long long>(length);
    if (synced && size - startedTo >= kWriteBackStep) StartWriteBack();
    return Failure();
}

// Only a start: the bytes are written back while the rest is produced. A
// system without it syncs all at the end.
void Replacement::StartWriteBack() {
    if (::sync_file_range(descriptor, startedTo, size - startedTo, SYNC_FILE_RANGE_WRITE) == 0)
        Trace("write-back");
    startedTo = size;
}

Failure Replacement::Commit() {
    if (staged.empty()) return Failure(EBADF, "close");
    if (descriptor >= 0) {
        if (Failure failure = CloseChecked(std::exchange(descriptor, -1))) return failure;
    }
    // A writer that opened the staged file by its name may have put a new
    // file there: what the name holds now is what goes in place.
    const int file = Retried([&] { return ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
    if (file < 0) return Failed("open");
    const Closer closer{file};
    if (through) {
        if (Failure failure = WriteThrough(target, file)) return failure;
        Consumed();
        return Failure();
    }
    if (replaces && options.keepMode && ::fchmod(file, mode_t(oldMode)) != 0) return Failed("fchmod");
    // Synced before the rename, so that a crash after it finds the new bytes
    // whole, never an empty or short file in the old one's place.
    if (synced) {
        if (Failure failure = SyncData(file)) return failure;
        Trace("sync");
    }
    if (::rename(staged.c_str(), target.c_str()) == 0) {
        staged.clear();
        Trace("rename");
        return Failure();
    }
    if (errno != EXDEV) return Failed("rename");
    // A file from another file system (a link led there, or the caller's
    // file lies elsewhere): its bytes go to a file staged beside the target.
    struct stat st;
    if (::fstat(file, &st) != 0) return Failed("fstat");
    Replacement copy;
    Options beside = options;
    beside.newFileMode = unsigned(st.st_mode & 07777);
    if (Failure failure = copy.Start(target, beside)) return failure;
    if (Failure failure =
            CopyAll(file, [&copy](const char* bytes, size_t length) { return copy.Write(bytes, length); }))
        return failure;
    if (Failure failure = copy.Commit()) return failure;
    Consumed();
    return Failure();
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

Failure ReplaceWith(const std::string& nativeTarget, const std::string& nativeReplacement,
                    const Options& options) {
    struct stat source;
    struct stat st;
    if (::lstat(nativeReplacement.c_str(), &source) != 0) return Failed("lstat");
    // What is no file, or a folder in the way, moves as it stands.
    if (!S_ISREG(source.st_mode) || (::stat(nativeTarget.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        if (::rename(nativeReplacement.c_str(), nativeTarget.c_str()) != 0) return Failed("rename");
        return Failure();
    }
    Replacement replacement;
    if (Failure failure = replacement.Adopt(nativeTarget, nativeReplacement, options)) return failure;
    return replacement.Commit();
}

Failure CreateExclusive(const std::string& nativePath, unsigned mode, const char* bytes, size_t length) {
    if (!ValidPath(nativePath)) return Failure(EINVAL, "open");
    // Private until its bits are set, whatever the umask lets a new file have.
    const int descriptor = OpenExclusive(nativePath, 0600);
    if (descriptor < 0) return Failed("open");
    Failure failure = ::fchmod(descriptor, mode_t(mode & 07777)) != 0 ? Failed("fchmod") : Failure();
    if (!failure && length > 0) failure = Checked(PMacFS::WriteAll(descriptor, bytes, length), "write");
    const Failure closed = CloseChecked(descriptor);
    if (!failure) failure = closed;
    if (failure) ::unlink(nativePath.c_str());
    return failure;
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
    auto check = [](const Failure& failure) {
        if (failure) throw PUNIXSystemException(failure.error, failure.operation);
    };
    check(save.Start(requested, options));
    produce([&save, &check](const char* bytes, size_t length) { check(save.Write(bytes, length)); });
    check(save.Commit());
}

void SetStepTrace(StepTrace trace) { gTrace = trace; }

}  // namespace PUNIXSafeSave
