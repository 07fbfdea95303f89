/*
 * Opens a regular file and reads it under a byte limit that is checked twice: against the size at
 * opening, and against the bytes really read, since a file can grow in between. Open passes its
 * descriptor to Adopt, which makes the checks; Read then counts into done, and ReadAll and
 * ReadFile fill a whole buffer. status keeps the outcome between calls. Close sets it to kClosed,
 * so a failure has to close first and set its own status afterwards.
 */
#include "base/platform/PBoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/core/GBuffer.h"

namespace {

PBoundedFile::Status StatusOfOpenError(int error) {
    switch (error) {
        // ENOTDIR means that a parent in the path is not a directory, so nothing can exist there.
        case ENOENT:
        case ENOTDIR:
            return PBoundedFile::Status::kMissing;
        case EACCES:
        case EPERM:
            return PBoundedFile::Status::kDenied;
        // A socket cannot be opened; a device without its driver answers so.
        case ENXIO:
        case ENODEV:
        case EOPNOTSUPP:
            return PBoundedFile::Status::kNotRegular;
        case ENOMEM:
            return PBoundedFile::Status::kOutOfMemory;
        default:
            return PBoundedFile::Status::kUnreadable;
    }
}

}  // namespace

PBoundedFile::~PBoundedFile() { Close(); }

void PBoundedFile::Close() {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
    status = Status::kClosed;
}

int PBoundedFile::Release() {
    const int released = status == Status::kOk ? descriptor : -1;
    // Clearing descriptor keeps Close from closing what the caller now owns and must close. The
    // object ends as kClosed in either case.
    if (released >= 0) descriptor = -1;
    Close();
    return released;
}

PBoundedFile::Status PBoundedFile::Open(std::string_view path, int64_t maxBytes) {
    Close();
    // A NUL inside the path would end it early at c_str(): a path "a", NUL, "b" would open "a".
    if (path.empty() || path.find('\0') != std::string_view::npos) return status = Status::kBadPath;
    const std::string terminated(path);
    // O_NONBLOCK: neither a FIFO without a writer nor a device that waits
    // for a carrier holds the open; O_NOCTTY: a terminal never becomes ours.
    int opened;
    // An open interrupted by a signal has not failed, so it is tried again.
    do {
        errno = 0;
        opened = ::open(terminated.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) return status = StatusOfOpenError(errno);
    return Adopt(opened, maxBytes);
}

// Ownership passes at once: a descriptor that fails a check is closed, not given back. A negative
// one leaves the object kClosed.
PBoundedFile::Status PBoundedFile::Adopt(int opened, int64_t maxBytes) {
    Close();
    if (opened < 0) return status;
    descriptor = opened;
    struct stat info {};
    // Asks the descriptor rather than the path, so the answer is about the very file that will be
    // read.
    if (::fstat(descriptor, &info) != 0) {
        Close();
        return status = Status::kUnreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        Close();
        return status = Status::kNotRegular;
    }
    size = static_cast<int64_t>(info.st_size);
    // A negative limit counts as 0, which lets only an empty file through.
    bound = maxBytes < 0 ? 0 : maxBytes;
    if (size < 0 || size > bound) {
        Close();
        return status = Status::kTooLarge;
    }
    done = 0;
    return status = Status::kOk;
}

// Permits one byte beyond the bound, so that Read can tell a file that ends there from one that
// goes on. With bound 100 and done 90, a count of 8 stays 8 and a count of 50 becomes 11; if all
// 11 arrive, done is 101 and the file is too large. left + 1 is used only when count exceeds left,
// so it fits the caller's buffer.
int64_t PBoundedFile::Allowance(int64_t count) const {
    const int64_t left = bound - done;
    return count <= left ? count : left + 1;
}

// Returns the bytes read, possibly fewer than count, 0 at the end of the file, or -1. After a
// failure the status stays set, so further reads also give -1.
int64_t PBoundedFile::Read(char* into, int64_t count) {
    if (status != Status::kOk) return -1;
    if (count <= 0) return 0;
    const size_t wanted = static_cast<size_t>(Allowance(count));
    ssize_t got;
    do {
        errno = 0;
        got = ::read(descriptor, into, wanted);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        Close();
        status = Status::kUnreadable;
        return -1;
    }
    done += got;
    if (done > bound) {
        Close();
        status = Status::kTooLarge;
        return -1;
    }
    return got;
}

namespace {

// A buffer in the form of the byte containers that ReadAllInto fills.
struct Bytes {
    using size_type = int32_t;
    // A reference, so resizing here resizes the caller's buffer itself.
    GBuffer& buffer;
    void resize(size_type length) { buffer.SetLength(length); }
    char* data() { return buffer.GetWritableData(); }
    size_type size() const { return buffer.GetLength(); }
};

}  // namespace

PBoundedFile::Status PBoundedFile::ReadAll(GBuffer& out) {
    out = GBuffer();
    if (!IsOpen()) return status;
    // A buffer holds no more than its own maximum.
    if (bound > GBuffer::kMaxLength - 1) bound = GBuffer::kMaxLength - 1;
    // Adopt compared the size with the original bound, so it is compared again with the lowered
    // one.
    if (size > bound) {
        Close();
        return status = Status::kTooLarge;
    }
    Bytes bytes{out};
    return ReadAllInto(bytes);
}

PBoundedFile::Status PBoundedFile::ReadFile(std::string_view path, int64_t maxBytes, GBuffer& out) {
    out = GBuffer();
    PBoundedFile file;
    const Status opened = file.Open(path, maxBytes);
    if (opened != Status::kOk) return opened;
    return file.ReadAll(out);
}

// A failure and an empty file both give an empty string; ReadFile tells them apart.
std::string PBoundedFile::ReadText(std::string_view path, int64_t maxBytes) {
    std::string text;
    if (ReadFileInto(path, maxBytes, text) != Status::kOk) text.clear();
    return text;
}

const char* PBoundedFile::Describe(Status status) {
    switch (status) {
        case Status::kOk:
            return "readable";
        case Status::kBadPath:
            return "not a valid path";
        case Status::kMissing:
            return "no such file";
        case Status::kDenied:
            return "permission denied";
        case Status::kNotRegular:
            return "not a regular file";
        case Status::kTooLarge:
            return "larger than a file of its kind may be";
        case Status::kUnreadable:
            return "unreadable";
        case Status::kOutOfMemory:
            return "out of memory";
        case Status::kClosed:
            return "not open";
    }
    // Reached only with a value outside the enumeration.
    return "unreadable";
}
