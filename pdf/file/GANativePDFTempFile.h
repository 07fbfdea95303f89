#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GRecursiveMutex.h"
#include "base/core/GSignal.h"
#include "base/io/GPathName.h"
#include "base/io/GTempFileGuard.h"
#include "pdf/file/GANativeTempStore.h"

class PUNIXFileImp;
template <class Imp>
class GFileBase;

// A scratch file of fixed-size pages with a write-back cache of pages in
// memory. Low memory (signal 102) writes the cache out and frees it. The
// file is removed when the object goes.
class GANativePDFTempFile : public GReceiver<GEmptyMessage> {
public:
    // Pages kept in memory before a flush.
    static constexpr int32_t kCacheLimit = 25000;
    static constexpr int32_t kWriteBlock = 1048576;

    // Opens (creating) the file for reading and writing.
    explicit GANativePDFTempFile(const GPathName& path);
    // The file is made by makeFile (a new file, guarded) when pages are first
    // written out: a store whose pages all stay in memory makes none. A
    // failure to make it throws from the page operation that needed it.
    explicit GANativePDFTempFile(std::function<GTempFileGuard()> makeFile);
    ~GANativePDFTempFile() override;

    // out := count bytes from offset of the page; false when the page cannot
    // be read whole or the range lies outside it.
    bool ReadPage(uint32_t page, GBuffer& out, int32_t offset, int32_t count);
    // Copies data into the page at offset; false (nothing written) when the
    // data would pass the end of the page.
    bool WritePage(uint32_t page, const GBuffer& data, int32_t offset);
    // Forgets the page without writing it.
    void DropPage(uint32_t page);
    // Writes every dirty page and empties the cache.
    void Flush();
    void Receive(int32_t id, const GEmptyMessage& message) override;

    int32_t GetPageSize() const { return pageSize; }
    GANativeTempIndex& GetIndex() { return index; }
    // Empty while a file made on demand is not made yet.
    const GPathName& GetPathName() const { return own.GetPath(); }
    int32_t GetCachedPageCount() const { return clean.GetCount() + dirty.GetCount(); }
    bool IsLowMemoryMode() const { return lowMemory; }
    // Writes the flushes made so far (a test and statistics aid).
    int32_t GetWriteCount() const { return writes; }

    static void SetPageSize(int32_t size);
    static int32_t GetDefaultPageSize();

private:
    void FlushLocked();
    void CheckCacheLimit();
    GBuffer* FindPage(uint32_t page);
    GFileBase<PUNIXFileImp>& File();
    void Open();

    GRecursiveMutex mutex;
    GTempFileGuard own;
    std::function<GTempFileGuard()> makeFile;
    std::unique_ptr<GFileBase<PUNIXFileImp>> file;
    GANativeTempIndex index;
    int32_t pageSize;
    GHashMap<uint32_t, GBuffer> clean;
    GHashMap<uint32_t, GBuffer> dirty;
    int32_t flushDepth = 0;
    bool busy = false;
    bool lowMemory = false;
    int32_t writes = 0;
};
