#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "support/ExceptionTestSupport.h"

namespace filetest {

inline GPathName P(const std::string& native) { return GPathName(native.c_str()); }

// A fresh folder made with mkdtemp, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& base = "/tmp", const char* prefix = "facade") {
        std::string pattern = base + "/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data())) folder = pattern;
    }
    ~TempFolder() {
        if (folder.empty()) return;
        std::error_code ignored;
        // Links are removed, never followed.
        std::filesystem::remove_all(folder, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool IsValid() const { return !folder.empty(); }
    const std::string& Native() const { return folder; }
    std::string Native(const std::string& relative) const { return folder + "/" + relative; }
    GPathName Path() const { return P(folder); }
    GPathName Path(const std::string& relative) const { return P(Native(relative)); }

private:
    std::string folder;
};

// Every name in the folder, hidden ones included, sorted.
inline std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

inline void WriteFile(const std::string& path, const std::string& content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!content.empty()) {
        ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), f), content.size());
    }
    std::fclose(f);
}

inline std::string ReadFile(const std::string& path) {
    std::string all;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, n);
    std::fclose(f);
    return all;
}

inline void MakeFolder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

inline void MakeLink(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// Without following a final link.
inline bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

inline mode_t ModeOf(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

inline mode_t CurrentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

using testsupport::CodeOf;

inline std::string NativeOf(const GPathName& path) {
    GBuffer bytes = path.GetNativeBytes();
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// The descriptors this process has open.
inline std::set<int> OpenDescriptors() {
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        open.insert(std::stoi(entry.path().filename().string()));
    return open;
}

// What the descriptors opened since before name (their /proc links) that a
// child would keep past its exec; opened counts the new descriptors.
inline std::vector<std::string> InheritedSince(const std::set<int>& before, int& opened) {
    std::vector<std::string> inherited;
    opened = 0;
    for (int descriptor : OpenDescriptors()) {
        if (before.count(descriptor)) continue;
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags == -1) continue;  // the listing's own, closed again
        ++opened;
        std::error_code ignored;
        if (!(flags & FD_CLOEXEC))
            inherited.push_back(
                std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), ignored)
                    .string());
    }
    return inherited;
}

}  // namespace filetest
