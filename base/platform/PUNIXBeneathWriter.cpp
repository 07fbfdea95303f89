#include "base/platform/PUNIXBeneathWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/platform/PMacFileSystemPrivate.h"

namespace {

bool UsableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool IsLinkIn(int folder, const std::string& name) {
    struct stat st;
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

PUNIXBeneathWriter::~PUNIXBeneathWriter() {
    RemoveFile();
    CloseFolder();
    if (root >= 0) ::close(root);
}

bool PUNIXBeneathWriter::Open(const std::string& path) {
    RemoveFile();
    CloseFolder();
    if (root >= 0) ::close(std::exchange(root, -1));
    root = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return root >= 0;
}

void PUNIXBeneathWriter::CloseFolder() {
    if (folder >= 0 && folder != root) ::close(folder);
    folder = -1;
}

PUNIXBeneathWriter::Outcome PUNIXBeneathWriter::Walk(const std::vector<std::string>& steps, size_t count) {
    RemoveFile();
    CloseFolder();
    if (root < 0 || count > steps.size()) return Outcome::kFailed;
    folder = root;
    for (size_t i = 0; i < count; ++i) {
        const std::string& step = steps[i];
        if (!UsableName(step)) return Outcome::kFailed;
        if (::mkdirat(folder, step.c_str(), 0777) != 0 && errno != EEXIST) return Outcome::kFailed;
        const int next = ::openat(folder, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return IsLinkIn(folder, step) ? Outcome::kLink : Outcome::kFailed;
        CloseFolder();
        folder = next;
    }
    return Outcome::kDone;
}

PUNIXBeneathWriter::Outcome PUNIXBeneathWriter::MakeFolders(const std::vector<std::string>& steps) {
    const Outcome walked = Walk(steps, steps.size());
    if (walked == Outcome::kDone && added && !steps.empty()) {
        struct stat st;
        if (::fstat(folder, &st) == 0) ::fchmod(folder, (st.st_mode & 07777) | added);
    }
    CloseFolder();
    return walked;
}

PUNIXBeneathWriter::Outcome PUNIXBeneathWriter::OpenFile(const std::vector<std::string>& steps) {
    if (steps.empty() || !UsableName(steps.back())) return Outcome::kFailed;
    const Outcome walked = Walk(steps, steps.size() - 1);
    if (walked != Outcome::kDone) {
        CloseFolder();
        return walked;
    }
    const std::string& last = steps.back();
    struct stat st;
    if (::fstatat(folder, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return Outcome::kLink;
        if (!S_ISREG(st.st_mode)) return Outcome::kFailed;
        if (!(st.st_mode & S_IWUSR)) ::fchmodat(folder, last.c_str(), (st.st_mode & 07777) | S_IWUSR, 0);
    }
    file = ::openat(folder, last.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) return errno == ELOOP ? Outcome::kLink : Outcome::kFailed;
    name = last;
    return Outcome::kDone;
}

bool PUNIXBeneathWriter::Write(const char* bytes, size_t length) {
    return file >= 0 && PMacFS::WriteAll(file, bytes, length) == 0;
}

bool PUNIXBeneathWriter::CloseFile(std::optional<int64_t> modified, std::optional<uint32_t> mode) {
    if (file < 0) return false;
    if (modified) {
        const struct timespec times[2] = {{static_cast<time_t>(*modified), 0},
                                          {static_cast<time_t>(*modified), 0}};
        ::futimens(file, times);
    }
    if (mode || added) {
        struct stat st;
        const uint32_t bits = mode ? *mode : ::fstat(file, &st) == 0 ? uint32_t(st.st_mode & 07777) : 0;
        if (mode || bits) ::fchmod(file, mode_t((bits & 07777) | added));
    }
    if (::close(std::exchange(file, -1)) != 0 && errno != EINTR) {
        ::unlinkat(folder, name.c_str(), 0);
        CloseFolder();
        return false;
    }
    CloseFolder();
    return true;
}

void PUNIXBeneathWriter::RemoveFile() {
    if (file < 0) return;
    ::close(std::exchange(file, -1));
    ::unlinkat(folder, name.c_str(), 0);
    CloseFolder();
}
