#include "pdf/file/GAReadAheadWindow.h"

#include <algorithm>

#include "base/core/GRecursiveMutex.h"
#include "base/io/GFileBase.h"

namespace {

using File = GFileBase<PUNIXFileImp>;

// The largest direct read, as GFileInStream asks for at once.
constexpr int32_t kReadChunk = 1 << 20;

}  // namespace

GAReadAheadWindow::GAReadAheadWindow(GSharedFileHolder* shared) : holder(shared) {}

GAReadAheadWindow::~GAReadAheadWindow() = default;

int32_t GAReadAheadWindow::Read(int64_t offset, GBuffer& out, int32_t max) {
    GInStream::EmptyForRead(out);
    if (max < 1 || offset < 0) return 0;
    File& file = *holder->GetFile();
    GMutexLocker lock(file.GetMutex());
    int32_t total = 0;
    GBuffer chunk;
    while (total < max) {
        Window* held = nullptr;
        Window* oldest = &windows[0];
        for (Window& w : windows) {
            if (w.used != 0 && offset >= w.start && offset - w.start < w.bytes.GetLength()) {
                held = &w;
                break;
            }
            if (w.used < oldest->used) oldest = &w;
        }
        if (held) {
            const int64_t from = offset - held->start;
            const int32_t n =
                static_cast<int32_t>(std::min<int64_t>(max - total, held->bytes.GetLength() - from));
            out.Append(held->bytes.GetData() + from, n);
            held->used = ++clock;
            total += n;
            offset += n;
            continue;
        }
        const int32_t want = max - total;
        if (offset != file.GetCachedPosition()) file.MoveTo(offset);
        if (want >= kDirectRead) {
            // Large reads go straight into out when nothing came before.
            const int32_t got = file.Read(total == 0 ? out : chunk, std::min(want, kReadChunk));
            if (got <= 0) break;
            if (total != 0) out.Append(chunk.GetData(), got);
            total += got;
            offset += got;
            continue;
        }
        // The windows held stay when nothing more comes.
        if (file.Read(chunk, kWindowSize) <= 0) break;
        oldest->bytes.Swap(chunk);
        oldest->start = offset;
        oldest->used = ++clock;
    }
    return total;
}

void GAReadAheadWindow::Forget() {
    GMutexLocker lock(holder->GetFile()->GetMutex());
    for (Window& w : windows) {
        w.bytes.SetLength(0);
        w.used = 0;
    }
}

int64_t GAReadAheadWindow::GetFileSize() {
    File& file = *holder->GetFile();
    GMutexLocker lock(file.GetMutex());
    return file.GetSize();
}

std::unique_ptr<GInStream> GAReadAheadWindow::OpenInStream(int64_t offset) {
    return std::make_unique<GAReadAheadInStream>(this, offset);
}

GAReadAheadInStream::GAReadAheadInStream(GAReadAheadWindow* shared, int64_t from)
    : window(shared), start(std::max<int64_t>(from, 0)), position(start) {}

GAReadAheadInStream::~GAReadAheadInStream() = default;

std::unique_ptr<GInStream> GAReadAheadInStream::Clone() const {
    return std::unique_ptr<GInStream>(new GAReadAheadInStream(*this));
}

int32_t GAReadAheadInStream::Read(GBuffer& out, int32_t max) {
    const int32_t got = window->Read(position, out, max);
    if (got <= 0) return -1;
    position += got;
    return got;
}

int64_t GAReadAheadInStream::Skip(int64_t n) {
    if (n <= 0) return 0;
    n = std::min(n, std::max<int64_t>(window->GetFileSize() - position, 0));
    position += n;
    return n;
}
