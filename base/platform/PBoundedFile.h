#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

class GBuffer;

// A regular file open for reading, no larger than a bound fixed at the open:
// the one way the readers of outside files (tickets, flows, settings,
// presets) open what they read. The open never waits: a FIFO without a
// writer, a device or a socket is opened without blocking and refused at
// once, as is anything that is not a regular file. Kind and size are those of
// the opened descriptor, so nothing put in the path's place after a check is
// read. A file that grows past the bound while it is read fails the read
// instead of being taken in part. An object belongs to one thread at a time.
class PBoundedFile {
public:
    enum class Status {
        kOk,
        kBadPath,      // empty, or holding a zero byte
        kMissing,      // nothing there, or a component of the path no folder
        kDenied,       // the system refuses the open
        kNotRegular,   // a folder, FIFO, device or socket
        kTooLarge,     // larger than the bound
        kUnreadable,   // any other failure of the open or a read
        kOutOfMemory,  // no room for the bytes
        kClosed,       // not open
    };

    PBoundedFile() = default;
    ~PBoundedFile();
    PBoundedFile(const PBoundedFile&) = delete;
    PBoundedFile& operator=(const PBoundedFile&) = delete;

    // Opens the file of path (native bytes), closing one open before; kOk
    // when it is a regular file of at most maxBytes.
    Status Open(std::string_view path, int64_t maxBytes);
    // The same of a descriptor the caller opened; taken over in every case
    // (closed when refused).
    Status Adopt(int descriptor, int64_t maxBytes);
    void Close();
    bool IsOpen() const { return descriptor >= 0; }
    // Hands the open descriptor (still non-blocking, at its offset) to the
    // caller, who closes it; -1 when none is open. This object is closed.
    // For the libraries that read through a descriptor or stream of their
    // own (archives, images).
    int Release();
    // The open descriptor, still owned by this object; -1 when none is open.
    // A library that takes it over on success is handed it by Release after
    // that success, so a failed hand-over closes it here.
    int GetDescriptor() const { return descriptor; }

    // The size the open found.
    int64_t GetSize() const { return size; }
    // The bytes the reads brought so far.
    int64_t GetBytesRead() const { return done; }
    // Up to count bytes at the file's offset, 0 at its end; -1 once a read
    // fails or the bytes read pass the bound (GetStatus says which).
    int64_t Read(char* into, int64_t count);
    // The rest of the file, all of it or nothing.
    Status ReadAll(GBuffer& out);
    // The same into a byte container with resize(), data() and size()
    // (std::string, QByteArray); its own allocation failure is kOutOfMemory.
    template <typename Bytes>
    Status ReadAllInto(Bytes& out);
    Status GetStatus() const { return status; }

    // The whole of a file, opened and read as above.
    static Status ReadFile(std::string_view path, int64_t maxBytes, GBuffer& out);
    template <typename Bytes>
    static Status ReadFileInto(std::string_view path, int64_t maxBytes, Bytes& out);

    // The whole of a small text file of the system (under /proc, a
    // configuration file), empty when it cannot be read whole within
    // maxBytes. In place of std::ifstream, whose descriptor a child started
    // on another thread would inherit past its exec.
    static constexpr int64_t kSystemTextBytes = int64_t{16} << 20;
    static std::string ReadText(std::string_view path, int64_t maxBytes = kSystemTextBytes);

    // A short English text for a status, for the readers' logs.
    static const char* Describe(Status status);

private:
    // Bytes the next read may bring: one past the bound, so that growth
    // shows.
    int64_t Allowance(int64_t count) const;

    int descriptor = -1;
    int64_t size = 0;
    int64_t bound = 0;
    int64_t done = 0;
    Status status = Status::kClosed;
};

template <typename Bytes>
PBoundedFile::Status PBoundedFile::ReadAllInto(Bytes& out) {
    using Size = typename Bytes::size_type;
    if (!IsOpen()) return status;
    try {
        out.resize(0);
        // The size found at the open and one byte more, which shows a file
        // still growing; then a chunk at a time.
        int64_t filled = 0;
        int64_t want = size - done + 1;
        for (;;) {
            out.resize(static_cast<Size>(filled + want));
            const int64_t got = Read(out.data() + filled, want);
            if (got < 0) {
                out.resize(0);
                return status;
            }
            if (got == 0) break;
            filled += got;
            want = 64 * 1024;
            if (want > bound + 1 - filled) want = bound + 1 - filled;
        }
        out.resize(static_cast<Size>(filled));
        return status;
    } catch (const std::bad_alloc&) {
        out.resize(0);
        Close();
        status = Status::kOutOfMemory;
        return status;
    }
}

template <typename Bytes>
PBoundedFile::Status PBoundedFile::ReadFileInto(std::string_view path, int64_t maxBytes, Bytes& out) {
    out.resize(0);
    PBoundedFile file;
    const Status opened = file.Open(path, maxBytes);
    if (opened != Status::kOk) return opened;
    return file.ReadAllInto(out);
}
