#pragma once

#include <functional>

class GBuffer;
class GOutStream;
class GPathName;

namespace GSafeSave {
// Writes the whole file: the bytes go to a new private file in the
// target's folder (a short unique hidden name, so long target names still
// fit), which is closed and renamed over the target in one step; an
// existing target's permission bits are kept, and its replacement's data
// is on the disk before the rename (a new file is not synced). On any failure
// the new file is removed, the target stays as it was, and the error is
// thrown (GException family).
void WriteFile(const GPathName& target, const GBuffer& bytes);
// The same with the bytes written by produce to the stream it is given, as
// they come; an exception from produce fails the save the same way.
void WriteFile(const GPathName& target, const std::function<void(GOutStream&)>& produce);
}  // namespace GSafeSave
