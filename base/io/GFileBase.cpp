#include "base/io/GFileBase.h"

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GFileSystem.h"
#include "base/io/GInStream.h"

namespace {

// Names the file in any exception raised while it is in scope.
using PathScope = GExceptionContextPathNameScope;

constexpr int32_t kCompareChunk = 4096;

}  // namespace

template <class Imp>
GFileBase<Imp>::GFileBase(const GPathName& path, bool deleteOnClose)
    : path(path), deleteOnClose(deleteOnClose), mutexRecord(GMakeRef<MutexRecord>()) {}

template <class Imp>
GFileBase<Imp>::~GFileBase() {
    try {
        Imp::Close();
    } catch (const GException&) {
    }
    if (deleteOnClose) {
        try {
            GFileSystem::Delete(path);
        } catch (const GException&) {
        }
    }
}

template <class Imp>
int32_t GFileBase<Imp>::Read(GBuffer& out, int32_t max) {
    GInStream::EmptyForRead(out);
    if (max < 1) return 0;
    PathScope scope(path);
    if (seekPending && position >= 0) {
        // One positioned read in place of a seek and a read; the descriptor
        // stays where it was, so the seek stays pending.
        int32_t got = Imp::ReadAt(out, max, position);
        position += got;
        return got;
    }
    if (seekPending) {
        Imp::SyncPosition();
        seekPending = false;
    }
    return Imp::Read(out, max);
}

template <class Imp>
int32_t GFileBase<Imp>::Write(const GBuffer& data) {
    PathScope scope(path);
    if (reopenPending) {
        seekPending = position != 0;
        reopenPending = false;
        Imp::Reopen(openFlags);
    }
    if (data.GetLength() == 0) return 0;
    if (seekPending) {
        Imp::SyncPosition();
        seekPending = false;
    }
    return Imp::Write(data);
}

template <class Imp>
int64_t GFileBase<Imp>::GetPosition() {
    if (position == -1) {
        PathScope scope(path);
        position = Imp::Tell();
    }
    return position;
}

template <class Imp>
GBuffer GFileBase<Imp>::GetNativePath() const {
    return path.GetNativeBytes();
}

// Measuring seeks the descriptor to the end and back and forgets the cached
// position. While a seek is pending the cached position is the only record of
// where the next read or write belongs, so it is kept.
template <class Imp>
int64_t GFileBase<Imp>::GetSize() {
    if (size == -1) {
        PathScope scope(path);
        int64_t kept = position;
        size = Imp::GetSize();
        if (seekPending) position = kept;
    }
    return size;
}

template <class Imp>
void GFileBase<Imp>::OpenWith(int32_t flags) {
    if (open) return;
    PathScope scope(path);
    openFlags = flags;
    reopenPending = false;
    Imp::Open(flags);
    open = true;
}

template <class Imp>
void GFileBase<Imp>::MoveTo(int64_t value) {
    if (value == position) return;
    position = value;
    seekPending = true;
}

template class GFileBase<PUNIXFileImp>;

GSharedFileHolder::GSharedFileHolder(std::unique_ptr<GFileBase<PUNIXFileImp>> f) : file(std::move(f)) {}

GSharedFileHolder::~GSharedFileHolder() = default;

bool GFilesHaveSameContents(const GPathName& a, const GPathName& b) {
    try {
        GFileBase<PUNIXFileImp> first(a, false);
        GFileBase<PUNIXFileImp> second(b, false);
        if (first.GetSize() != second.GetSize()) return false;
        first.OpenWith(PUNIXFileImp::kRead);
        second.OpenWith(PUNIXFileImp::kRead);
        GBuffer one;
        GBuffer two;
        for (;;) {
            int32_t got = first.Read(one, kCompareChunk);
            if (second.Read(two, kCompareChunk) != got || one != two) return false;
            if (got == 0) return true;
        }
    } catch (const GSimpleException&) {
        return false;
    }
}
