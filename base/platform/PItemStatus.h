#pragma once

#include <cstdint>

// What the system says of one item, asked by its native path (a UTF-8 C
// string): with follow what a final link leads to, without it the item
// itself. An item the system cannot see (missing, behind a folder without
// search right) is missing.
struct PItemStatus {
    enum Kind : int32_t { kMissing = 0, kFile, kFolder, kLink, kOther };

    // A point in time to the nanosecond, since the epoch.
    struct Time {
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
    };

    static PItemStatus Of(const char* nativePath, bool follow);

    // The item's permission bits (07777), following a final link; false
    // when the system refuses.
    static bool SetPermissions(const char* nativePath, uint32_t permissions);
    // The item's access and modification times, following a final link.
    static bool SetTimes(const char* nativePath, const Time& accessed, const Time& modified);

    bool Exists() const { return kind != kMissing; }
    // The same file-system object (device and inode); a missing item is
    // nobody's twin.
    bool IsSameItem(const PItemStatus& other) const {
        return Exists() && other.Exists() && device == other.device && inode == other.inode;
    }

    Kind kind = kMissing;
    int64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t permissions = 0;
    Time accessed;
    Time modified;
};
