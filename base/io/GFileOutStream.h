#pragma once

#include <cstdint>

#include "base/core/GMaybeOwned.h"
#include "base/io/GOutStream.h"

class GBuffer;
class GPathName;
class PUNIXFileImp;
template <class Imp>
class GFileBase;

// Writes a file. Opening for writing takes an exclusive advisory lock of the
// whole file, so any other open of the file for reading or writing, in
// another process or in this one, makes the open fail. Takes no lock of its
// own (no mutex): one thread writes a
// file object at a time, with no reader at work meanwhile.
class GFileOutStream : public GOutStream {
public:
    // Creates the file when missing (with its folders; the path must then be
    // absolute) and opens it for writing. With truncate the file is emptied;
    // without it the writes overwrite it from offset 0 and bytes beyond the
    // last write stay.
    GFileOutStream(const GPathName& path, bool truncate);
    // Writes after the end of an existing file, neither made nor emptied
    // here, and takes no lock: readers of the file, in this process too, keep
    // theirs. A missing or unwritable file throws.
    struct AppendTag {};
    static constexpr AppendTag kAppend{};
    GFileOutStream(const GPathName& path, AppendTag);
    // Borrows a file object, writing from its start.
    explicit GFileOutStream(GFileBase<PUNIXFileImp>* file);
    // Takes the file object over, owned when owned is set (the handing
    // side's flag is then cleared), else borrowed.
    GFileOutStream(GFileBase<PUNIXFileImp>* file, bool& owned);
    // Closes an owned file; a borrowed one is flushed and left open.
    ~GFileOutStream() override;

    int32_t Write(const GBuffer& data) override;
    // Moves the write position without writing; a write beyond the end of the
    // file leaves a gap of zero bytes. The position never goes below 0.
    int64_t Skip(int64_t n) override;
    void Reset() override;
    void Flush() override;

    int64_t GetSize();
    // Makes what was written durable on the disk.
    void Sync();
    // Cuts the file back to size bytes; the next write goes to the end.
    void Truncate(int64_t size);
    // Closes the file now: a failure to close throws here, where the
    // destructor would drop it. Nothing may be written after.
    void Close();
    GFileBase<PUNIXFileImp>* GetFile() const { return file.Get(); }

private:
    void StartAtZero();

    GMaybeOwned<GFileBase<PUNIXFileImp>> file;
};
