#include "base/platform/PUNIXSafeSave.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PStagedFiles.h"
#include "base/platform/PUNIXSystemException.h"

namespace {

using PUNIXSafeSave::Failure;

// Set by tests, read by any saving thread.
std::atomic<PUNIXSafeSave::StepTrace> gTrace{nullptr};
std::atomic<size_t> gAppendPiece{0};

void Trace(const char* step) {
    if (PUNIXSafeSave::StepTrace trace = gTrace.load(std::memory_order_relaxed)) trace(step);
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
// long target names still fit, tagged with this process so that a sweep
// removes it once the process is gone; its descriptor goes to descriptor.
Failure OpenUnique(const std::string& folder, unsigned mode, std::string& path, int& descriptor) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string start = PStagedFiles::NameStart(PStagedFiles::kSaveCopy);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return Failed("getrandom");
        std::string name = start;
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

// Best effort: a folder that cannot be synced has its entries written back
// in the system's own time.
void SyncFolder(const std::string& folder) {
    const int descriptor =
        Retried([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (descriptor < 0) return;
    Retried([&] { return ::fsync(descriptor); });
    ::close(descriptor);
}

// A lock of the open file description, so that it ends with the last
// descriptor of it, whichever process that was in.
bool LockWhole(int descriptor, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

// Released before the close: a child forked meanwhile shares the
// description until its exec.
void UnlockAndClose(int& descriptor) {
    if (descriptor < 0) return;
    LockWhole(descriptor, F_UNLCK);
    ::close(std::exchange(descriptor, -1));
}

constexpr char kJournalPrefix[] = ".Orv_Append_";
constexpr char kJournalMagic[] = "vandrel append 1\n";
constexpr size_t kJournalMax = 4096;

std::string JournalOf(const std::string& folder, const struct stat& file) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%llx-%llx", kJournalPrefix,
                  static_cast<unsigned long long>(file.st_dev), static_cast<unsigned long long>(file.st_ino));
    return (folder == "/" ? std::string() : folder) + '/' + name;
}

// What a journal records.
struct JournalRecord {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long oldSize = 0;
    long long newSize = 0;
    std::string name;  // the file's, in the journal's folder
};

std::string JournalText(const JournalRecord& record) {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "%llu %llu %lld %lld\n", record.device, record.inode,
                  record.oldSize, record.newSize);
    return kJournalMagic + std::string(numbers) + record.name;
}

// Reads a number and the separator after it.
bool ParseField(const std::string& text, size_t& at, char separator, unsigned long long& number) {
    const size_t first = at;
    number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (number > (~0ULL - 9) / 10) return false;
        number = number * 10 + static_cast<unsigned long long>(text[at] - '0');
    }
    return at > first && at < text.size() && text[at++] == separator;
}

bool ParseJournal(const std::string& text, JournalRecord& record) {
    const size_t magic = sizeof kJournalMagic - 1;
    if (text.compare(0, magic, kJournalMagic) != 0) return false;
    size_t at = magic;
    unsigned long long oldSize = 0;
    unsigned long long newSize = 0;
    if (!ParseField(text, at, ' ', record.device) || !ParseField(text, at, ' ', record.inode) ||
        !ParseField(text, at, ' ', oldSize) || !ParseField(text, at, '\n', newSize))
        return false;
    const long long kMax = 0x7fffffffffffffffLL;
    if (oldSize > newSize || newSize > static_cast<unsigned long long>(kMax)) return false;
    record.oldSize = static_cast<long long>(oldSize);
    record.newSize = static_cast<long long>(newSize);
    record.name = text.substr(at);
    return !record.name.empty() && record.name != "." && record.name != ".." &&
           record.name.find('/') == std::string::npos && record.name.find('\0') == std::string::npos;
}

// Cuts the journal's file back when it is still the one the journal tells
// and no longer than the append would have made it: the file at known when
// one is given (the name a caller opens it by now), else the one the journal
// names.
Failure CutBack(const std::string& folder, const JournalRecord& record, const std::string& known) {
    const std::string path =
        !known.empty() ? known : (folder == "/" ? std::string() : folder) + '/' + record.name;
    const int file = Retried(
        [&] { return ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (file < 0) return errno == ENOENT || errno == ELOOP ? Failure() : Failed("open");
    const Closer closer{file};
    struct stat st;
    if (::fstat(file, &st) != 0) return Failed("fstat");
    if (!S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_dev) != record.device ||
        static_cast<unsigned long long>(st.st_ino) != record.inode || st.st_size < record.oldSize ||
        st.st_size > record.newSize)
        return Failure();
    if (st.st_size == record.oldSize) return Failure();
    if (Retried([&] { return ::ftruncate(file, record.oldSize); }) != 0) return Failed("ftruncate");
    return SyncData(file);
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
    const std::string folder = through ? TemporaryFolder() : FolderOf(target);
    // What killed saves staged here goes before this one stages its own.
    PStagedFiles::Sweep(folder);
    int opened = -1;
    if (Failure failure = OpenUnique(folder, through ? 0600 : options.newFileMode, staged, opened))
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

void SetStepTrace(StepTrace trace) { gTrace.store(trace, std::memory_order_relaxed); }

void SetAppendPiece(size_t bytes) { gAppendPiece.store(bytes, std::memory_order_relaxed); }

Append::~Append() { Discard(); }

Failure Append::Open(const std::string& nativeTarget, const Options& chosen) {
    Discard();
    options = chosen;
    if (!ValidPath(nativeTarget)) return Failure(EINVAL, "open");
    bool exists = false;
    struct stat st;
    if (Failure failure = Resolve(nativeTarget, target, exists, st)) return Failure(failure.error, "open");
    if (!exists) return Failure(ENOENT, "open");
    if (!S_ISREG(st.st_mode)) return Failure(EINVAL, "open");
    UndoInterruptedAppendOf(target);
    PStagedFiles::Sweep(FolderOf(target));
    const int file = Retried(
        [&] { return ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (file < 0) return Failed("open");
    const Failure failure = ::fstat(file, &st) != 0 ? Failed("fstat")
                            : S_ISREG(st.st_mode)   ? Failure()
                                                    : Failure(EINVAL, "open");
    if (failure) {
        ::close(file);
        return failure;
    }
    descriptor = file;
    oldSize = expected = static_cast<long long>(st.st_size);
    size = 0;
    journal = JournalOf(FolderOf(target), st);
    return Failure();
}

Failure Append::Begin(long long length) {
    if (descriptor < 0 || journalDescriptor >= 0 || length < 0) return Failure(EBADF, "write");
    struct stat st;
    if (::fstat(descriptor, &st) != 0) return Failed("fstat");
    JournalRecord record;
    record.device = static_cast<unsigned long long>(st.st_dev);
    record.inode = static_cast<unsigned long long>(st.st_ino);
    record.oldSize = oldSize;
    record.newSize = oldSize + length;
    record.name = PMacFS::NameOf(target);
    if (Failure failure = WriteJournal(JournalText(record))) return failure;
    expected = record.newSize;
    return Failure();
}

// The journal is written whole under a staged name, locked, and only then
// linked to its own name, so that whoever finds it there finds it complete
// and, while this append lives, held.
Failure Append::WriteJournal(const std::string& text) {
    const std::string folder = FolderOf(target);
    std::string staged;
    int file = -1;
    if (Failure failure = OpenUnique(folder, 0600, staged, file)) return failure;
    Failure failure = Checked(PMacFS::WriteAll(file, text.data(), text.size()), "write");
    if (!failure && options.sync != Sync::kNever) failure = SyncData(file);
    if (!failure) Trace("journal staged");
    if (!failure && !LockWhole(file, F_WRLCK)) failure = Failed("fcntl");
    if (!failure && ::link(staged.c_str(), journal.c_str()) != 0) {
        // One left by an append that never finished goes first; one held by
        // a live append refuses this one.
        failure = Failed("link");
        if (failure.error == EEXIST && !UndoInterruptedAppend(journal) &&
            ::link(staged.c_str(), journal.c_str()) == 0)
            failure = Failure();
    }
    ::unlink(staged.c_str());
    if (failure) {
        UnlockAndClose(file);
        return failure;
    }
    journalDescriptor = file;
    if (options.sync != Sync::kNever) SyncFolder(folder);
    Trace("journal");
    return Failure();
}

Failure Append::Write(const char* bytes, size_t length) {
    if (descriptor < 0) return Failure(EBADF, "write");
    if (journalDescriptor < 0 || static_cast<long long>(length) > expected - oldSize - size)
        return Failure(EINVAL, "write");
    const size_t most = gAppendPiece.load(std::memory_order_relaxed);
    while (length > 0) {
        const size_t piece = most > 0 && most < length ? most : length;
        const ssize_t wrote = Retried([&] { return ::pwrite(descriptor, bytes, piece, oldSize + size); });
        if (wrote < 0) return Failed("write");
        if (wrote == 0) return Failure(ENOSPC, "write");
        bytes += wrote;
        length -= static_cast<size_t>(wrote);
        size += wrote;
        Trace("append");
    }
    return Failure();
}

Failure Append::Commit() {
    if (descriptor < 0) return Failure(EBADF, "close");
    if (oldSize + size != expected) return Failure(EINVAL, "close");
    if (options.sync != Sync::kNever) {
        if (Failure failure = SyncData(descriptor)) return failure;
    }
    Trace("appended");
    // The bytes are in the file: a failing close no longer undoes them.
    ::close(std::exchange(descriptor, -1));
    DropJournal();
    return Failure();
}

// The journal goes with the folder synced after it, so that a crash after a
// successful append does not bring it back to undo the append.
void Append::DropJournal() {
    if (journalDescriptor < 0) return;
    ::unlink(journal.c_str());
    if (options.sync != Sync::kNever) SyncFolder(FolderOf(target));
    UnlockAndClose(journalDescriptor);
    Trace("journal removed");
}

void Append::Discard() {
    if (descriptor >= 0) {
        bool undone = true;
        if (size > 0) {
            undone = Retried([&] { return ::ftruncate(descriptor, oldSize); }) == 0;
            if (undone && options.sync != Sync::kNever) SyncData(descriptor);
        }
        ::close(std::exchange(descriptor, -1));
        // A file that could not be cut back keeps its journal, free now, for
        // the next open or sweep.
        if (undone) DropJournal();
    }
    UnlockAndClose(journalDescriptor);
    size = 0;
}

bool IsAppendJournal(const std::string& name) {
    return name.compare(0, sizeof kJournalPrefix - 1, kJournalPrefix) == 0;
}

namespace {

Failure UndoJournal(const std::string& nativeJournal, const std::string& file) {
    int journal = Retried([&] {
        return ::open(nativeJournal.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (journal < 0) return errno == ENOENT || errno == ELOOP ? Failure() : Failed("open");
    if (!LockWhole(journal, F_WRLCK)) {
        const Failure failure =
            errno == EAGAIN || errno == EACCES ? Failure(EAGAIN, "fcntl") : Failed("fcntl");
        ::close(journal);
        return failure;
    }
    struct stat held;
    struct stat named;
    // Only the current user's private journal, still under its name (another
    // undo may have removed it meanwhile), is acted on.
    if (::fstat(journal, &held) != 0 || ::lstat(nativeJournal.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino || !S_ISREG(held.st_mode) ||
        held.st_uid != ::geteuid() || (held.st_mode & 077) != 0) {
        UnlockAndClose(journal);
        return Failure();
    }
    std::string text(kJournalMax, '\0');
    const ssize_t got = Retried([&] { return ::pread(journal, &text[0], text.size(), 0); });
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    JournalRecord record;
    const std::string folder = FolderOf(nativeJournal);
    // A journal that tells nothing whole was never linked by an append: it
    // goes as it stands.
    if (ParseJournal(text, record)) {
        if (Failure failure = CutBack(folder, record, file)) {
            UnlockAndClose(journal);
            return failure;
        }
    }
    ::unlink(nativeJournal.c_str());
    SyncFolder(folder);
    UnlockAndClose(journal);
    return Failure();
}

}  // namespace

Failure UndoInterruptedAppend(const std::string& nativeJournal) {
    return UndoJournal(nativeJournal, std::string());
}

Failure UndoInterruptedAppendOf(const std::string& nativeTarget) {
    struct stat st;
    if (::stat(nativeTarget.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Failure();
    std::string item;
    bool exists = false;
    if (Resolve(nativeTarget, item, exists, st) || !exists) return Failure();
    // The file found is the journal's by its identity, under whatever name
    // it has now.
    return UndoJournal(JournalOf(FolderOf(item), st), item);
}

}  // namespace PUNIXSafeSave
