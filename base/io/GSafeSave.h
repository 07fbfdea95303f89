#pragma once

#include <functional>

class GBuffer;
class GOutStream;
class GPathName;

namespace GSafeSave {
// Whether a save makes the folders missing above its target.
enum Folders { kExistingFolder, kMakeFolders };

// Writes the whole file: the bytes go to a new private file in the
// target's folder (a short unique hidden name, so long target names still
// fit), which is closed and renamed over the target in one step; an
// existing target's permission bits are kept, and its replacement's data
// is on the disk before the rename (a new file is not synced). A link is
// written through to the file it leads to, and a device or pipe is written
// into, never replaced. On any failure the new file is removed, the target
// stays as it was, and the error is thrown (GException family; a failed
// system call as PUNIXSystemException, its text the call and the system's
// reason: "write: No space left on device"); a missing folder fails the
// save unless folders is kMakeFolders.
void WriteFile(const GPathName& target, const GBuffer& bytes, Folders folders = kExistingFolder);
// The same with the bytes written by produce to the stream it is given, as
// they come; an exception from produce fails the save the same way.
void WriteFile(const GPathName& target, const std::function<void(GOutStream&)>& produce,
               Folders folders = kExistingFolder);
}  // namespace GSafeSave
