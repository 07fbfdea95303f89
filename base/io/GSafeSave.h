#pragma once

class GBuffer;
class GPathName;

namespace GSafeSave {
// Writes the whole file: the bytes go to a new private file in the
// target's folder (a short unique hidden name, so long target names still
// fit), which is flushed to disk, closed and renamed over the target in
// one step; an existing target's permission bits are kept. On any failure
// the new file is removed, the target stays as it was, and the error is
// thrown (GException family).
void WriteFile(const GPathName& target, const GBuffer& bytes);
}  // namespace GSafeSave
