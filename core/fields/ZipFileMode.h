#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

// The modes of extracted files: only permission bits, never more than the
// umask lets a new file have, and no execute bit that the archive did not
// give.
class ZipFileMode {
public:
    // Unix and macOS keep a Unix mode in the upper 16 bits of the external
    // attributes.
    static bool IsUnixSystem(int system) { return system == 3 || system == 19; }
    // The process's umask, read without changing it.
    static mode_t Umask();
    // The mode for a file from an entry of the system that made it, or none
    // when the entry carries no Unix mode (0777 and the umask applied).
    // MS-DOS and NTFS entries whose attributes exceed 0x400000 carry one.
    static std::optional<mode_t> ExtractedMode(int system, uint32_t externalAttributes);
    // The permission bits that the extraction's permissions argument (a
    // Unix mode in bits 16 to 24) adds, less the umask.
    static mode_t AddedPermissions(uint32_t permissions);
};
