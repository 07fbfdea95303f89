#pragma once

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
}  // namespace PUNIXSafeSave
