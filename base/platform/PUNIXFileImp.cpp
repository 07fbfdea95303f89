#include "base/platform/PUNIXFileImp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/core/GBuffer.h"
#include "base/platform/PMacFileSystemPrivate.h"
#include "base/platform/PUNIXSystemException.h"

namespace {

// The path as a C string; a zero byte inside it would name another file.
const char* SystemPath(const GBuffer& path) {
    if (path.FindChar('\0') >= 0) throw PUNIXSystemException(EINVAL);
    return path.GetCString();
}

// Takes or tests a lock of the open file description, which belongs to this
// open alone: another open of the same file, in this process or any other,
// conflicts with it, and closing another descriptor never drops it. A kernel
// without such locks (EINVAL) gets the process-wide record lock instead.
int FileLock(int descriptor, int command, struct flock& lock) {
    lock.l_pid = 0;
    errno = 0;
    int result = ::fcntl(descriptor, command, &lock);
    if (result == -1 && errno == EINVAL) {
        lock.l_pid = 0;
        errno = 0;
        result = ::fcntl(descriptor, command == F_OFD_GETLK ? F_GETLK : F_SETLK, &lock);
    }
    return result;
}

// The descriptors through which this process's file objects hold a lock,
// by file, so that a file's holder can ask about the others. A descriptor
// leaves before it is closed; the lock is held while one is asked through.
struct OwnLocks {
    std::mutex lock;
    std::unordered_multimap<uint64_t, int> byFile;  // (device, inode) hashed
};

OwnLocks& TheOwnLocks() {
    static OwnLocks* locks = new OwnLocks;  // outlives every static file
    return *locks;
}

bool FileKey(int descriptor, uint64_t& key) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return false;
    key = static_cast<uint64_t>(info.st_ino) * 1000003u ^ static_cast<uint64_t>(info.st_dev);
    return true;
}

// Keeps the descriptor's identity beside the key: two files may share a key.
struct FileIdentity {
    dev_t device;
    ino_t inode;
};

bool SameFile(int a, const FileIdentity& b) {
    struct stat info {};
    return ::fstat(a, &info) == 0 && info.st_dev == b.device && info.st_ino == b.inode;
}

void RememberOwnLock(int descriptor) {
    uint64_t key = 0;
    if (!FileKey(descriptor, key)) return;
    OwnLocks& own = TheOwnLocks();
    std::lock_guard<std::mutex> hold(own.lock);
    own.byFile.emplace(key, descriptor);
}

void ForgetOwnLock(int descriptor) {
    OwnLocks& own = TheOwnLocks();
    std::lock_guard<std::mutex> hold(own.lock);
    for (auto it = own.byFile.begin(); it != own.byFile.end(); ++it) {
        if (it->second == descriptor) {
            own.byFile.erase(it);
            return;
        }
    }
}

// Drops the descriptor's lock on its open file description, then closes it.
// A child that another thread forked shares the description until its exec
// and would go on holding the lock after the close alone; the unlock frees
// the description for it too.
int UnlockAndClose(int descriptor) {
    ForgetOwnLock(descriptor);
    struct flock unlock = {};
    unlock.l_type = F_UNLCK;
    unlock.l_whence = SEEK_SET;
    FileLock(descriptor, F_OFD_SETLK, unlock);
    return ::close(descriptor);
}

// Creates the folder that holds path, with its missing parents (permission
// bits 0777 less the umask).
void CreateParentFolders(const GBuffer& path) {
    int slash = path.ReverseFindChar('/', path.GetLength() - 1);
    if (slash <= 0) return;
    int error = PMacFS::MakeFolders(std::string(path.GetData(), static_cast<size_t>(slash)), 0777, false);
    if (error) throw PUNIXSystemException(error);
}

}  // namespace

PUNIXFileImp::PUNIXFileImp() : descriptor(-1) {}

PUNIXFileImp::~PUNIXFileImp() {
    if (descriptor == -1) return;
    UnlockAndClose(descriptor);
}

void PUNIXFileImp::Open(int32_t mode) {
    int flags = O_NONBLOCK | O_CLOEXEC;
    // Linux has no open-time O_SHLOCK; the record lock below does the locking.
    // Truncation, too, waits for that lock, so it needs a writable descriptor.
    if ((mode & kRead) && (mode & (kWrite | kTruncate))) {
        flags |= O_RDWR;
    } else if (mode & (kWrite | kTruncate)) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    GBuffer path = GetNativePath();
    const char* systemPath = SystemPath(path);
    if (mode & kCreate) CreateParentFolders(path);
    errno = 0;
    int opened = ::open(systemPath, flags, 0600);
    if (opened == -1 && errno == ENOENT && (mode & kCreate)) {
        // A new file is made only where nothing stands: a dangling link in
        // its place fails here instead of creating its target wherever the
        // link points.
        errno = 0;
        opened = ::open(systemPath, flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (opened == -1 && errno == EEXIST) {
            // Made by someone else since the first try, or a dangling link.
            errno = 0;
            opened = ::open(systemPath, flags, 0600);
            if (opened == -1 && errno == ENOENT) errno = EEXIST;
        }
    }
    CheckErrno(opened != -1);
    if (opened == -1) return;
    int previous = descriptor;
    descriptor = opened;
    if (previous != -1) CheckErrno(UnlockAndClose(previous) == 0);

    struct flock lock = {};
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_type = F_UNLCK;
    if ((mode & kWrite) && !(mode & kOthersMayWrite)) {
        lock.l_type = F_WRLCK;
    } else if ((mode & kRead) && !(mode & kOthersMayRead)) {
        lock.l_type = F_RDLCK;
    }
    if (lock.l_type != F_UNLCK) {
        if (FileLock(descriptor, F_OFD_SETLK, lock) == 0) {
            RememberOwnLock(descriptor);
        } else if (errno != ENOTSUP) {
            CheckErrno(false);
        }
    }
    // Only once the lock is held: a file another process has locked is left
    // as it is.
    if (mode & kTruncate) {
        errno = 0;
        CheckErrno(::ftruncate(descriptor, 0) == 0);
    }
}

void PUNIXFileImp::Reopen(int32_t mode) {
    Close();
    Open(mode);
}

void PUNIXFileImp::Close() {
    if (descriptor == -1) return;
    int closing = descriptor;
    descriptor = -1;  // released by the system even when close reports a failure
    CheckErrno(UnlockAndClose(closing) == 0);
}

namespace {

// Fills buffer with up to count bytes read at the descriptor's offset, or,
// when positioned, at offset (leaving the descriptor's offset alone).
int32_t ReadInto(int descriptor, GBuffer& buffer, int32_t count, bool positioned, int64_t offset) {
    buffer.Assign(nullptr, 0);
    buffer.Reserve(count);
    char* area = buffer.GetWritableData();
    ssize_t got;
    do {
        errno = 0;
        got = !positioned ? ::read(descriptor, area, static_cast<size_t>(count))
                          : ::pread(descriptor, area, static_cast<size_t>(count), static_cast<off_t>(offset));
    } while (got == -1 && errno == EINTR);
    CheckErrno(got != -1);
    if (got < 0) got = 0;
    buffer.SetLength(static_cast<int>(got));
    return static_cast<int32_t>(got);
}

}  // namespace

int32_t PUNIXFileImp::Read(GBuffer& buffer, int32_t count) {
    int32_t got = ReadInto(descriptor, buffer, count, false, 0);
    int64_t position = GetCachedPosition();
    SetCachedPosition(position == -1 ? GetPosition() : position + got);
    return got;
}

int32_t PUNIXFileImp::ReadAt(GBuffer& buffer, int32_t count, int64_t offset) {
    return ReadInto(descriptor, buffer, count, true, offset);
}

// A short write is carried on until every byte is written: reporting the full
// length for bytes that never reached the file would lose data silently.
int32_t PUNIXFileImp::Write(const GBuffer& buffer) {
    const char* bytes = buffer.GetData();
    const int32_t length = buffer.GetLength();
    int32_t done = 0;
    while (done < length) {
        errno = 0;
        ssize_t written = ::write(descriptor, bytes + done, static_cast<size_t>(length - done));
        if (written == -1 && errno == EINTR) continue;
        if (written <= 0) {
            CheckErrno(false);
            throw PUNIXSystemException(EIO);  // no progress and no error number
        }
        done += static_cast<int32_t>(written);
    }
    int64_t position = GetCachedPosition();
    position = position == -1 ? GetPosition() : position + length;
    SetCachedPosition(position);
    int64_t size = GetCachedSize();
    if (size != -1 && size < position) SetCachedSize(position);
    return length;
}

int64_t PUNIXFileImp::GetSize() {
    if (descriptor == -1) {
        GBuffer path = GetNativePath();
        struct stat status;
        errno = 0;
        if (::stat(SystemPath(path), &status) == 0) return status.st_size;
        if (errno == ENOENT) return -1;
        CheckErrno(false);
        return -1;
    }
    off_t current = ::lseek(descriptor, 0, SEEK_CUR);
    CheckErrno(current != -1);
    off_t end = ::lseek(descriptor, 0, SEEK_END);
    CheckErrno(end != -1);
    SetCachedPosition(-1);
    CheckErrno(::lseek(descriptor, current, SEEK_SET) != -1);
    return end;
}

int64_t PUNIXFileImp::Tell() const {
    off_t position = ::lseek(descriptor, 0, SEEK_CUR);
    CheckErrno(position != -1);
    return position;
}

void PUNIXFileImp::Sync() {
    int result;
    do {
        errno = 0;
        result = ::fsync(descriptor);
    } while (result == -1 && errno == EINTR);
    CheckErrno(result == 0);
}

void PUNIXFileImp::Truncate(int64_t size) {
    if (size < 0) throw PUNIXSystemException(EINVAL);
    int result;
    do {
        errno = 0;
        result = ::ftruncate(descriptor, static_cast<off_t>(size));
    } while (result == -1 && errno == EINTR);
    CheckErrno(result == 0);
    SetCachedSize(size);
}

void PUNIXFileImp::SyncPosition() {
    int64_t cached = GetCachedPosition();
    if (cached < 0) return;
    if (Tell() != cached) CheckErrno(::lseek(descriptor, cached, SEEK_SET) != -1);
}

// No Finder aliases here: open follows symbolic links itself. The probe is an
// open of its own, so the locks of every other open show, this process's
// included, and closing it drops none of them. When a file object of this
// process holds a lock on the file, the question goes through its descriptor
// instead, which its own lock never answers.
bool PUNIXFileImp::IsLockedElsewhere(const GBuffer& nativePath) {
    errno = 0;
    int probe = ::open(SystemPath(nativePath), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    CheckErrno(probe != -1);
    if (probe == -1) return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    bool answered = false;
    uint64_t key = 0;
    struct stat info {};
    if (FileKey(probe, key) && ::fstat(probe, &info) == 0) {
        const FileIdentity file{info.st_dev, info.st_ino};
        OwnLocks& own = TheOwnLocks();
        std::lock_guard<std::mutex> hold(own.lock);
        auto [from, to] = own.byFile.equal_range(key);
        for (auto it = from; it != to; ++it) {
            if (!SameFile(it->second, file)) continue;
            answered = FileLock(it->second, F_OFD_GETLK, lock) == 0;
            ::close(probe);
            return answered && lock.l_type != F_UNLCK;
        }
    }
    answered = FileLock(probe, F_OFD_GETLK, lock) == 0;
    ::close(probe);
    return answered && lock.l_type != F_UNLCK;
}
