#include "pdf/file/GANativePDFTempFile.h"

#include <algorithm>
#include <utility>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GFileBase.h"

namespace {

int32_t defaultPageSize = 1024;

// Signal id of the allocator's low-memory call.
constexpr int32_t kLowMemorySignal = 102;

// Sets a flag for a scope and gives it back its old value after.
class FlagScope {
public:
    explicit FlagScope(bool& target) : flag(target), old(target) { flag = true; }
    ~FlagScope() { flag = old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
    bool old;
};

}  // namespace

void GANativePDFTempFile::SetPageSize(int32_t size) {
    if (size > 0) defaultPageSize = size;
}

int32_t GANativePDFTempFile::GetDefaultPageSize() { return defaultPageSize; }

GANativePDFTempFile::GANativePDFTempFile(const GPathName& filePath)
    : own(filePath), index(*this), pageSize(defaultPageSize) {
    Open();
    Connect(kLowMemorySignal);
}

GANativePDFTempFile::GANativePDFTempFile(std::function<GTempFileGuard()> make)
    : makeFile(std::move(make)), index(*this), pageSize(defaultPageSize) {
    Connect(kLowMemorySignal);
}

void GANativePDFTempFile::Open() {
    GExceptionContextPathNameScope context(own.GetPath());
    auto opened = std::make_unique<GFileBase<PUNIXFileImp>>(own.GetPath(), false);
    opened->OpenWith(GFileBase<PUNIXFileImp>::kRead | GFileBase<PUNIXFileImp>::kWrite |
                     GFileBase<PUNIXFileImp>::kCreate);
    file = std::move(opened);
}

GFileBase<PUNIXFileImp>& GANativePDFTempFile::File() {
    if (!file) {
        // The file goes with this object from now on, or again at once when
        // it cannot be opened.
        own = makeFile();
        try {
            Open();
        } catch (...) {
            own = GTempFileGuard();
            throw;
        }
    }
    return *file;
}

GANativePDFTempFile::~GANativePDFTempFile() {
    Disconnect(kLowMemorySignal);
    clean.RemoveAll();
    dirty.RemoveAll();
    file.reset();
    own = GTempFileGuard();
}

GBuffer* GANativePDFTempFile::FindPage(uint32_t page) {
    if (GBuffer* found = clean.Find(page)) return found;
    return dirty.Find(page);
}

void GANativePDFTempFile::CheckCacheLimit() {
    if (clean.GetCount() + dirty.GetCount() > kCacheLimit) FlushLocked();
}

bool GANativePDFTempFile::ReadPage(uint32_t page, GBuffer& out, int32_t offset, int32_t count) {
    GMutexLocker lock(mutex);
    FlagScope scope(busy);
    if (offset < 0 || count < 0 || offset > pageSize - count) return false;
    GBuffer* buffer = FindPage(page);
    if (!buffer) {
        // Nothing was written out yet: the page does not exist.
        if (!file) return false;
        GBuffer read;
        file->MoveTo(static_cast<int64_t>(page) * pageSize);
        if (file->Read(read, pageSize) < pageSize) return false;
        buffer = &clean.Set(page, read);
    }
    buffer->MidInto(offset, count, out);
    CheckCacheLimit();
    return true;
}

bool GANativePDFTempFile::WritePage(uint32_t page, const GBuffer& data, int32_t offset) {
    GMutexLocker lock(mutex);
    FlagScope scope(busy);
    // The page write checks its bounds.
    if (offset < 0 || offset > pageSize - data.GetLength()) return false;
    GBuffer* buffer = dirty.Find(page);
    if (!buffer) {
        if (GBuffer* cached = clean.Find(page)) {
            buffer = &dirty.Set(page, *cached);
            clean.Remove(page);
        } else {
            GBuffer fresh;
            if (file && (offset != 0 || data.GetLength() != pageSize)) {
                file->MoveTo(static_cast<int64_t>(page) * pageSize);
                if (file->GetSize() > static_cast<int64_t>(page) * pageSize) file->Read(fresh, pageSize);
            }
            const int32_t had = fresh.GetLength();
            fresh.SetLength(pageSize);
            if (had < pageSize)
                std::fill(fresh.GetWritableData() + had, fresh.GetWritableData() + pageSize, 0);
            buffer = &dirty.Set(page, fresh);
        }
    }
    buffer->Replace(offset, data.GetLength(), data);
    CheckCacheLimit();
    return true;
}

void GANativePDFTempFile::DropPage(uint32_t page) {
    GMutexLocker lock(mutex);
    clean.Remove(page);
    dirty.Remove(page);
}

void GANativePDFTempFile::Flush() {
    GMutexLocker lock(mutex);
    FlagScope scope(busy);
    FlushLocked();
}

void GANativePDFTempFile::FlushLocked() {
    struct DepthScope {
        int32_t& depth;
        explicit DepthScope(int32_t& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    } depthScope(flushDepth);
    // Made before any page leaves the cache, so a failure to make it loses none.
    GFileBase<PUNIXFileImp>* out = dirty.GetCount() > 0 ? &File() : nullptr;
    GArray<uint32_t> pages;
    dirty.ForEach([&](const uint32_t& page, const GBuffer&) { pages.Append(page); });
    std::sort(pages.begin(), pages.end());
    const int32_t runLimit = std::max(1, kWriteBlock / pageSize);
    GBuffer block;
    for (int32_t i = 0; i < pages.GetCount();) {
        const uint32_t first = pages[i];
        block.SetLength(0);
        int32_t run = 0;
        while (i < pages.GetCount() && run < runLimit && pages[i] == first + static_cast<uint32_t>(run) &&
               (run == 0 || !lowMemory)) {
            block.Append(dirty.Find(pages[i])->GetData(), pageSize);
            dirty.Remove(pages[i]);
            ++run;
            ++i;
        }
        out->MoveTo(static_cast<int64_t>(first) * pageSize);
        out->Write(block);
        ++writes;
    }
    clean.RemoveAll();
    dirty.RemoveAll();
    lowMemory = false;
}

void GANativePDFTempFile::Receive(int32_t, const GEmptyMessage&) {
    lowMemory = true;
    // The file's lock comes before any look at its state.
    // Held by another thread: that thread is in a page operation, and the
    // mode alone is what it needs.
    if (!mutex.TryLock()) return;
    struct Unlock {
        GRecursiveMutex& m;
        ~Unlock() { m.Unlock(); }
    } unlock{mutex};
    if (busy || GetCachedPageCount() == 0) return;
    FlagScope scope(busy);
    if (!file && dirty.GetCount() > 0) {
        try {
            File();
        } catch (const GException&) {
            // No file to write to: the pages stay in memory.
            return;
        }
    }
    FlushLocked();
    GAllocator::GetInstance().SetMemoryReleased(true);
}
