#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GAllocator.h"
#include "base/core/GRecursiveMutex.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/io/GPathName.h"
#include "base/platform/PUNIXFileImp.h"

class GBuffer;

// One open file, shared by every stream that reads or writes it. It keeps the
// path, the open flags and where the descriptor stands (the cached position)
// and how long the file is (the cached size), so that readers sharing it seek
// only when the position they need differs from where the descriptor is.
//
// Imp is the platform file (PUNIXFileImp), which holds the descriptor and
// calls back for the cached values.
template <class Imp>
class GFileBase : public Imp, public GFastAllocatable {
public:
    // Open flags (those of the platform file).
    enum : int32_t {
        kRead = Imp::kRead,
        kWrite = Imp::kWrite,
        kCreate = Imp::kCreate,
        kTruncate = Imp::kTruncate,
    };

    // The file is not opened here.
    GFileBase(const GPathName& path, bool deleteOnClose);
    // Closes the file and, when asked at construction, deletes it; failures of
    // either are dropped.
    ~GFileBase() override;
    GFileBase(const GFileBase&) = delete;
    GFileBase& operator=(const GFileBase&) = delete;

    // Replaces out by up to max bytes read at the cached position; 0 at the
    // end of the file and for a max below 1.
    int32_t Read(GBuffer& out, int32_t max);
    // Writes every byte of data at the cached position (reopening first when
    // a reopen is pending); returns the length.
    int32_t Write(const GBuffer& data);

    // The cached position; asked of the descriptor and cached when unknown.
    int64_t GetPosition() override;
    virtual const GPathName& GetPathName() const { return path; }
    int64_t GetCachedPosition() const override { return position; }
    void SetCachedPosition(int64_t value) override { position = value; }
    int64_t GetCachedSize() const override { return size; }
    void SetCachedSize(int64_t value) override { size = value; }
    virtual bool IsReopenPending() const { return reopenPending; }
    // Whether a stream has opened the file (not the descriptor's state).
    virtual bool IsOpen() const { return open; }
    virtual void SetOpen(bool value) { open = value; }

    GBuffer GetNativePath() const override;

    // The size, measured once and then kept up to date by the writes.
    int64_t GetSize();

    // Opens the file with these flags unless a stream opened it already.
    void OpenWith(int32_t flags);

    int32_t GetOpenFlags() const { return openFlags; }
    void SetOpenFlags(int32_t flags) { openFlags = flags; }
    // The next write reopens the descriptor with the stored open flags.
    void SetReopenPending(bool value) { reopenPending = value; }
    bool IsSeekPending() const { return seekPending; }
    // The descriptor may stand elsewhere than the cached position; the next
    // read or write moves it there first.
    void SetSeekPending() { seekPending = true; }
    // Moves the cached position without touching the descriptor.
    void MoveTo(int64_t value);
    bool IsDeleteOnClose() const { return deleteOnClose; }

    // The file's own recursive lock; the input streams hold it for each read.
    GRecursiveMutex& GetMutex() { return mutexRecord->mutex; }

private:
    // Shared with nothing yet, but counted so that it can be, from any thread.
    struct MutexRecord : GThreadSafeRefCount, GFastAllocatable {
        GRecursiveMutex mutex;
    };

    GPathName path;
    bool reopenPending = false;
    int32_t openFlags = 0;
    bool deleteOnClose;
    bool open = false;
    bool seekPending = false;
    int64_t position = 0;
    int64_t size = -1;
    GRef<MutexRecord> mutexRecord;
};

extern template class GFileBase<PUNIXFileImp>;

// Holds one file object for the input streams that share it (every clone of a
// file input stream), each reading at its own position. The count is atomic:
// a clone may be made on one thread and dropped on another. The last release
// deletes the file object (closing the file), then the holder.
class GSharedFileHolder : public GThreadSafeRefCount, public GFastAllocatable {
public:
    // Held through GRef<GSharedFileHolder>.
    explicit GSharedFileHolder(std::unique_ptr<GFileBase<PUNIXFileImp>> file);
    GSharedFileHolder(const GSharedFileHolder&) = delete;
    GSharedFileHolder& operator=(const GSharedFileHolder&) = delete;
    ~GSharedFileHolder() override;

    GFileBase<PUNIXFileImp>* GetFile() const { return file.get(); }

private:
    std::unique_ptr<GFileBase<PUNIXFileImp>> file;
};

// True when both files have the same size and the same bytes, read in chunks
// of 4,096 bytes through file objects of their own. A GSimpleException on the
// way answers false; the platform's exceptions (a file that cannot be opened)
// pass on.
bool GFilesHaveSameContents(const GPathName& a, const GPathName& b);
