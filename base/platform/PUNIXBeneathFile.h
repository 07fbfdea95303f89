#pragma once

#include <cstdint>

class GBuffer;

// Reading a regular file that lies below a folder, whatever links or
// renames happen meanwhile: no component may be a symbolic link and none
// may leave the folder. Uses openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS where the kernel has it, else opens one component at
// a time with O_NOFOLLOW. An absolute name counts when it leads into the
// folder (as the system resolves the folder); names holding an empty, "."
// or ".." component are refused.
class PUNIXBeneathFile {
public:
    // The whole file of name below folder (a path the caller trusts);
    // false when it cannot be opened so, is not a regular file or holds
    // more than maxBytes.
    static bool ReadAll(const char* folder, const char* name, int64_t maxBytes, GBuffer& out);
    // The same through the walk alone, as on kernels without openat2.
    static bool ReadAllByComponents(const char* folder, const char* name, int64_t maxBytes, GBuffer& out);

private:
    static bool Read(const char* folder, const char* name, int64_t maxBytes, bool resolve, GBuffer& out);
};
