#include "base/platform/PItemStatus.h"

#include <sys/stat.h>

PItemStatus PItemStatus::Of(const char* nativePath, bool follow) {
    PItemStatus status;
    struct stat st;
    if (!nativePath || (follow ? ::stat(nativePath, &st) : ::lstat(nativePath, &st)) != 0) return status;
    if (S_ISREG(st.st_mode)) {
        status.kind = kFile;
    } else if (S_ISDIR(st.st_mode)) {
        status.kind = kFolder;
    } else if (S_ISLNK(st.st_mode)) {
        status.kind = kLink;
    } else {
        status.kind = kOther;
    }
    status.size = static_cast<int64_t>(st.st_size);
    status.device = static_cast<uint64_t>(st.st_dev);
    status.inode = static_cast<uint64_t>(st.st_ino);
    return status;
}
