#include "presets/database/GfmAcquiredFile.h"

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GSafeSave.h"
#include "base/io/GStreamUtils.h"
#include "base/io/GTempFileGuard.h"
#include "base/platform/PBoundedFile.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmReadOnlyFiles.h"

namespace {

// Enough tries for any folder a user keeps presets in; the search is
// bounded so a folder that refuses every name cannot keep it going.
constexpr int32_t kMaxNewNameTries = 10000;

GBuffer ReadWholeFile(const GPathName& path) {
    GFileInStream in(path);
    GBuffer bytes;
    GStreamUtils::ReadAll(in, bytes);
    return bytes;
}

// A new, empty file beside original named "<name> (2).<ext>", "(3)", ...:
// created exclusively, so a name taken meanwhile is never written over.
GPathName CreateFileBeside(const GPathName& original) {
    GString stem = original.GetNameWithoutExtension();
    const GString extension = original.GetExtension();
    for (int32_t i = 0; i < kMaxNewNameTries; ++i) {
        GString::IncrementCopySuffix(stem, 0);
        GString name = stem;
        if (!extension.IsEmpty()) {
            name += GString(".");
            name += extension;
        }
        GPathName candidate = original;
        candidate.SetName(name);
        if (GFileSystem::CreateFile(candidate)) return candidate;
    }
    throw GSimpleException(GExceptionCode::kUniqueFailed);
}

}  // namespace

const char* const GfmAcquiredFile::kWorkingNameTemplate = "tmpAcquiredFile_XXXXXXX.tmp";

GfmAcquiredFile::GfmAcquiredFile(const GPathName& original) : originalPath(original) {
    GPathName folder = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
    folder.AppendString(GString(kWorkingNameTemplate));
    working = GTempFileGuard::CreateUnique(folder);
    if (!originalPath.IsEmpty() && GFileSystem::FileExistsNoThrow(originalPath)) {
        // Written into the file made above: the exclusive creation stands.
        // The original is read through the bounded open, which refuses a
        // FIFO, a device or a file no entry is.
        const GBuffer native = originalPath.GetNativeBytes();
        PBoundedFile in;
        const PBoundedFile::Status opened = in.Open(
            std::string_view(native.GetData(), static_cast<size_t>(native.GetLength())), kGfmMaxEntryBytes);
        if (opened == PBoundedFile::Status::kTooLarge) throw GSimpleException(GExceptionCode::kTooLarge);
        if (opened != PBoundedFile::Status::kOk) throw GSimpleException(GExceptionCode::kNotAFile);
        GFileOutStream out(working.GetPath(), true);
        char chunk[64 * 1024];
        int64_t got;
        while ((got = in.Read(chunk, sizeof chunk)) > 0) out.Write(GBuffer(chunk, static_cast<int32_t>(got)));
        if (got < 0) throw GSimpleException(GExceptionCode::kReadFailed);
        out.Flush();
    }
    GFileSystem::SetWritable(working.GetPath(), true);
}

GfmAcquiredFile::~GfmAcquiredFile() = default;

bool GfmAcquiredFile::SaveIntoWorkingCopy() {
    if (originalPath.IsEmpty() || GfmReadOnlyFiles::Get().IsReadOnly(originalPath)) return false;
    GfmFile* file = GetFile();
    return file && file->Save();
}

bool GfmAcquiredFile::Commit() {
    try {
        // The new file is renamed over the original, which the folder's rights
        // alone would allow: an original the process may not write stays.
        if (GFileSystem::FileExistsNoThrow(originalPath) && !GFileSystem::IsWritable(originalPath))
            return false;
        if (!SaveIntoWorkingCopy()) return false;
        GSafeSave::WriteFile(originalPath, ReadWholeFile(working.GetPath()));
        return true;
    } catch (const GException&) {
        return false;
    }
}

bool GfmAcquiredFile::CommitAsNew() {
    try {
        if (!SaveIntoWorkingCopy()) return false;
        const GBuffer bytes = ReadWholeFile(working.GetPath());
        GPathName target = originalPath;
        if (GFileSystem::FileExistsNoThrow(target)) {
            target = CreateFileBeside(originalPath);
            GTempFileGuard guard(target);
            GSafeSave::WriteFile(target, bytes);
            guard.Release();
        } else {
            GSafeSave::WriteFile(target, bytes);
        }
        originalPath = target;
        return true;
    } catch (const GException&) {
        return false;
    }
}
