#include "pdf/file/GANativePDFFile.h"

#include <memory>

#include "base/core/GBuffer.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GFileBase.h"
#include "base/platform/PUNIXSafeSave.h"
#include "pdf/file/GAReadAheadWindow.h"

namespace {

using File = GFileBase<PUNIXFileImp>;

}  // namespace

GANativePDFFile::GANativePDFFile(const GPathName& pathName) : path(pathName) {
    GExceptionContextPathNameScope scope(path);
    // What an append killed part-way left is cut off before the file is read;
    // a file this process may not write stays as it is.
    const GBuffer native = path.GetNativeBytes();
    PUNIXSafeSave::UndoInterruptedAppendOf(
        std::string(native.GetData(), static_cast<size_t>(native.GetLength())));
    holder = GMakeRef<GSharedFileHolder>(std::make_unique<File>(path, false));
    File& file = *holder->GetFile();
    file.OpenWith(PUNIXFileImp::kRead);
    // A write (the patch of a signature into the file just saved) reopens
    // the descriptor for both, keeping the read lock: like the append of an
    // update, it writes beside the other readers of the file, and while the
    // document lives the file stays open to them.
    file.SetOpenFlags(PUNIXFileImp::kRead | PUNIXFileImp::kWrite | PUNIXFileImp::kOthersMayWrite);
    file.SetReopenPending(true);
    window = GMakeRef<GAReadAheadWindow>(holder.Get());
}

GANativePDFFile::~GANativePDFFile() = default;

std::unique_ptr<GInStream> GANativePDFFile::OpenInStream(int64_t offset) {
    return window->OpenInStream(offset);
}

int64_t GANativePDFFile::GetSize() {
    if (size < 0) {
        File& file = *holder->GetFile();
        GMutexLocker lock(file.GetMutex());
        size = file.GetSize();
    }
    return size;
}

int32_t GANativePDFFile::Read(GBuffer& out, int32_t count) {
    const int32_t got = window->Read(position, out, count);
    if (got <= 0) return -1;
    position += got;
    return got;
}

int32_t GANativePDFFile::Write(const GBuffer& data) {
    File& file = *holder->GetFile();
    GMutexLocker lock(file.GetMutex());
    window->Forget();
    file.MoveTo(position);
    int32_t wrote = file.Write(data);
    if (wrote > 0) position += wrote;
    size = -1;
    return wrote > 0 ? wrote : -1;
}
