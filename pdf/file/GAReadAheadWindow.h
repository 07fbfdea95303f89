#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/io/GInStream.h"

class GSharedFileHolder;

// A few windows of an open file's bytes, each read ahead in one piece and
// shared by every stream opened through them: objects that stand close
// together in the file are read with one system call instead of one each,
// and walks that take turns between parts of the file (pages here, their
// tree nodes there) keep a window in each. A read that no window holds
// refills the one used least recently at its offset; one of kDirectRead
// bytes or more that no window holds goes to the file directly, as
// sequential readers ask. Everything runs under the file's
// own lock, so streams may read on different threads.
//
// The bytes held are those the file had when they were read: whoever writes
// the file through its holder calls Forget first.
class GAReadAheadWindow : public GThreadSafeRefCount, public GFastAllocatable {
public:
    static constexpr int32_t kWindowSize = 16384;
    static constexpr int32_t kWindows = 8;
    static constexpr int32_t kDirectRead = 4096;

    // Shares the open file (adding a reference to its holder).
    explicit GAReadAheadWindow(GSharedFileHolder* holder);
    ~GAReadAheadWindow() override;
    GAReadAheadWindow(const GAReadAheadWindow&) = delete;
    GAReadAheadWindow& operator=(const GAReadAheadWindow&) = delete;

    // Replaces out by up to max bytes at offset, fewer only at the end of
    // the file; the count, 0 at the end.
    int32_t Read(int64_t offset, GBuffer& out, int32_t max);
    // Drops the bytes held.
    void Forget();
    int64_t GetFileSize();

    // A stream over the file from offset to its end.
    std::unique_ptr<GInStream> OpenInStream(int64_t offset);

private:
    struct Window {
        GBuffer bytes;
        int64_t start = 0;
        uint64_t used = 0;  // the clock of its last read; 0 for empty
    };

    GRef<GSharedFileHolder> holder;
    Window windows[kWindows];
    uint64_t clock = 0;
};

// Reads a file through its window, from a start offset to the end, with a
// position of its own: what GPartialInStream over a GFileInStream delivers,
// without a system call per read.
class GAReadAheadInStream : public GInStream {
public:
    GAReadAheadInStream(GAReadAheadWindow* window, int64_t start);
    ~GAReadAheadInStream() override;
    GAReadAheadInStream& operator=(const GAReadAheadInStream&) = delete;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    // Up to the end of the file; the file is not read.
    int64_t Skip(int64_t n) override;
    void Reset() override { position = start; }

private:
    GAReadAheadInStream(const GAReadAheadInStream& other) = default;

    GRef<GAReadAheadWindow> window;
    int64_t start;
    int64_t position;
};
