#include "base/platform/PMacForkImp.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/platform/PMacFileSystemPrivate.h"

namespace {

void Reverse(uint8_t* at, size_t width) {
    for (size_t i = 0; i < width / 2; ++i) std::swap(at[i], at[width - 1 - i]);
}

bool HostIsBigEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 0;
}

}  // namespace

void PMacForkImp::SwapFinderInfo(uint8_t* info, size_t size) {
    if (HostIsBigEndian()) return;
    // Offsets and widths: file info (type, creator, flags, v, h, reserved),
    // then extended info (four reserved words, flags, reserved, put-away id).
    static const std::pair<size_t, size_t> kFields[] = {
        {0, 4},  {4, 4},  {8, 2},  {10, 2}, {12, 2}, {14, 2}, {16, 2},
        {18, 2}, {20, 2}, {22, 2}, {24, 2}, {26, 2}, {28, 4},
    };
    for (const auto& [offset, width] : kFields) {
        if (offset + width <= size) Reverse(info + offset, width);
    }
}

bool PMacForkImp::GetFinderInfo(const std::string& path, uint8_t info[32]) {
    try {
        PMacFS::ReadFinderInfo(path, info, true);
    } catch (...) {
        std::memset(info, 0, 32);
        return false;
    }
    SwapFinderInfo(info, 32);
    return true;
}

bool PMacForkImp::SetFinderInfo(const std::string& path, const uint8_t info[32]) {
    uint8_t disk[32];
    std::memcpy(disk, info, 32);
    SwapFinderInfo(disk, 32);
    try {
        PMacFS::WriteFinderInfo(path, disk, true);
    } catch (...) {
        return false;
    }
    return true;
}

int64_t PMacForkImp::AttributeSize(const std::string& path, const char* name) {
    ssize_t n = ::getxattr(path.c_str(), name, nullptr, 0);
    return n < 0 ? -1 : static_cast<int64_t>(n);
}

bool PMacResourceFork::Open(const std::string& file, bool forWriting) {
    Close();
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return false;
    if (forWriting && !S_ISREG(st.st_mode)) return false;
    data.clear();
    ssize_t size = ::getxattr(file.c_str(), PMacFS::kResourceForkName, nullptr, 0);
    if (size > 0) {
        data.resize(static_cast<size_t>(size));
        ssize_t got = ::getxattr(file.c_str(), PMacFS::kResourceForkName, data.data(), data.size());
        data.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    path = file;
    open = true;
    writing = forWriting;
    changed = false;
    return true;
}

void PMacResourceFork::OpenDetached() {
    Close();
    path.clear();
    data.clear();
    open = true;
    writing = true;
    changed = false;
}

int64_t PMacResourceFork::Read(int64_t offset, void* buffer, int64_t count) const {
    if (!open || offset < 0 || count <= 0 || offset >= Size()) return 0;
    int64_t n = std::min(count, Size() - offset);
    std::memcpy(buffer, data.data() + offset, static_cast<size_t>(n));
    return n;
}

bool PMacResourceFork::Write(int64_t offset, const void* bytes, int64_t count) {
    if (!open || !writing || offset < 0 || count < 0) return false;
    size_t end = static_cast<size_t>(offset + count);
    if (end > data.size()) data.resize(end);
    std::memcpy(data.data() + offset, bytes, static_cast<size_t>(count));
    changed = true;
    return true;
}

bool PMacResourceFork::Close() {
    if (!open) return true;
    open = false;
    if (!writing || !changed || path.empty()) return true;
    if (data.empty()) {
        return ::removexattr(path.c_str(), PMacFS::kResourceForkName) == 0 || errno == ENODATA;
    }
    return ::setxattr(path.c_str(), PMacFS::kResourceForkName, data.data(), data.size(), 0) == 0;
}
