#pragma once

#include <cstdint>

#include "base/core/GRef.h"
#include "base/io/GInStream.h"

class GBuffer;
class GPathName;
class GSharedFileHolder;

// Reads a file. Every clone shares the one open file (through its holder) and
// reads at a position of its own; each read sets the file's position under the
// file's lock, so clones may read on different threads. Opening for reading
// takes a shared advisory lock of the whole file, so a writer elsewhere
// (another process, or another open in this one) makes the open fail, and
// the other way round.
//
// No buffering here: put a GBufferedInStreamDecorator in front.
class GFileInStream : public GInStream {
public:
    // Opens the file for reading; failures throw the platform's exception
    // with the path as context.
    explicit GFileInStream(const GPathName& path);
    // Shares an open file (adding a reference to its holder), reading from
    // its start.
    explicit GFileInStream(GSharedFileHolder* holder);
    ~GFileInStream() override;
    GFileInStream& operator=(const GFileInStream&) = delete;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    // Moves the position on, up to the end of the file; the file is not read.
    int64_t Skip(int64_t n) override;
    void Reset() override { position = 0; }

    int64_t GetSize();
    int64_t GetPosition() const { return position; }
    GSharedFileHolder* GetHolder() const { return holder.Get(); }

private:
    GFileInStream(const GFileInStream& other);

    GRef<GSharedFileHolder> holder;
    int64_t position;
};
