#pragma once

#include <cstddef>
#include <functional>

class GBuffer;

// The POSIX half of the whole-file safe save (GSafeSave): a private sibling
// file, written, closed and renamed over the target. When it replaces an
// existing file its data is synced before the rename (write-back started
// every few megabytes on the way), so that after a crash the target holds
// the old bytes or the new ones; a new file is not synced, nor is the
// folder.
namespace PUNIXSafeSave {
// nativePath: the target in its system-call form (UTF-8). Missing folders
// above the target are made (0777 less the umask, as the file layer does). A
// target that is a symbolic link to an existing file has that file replaced,
// so the link stays. Failures throw PUNIXSystemException with the target's
// old contents untouched and the new file removed.
void WriteFile(const GBuffer& nativePath, const GBuffer& bytes);
// The same with the bytes handed over in pieces: produce gets a writer of
// pieces and is run once; whatever it throws passes on, the target
// untouched.
using PieceWriter = std::function<void(const char* bytes, size_t length)>;
void WriteFile(const GBuffer& nativePath, const std::function<void(const PieceWriter&)>& produce);

// Test seam: called with each disk step as it happens ("write-back" for an
// early start of write-back, "sync" once the data is on the disk,
// "rename"). Null (the default) turns it off.
using StepTrace = void (*)(const char* step);
void SetStepTrace(StepTrace trace);
}  // namespace PUNIXSafeSave
