#include "base/io/GFileOutStream.h"

#include "base/core/GBuffer.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GFileBase.h"
#include "base/io/GFileSystem.h"

namespace {
using File = GFileBase<PUNIXFileImp>;
}

GFileOutStream::GFileOutStream(const GPathName& path, bool truncate) {
    // Creates the file (and its folder) when missing; an existing file is kept.
    GFileSystem::CreateFile(path);
    file = GMaybeOwned<File>(std::make_unique<File>(path, false));
    int32_t flags = PUNIXFileImp::kWrite | PUNIXFileImp::kCreate;
    if (truncate) flags |= PUNIXFileImp::kTruncate;
    file->OpenWith(flags);
}

GFileOutStream::GFileOutStream(const GPathName& path, AppendTag) {
    file = GMaybeOwned<File>(std::make_unique<File>(path, false));
    file->OpenWith(PUNIXFileImp::kWrite | PUNIXFileImp::kOthersMayWrite);
    file->MoveTo(file->GetSize());
}

GFileOutStream::GFileOutStream(File* borrowed) : file(*borrowed) { StartAtZero(); }

GFileOutStream::GFileOutStream(File* handed, bool& handedOwned)
    : file(handedOwned ? GMaybeOwned<File>::Adopt(handed) : GMaybeOwned<File>(*handed)) {
    handedOwned = false;
    StartAtZero();
}

GFileOutStream::~GFileOutStream() {
    if (!file.IsOwned()) file->Flush();
}

void GFileOutStream::StartAtZero() { file->MoveTo(0); }

int32_t GFileOutStream::Write(const GBuffer& data) { return file->Write(data); }

int64_t GFileOutStream::Skip(int64_t n) {
    int64_t from = file->GetPosition();
    // A position before the start would leave the descriptor where it stands.
    if (n < -from) n = -from;
    file->MoveTo(from + n);
    return file->GetPosition() - from;
}

void GFileOutStream::Reset() { file->MoveTo(0); }

void GFileOutStream::Flush() { file->Flush(); }

int64_t GFileOutStream::GetSize() { return file->GetSize(); }

void GFileOutStream::Sync() {
    GExceptionContextPathNameScope scope(file->GetPathName());
    file->Sync();
}

void GFileOutStream::Truncate(int64_t size) {
    GExceptionContextPathNameScope scope(file->GetPathName());
    file->Truncate(size);
    file->MoveTo(size);
}

void GFileOutStream::Close() {
    GExceptionContextPathNameScope scope(file->GetPathName());
    file->Close();
}
