#include "base/io/GFileOutStream.h"

#include "base/core/GBuffer.h"
#include "base/io/GFileBase.h"
#include "base/io/GFileSystem.h"

namespace {
using File = GFileBase<PUNIXFileImp>;
}

GFileOutStream::GFileOutStream(const GPathName& path, bool truncate) : owned(true), file(nullptr) {
    // Creates the file (and its folder) when missing; an existing file is kept.
    GFileSystem::CreateFile(path);
    file = new File(path, false);
    try {
        int32_t flags = PUNIXFileImp::kWrite | PUNIXFileImp::kCreate;
        if (truncate) flags |= PUNIXFileImp::kTruncate;
        file->OpenWith(flags);
    } catch (...) {
        delete file;
        throw;
    }
}

GFileOutStream::GFileOutStream(File* borrowed) : owned(false), file(borrowed) { StartAtZero(); }

GFileOutStream::GFileOutStream(File* handed, bool& handedOwned) : owned(handedOwned), file(handed) {
    handedOwned = false;
    StartAtZero();
}

GFileOutStream::~GFileOutStream() {
    if (owned) {
        delete file;
    } else {
        file->Flush();
    }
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
