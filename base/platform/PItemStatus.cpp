#include "base/platform/PItemStatus.h"

#include <fcntl.h>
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
    status.permissions = static_cast<uint32_t>(st.st_mode & 07777);
    status.accessed = {static_cast<int64_t>(st.st_atim.tv_sec), static_cast<int64_t>(st.st_atim.tv_nsec)};
    status.modified = {static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)};
    return status;
}

bool PItemStatus::SetPermissions(const char* nativePath, uint32_t permissions) {
    return nativePath && ::chmod(nativePath, static_cast<mode_t>(permissions & 07777)) == 0;
}

bool PItemStatus::SetTimes(const char* nativePath, const Time& accessed, const Time& modified) {
    const struct timespec times[2] = {
        {static_cast<time_t>(accessed.seconds), static_cast<long>(accessed.nanoseconds)},
        {static_cast<time_t>(modified.seconds), static_cast<long>(modified.nanoseconds)}};
    return nativePath && ::utimensat(AT_FDCWD, nativePath, times, 0) == 0;
}
