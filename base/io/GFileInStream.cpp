#include "base/io/GFileInStream.h"

#include <algorithm>

#include "base/core/GBuffer.h"
#include "base/io/GFileBase.h"

namespace {

using File = GFileBase<PUNIXFileImp>;

// The largest single read request: a caller's max may be far larger than the
// file, and the platform reserves what it is asked for.
constexpr int32_t kReadChunk = 1 << 20;

}  // namespace

GFileInStream::GFileInStream(const GPathName& path)
    : holder(GMakeRef<GSharedFileHolder>(std::make_unique<File>(path, false))), position(0) {
    holder->GetFile()->OpenWith(PUNIXFileImp::kRead);
}

GFileInStream::GFileInStream(GSharedFileHolder* shared) : holder(shared), position(0) {}

GFileInStream::GFileInStream(const GFileInStream& other)
    : GInStream(other), holder(other.holder), position(other.position) {}

GFileInStream::~GFileInStream() = default;

std::unique_ptr<GInStream> GFileInStream::Clone() const {
    return std::unique_ptr<GInStream>(new GFileInStream(*this));
}

// Reads until max bytes are delivered or the file ends, so that a short count
// always means the end of the data.
int32_t GFileInStream::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max < 1) return -1;
    File& file = *holder->GetFile();
    GMutexLocker lock(file.GetMutex());
    int32_t total = 0;
    GBuffer chunk;
    while (total < max) {
        int32_t want = std::min(max - total, kReadChunk);
        if (position != file.GetCachedPosition()) file.MoveTo(position);
        int32_t got = file.Read(total == 0 ? out : chunk, want);
        if (got <= 0) break;
        if (total != 0) out.Append(chunk.GetData(), got);
        total += got;
        position += got;
    }
    return total == 0 ? -1 : total;
}

int64_t GFileInStream::Skip(int64_t n) {
    if (n <= 0) return 0;
    int64_t left = std::max<int64_t>(GetSize() - position, 0);
    n = std::min(n, left);
    position += n;
    return n;
}

int64_t GFileInStream::GetSize() {
    File& file = *holder->GetFile();
    GMutexLocker lock(file.GetMutex());
    return file.GetSize();
}
