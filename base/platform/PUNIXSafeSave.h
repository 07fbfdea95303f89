#pragma once

#include <cstddef>
#include <functional>

class GBuffer;

// The POSIX half of the whole-file safe save (GSafeSave): a private sibling
// file, written, synced, closed and renamed over the target.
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
}  // namespace PUNIXSafeSave
