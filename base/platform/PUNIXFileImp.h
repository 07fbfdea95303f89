#pragma once

#include <cstdint>

class GBuffer;

// Base of the platform file implementations; adds nothing.
class GCommonFileImp {
public:
    virtual ~GCommonFileImp() = default;
};

// The file-descriptor part of an open file of the base library. The file
// object that derives from it (GFileBase) supplies the path and keeps the
// cached position and size, where -1 means unknown; the streams sharing one
// file object are serialised by that object, so this class has no lock.
class PUNIXFileImp : public GCommonFileImp {
public:
    // Open mode bits.
    enum : int32_t {
        kRead = 0x01,
        kWrite = 0x02,
        kCreate = 0x04,  // the file when missing, and its folders
        kTruncate = 0x08,
        kOthersMayRead = 0x10,   // no read lock
        kOthersMayWrite = 0x20,  // no write lock
    };

    PUNIXFileImp();
    // Closes a descriptor still open, quietly.
    ~PUNIXFileImp() override;
    PUNIXFileImp(const PUNIXFileImp&) = delete;
    PUNIXFileImp& operator=(const PUNIXFileImp&) = delete;

    // Opens the file of GetNativePath, replacing a descriptor already open,
    // and takes a lock of this open on the whole file: a write lock when
    // writing (unless others may write), else a read lock when reading
    // (unless others may read). The lock belongs to this open, not to the
    // process: a conflicting lock of any other open, in this process or
    // another, fails the open, and closing another descriptor of the file
    // never drops it. A file system without POSIX locks is accepted. New
    // files get permission bits 0600. Failures throw PUNIXSystemException.
    void Open(int32_t mode);
    void Reopen(int32_t mode);
    void Close();
    bool IsOpen() const { return descriptor != -1; }
    int GetDescriptor() const { return descriptor; }

    // Replaces the buffer's content by up to count bytes read at the
    // descriptor's offset; 0 at the end of the file.
    int32_t Read(GBuffer& buffer, int32_t count);
    // The same at offset, in one call: neither the descriptor's offset nor
    // the cached position moves.
    int32_t ReadAt(GBuffer& buffer, int32_t count, int64_t offset);
    // Writes all bytes of the buffer at the descriptor's offset.
    int32_t Write(const GBuffer& buffer);
    // The size in bytes; -1 for a closed file whose path does not exist. An
    // open descriptor keeps its offset; the cached position becomes unknown.
    int64_t GetSize();
    int64_t Tell() const;
    // Moves the descriptor to the cached position, where the streams sharing
    // it expect to be; nothing when that position is unknown.
    void SyncPosition();
    // Nothing is buffered in user space.
    void Flush() {}
    // Makes the written bytes durable (fsync).
    void Sync();
    // Cuts (or extends with zeros) the file to size bytes; the cached size
    // follows, the descriptor's offset stays.
    void Truncate(int64_t size);

    // True when another open of the file (of this process or another) or
    // another process holds a lock on some part of it; false on a file system
    // without POSIX locks. The lock that a file object of this process holds
    // does not count: its holder asking about its own file hears only of the
    // other opens. Locks held here stay as they are. nativePath is UTF-8.
    static bool IsLockedElsewhere(const GBuffer& nativePath);

    // Supplied by the file object.
    // The cached position, taken from the descriptor and cached when unknown.
    virtual int64_t GetPosition() = 0;
    // The path in its system-call form, UTF-8.
    virtual GBuffer GetNativePath() const = 0;
    virtual int64_t GetCachedPosition() const = 0;
    virtual void SetCachedPosition(int64_t position) = 0;
    virtual int64_t GetCachedSize() const = 0;
    virtual void SetCachedSize(int64_t size) = 0;

private:
    int descriptor;
};
