#pragma once

#include <cstdint>
#include <set>
#include <string>

// The one correspondence between a 32-bit set of edit categories and its
// paths under "/All" (the zones of version-2 sessions and certificates).
// Built once on first use, by whichever thread comes first, and read-only
// afterwards.
class EditCategoryTable {
public:
    // Adds the fewest paths that name bits, composite paths first: a
    // composite is named only when all its bits are there.
    static void PathsFromBits(uint32_t bits, std::set<std::string>& paths);
    // The union of the paths' masks; any path not in the table gives every
    // bit (0xFFFFFFFF). An empty set gives 0.
    static uint32_t BitsFromPaths(const std::set<std::string>& paths);
    // The number of paths and of masks the table holds.
    static int32_t GetPathCount();
    static int32_t GetMaskCount();
};
