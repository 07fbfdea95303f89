#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform/PStagedFiles.h"
#include "support/FileTestSupport.h"

namespace {

using filetest::Names;
using filetest::TempFolder;

// The id of a process that has ended.
std::string GoneProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::to_string(child);
}

// This process's tag ("<pid>-<start>-<host>") and its parts apart.
struct OwnTag {
    std::string text;
    std::string id;
    unsigned long long start = 0;
    std::string host;
    OwnTag() {
        const std::string start = PStagedFiles::NameStart(PStagedFiles::kSaveCopy);
        text = start.substr(3, start.size() - 4);
        id = text.substr(0, text.find('-'));
        this->start = std::stoull(text.substr(text.find('-') + 1));
        host = text.substr(text.rfind('-') + 1);
    }
    // The tag of a process of the id that started at start on this machine.
    std::string Of(const std::string& process, unsigned long long at) const {
        return process + "-" + std::to_string(at) + "-" + host;
    }
};

// Another machine's host digits.
std::string OtherHost(const std::string& host) {
    std::string other = host;
    other[0] = other[0] == '0' ? '1' : '0';
    return other;
}

// Writes text to the file at path, which must exist; false when it cannot.
bool WriteTo(const char* path, const std::string& text) {
    const int file = ::open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    const bool written = ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(file);
    return written;
}

// A process of this machine in a pid namespace of its own, with a /proc of
// its own, as in a container that shares the host's name: it is process 1
// there, and tells the start of its staged names, then waits until it is
// released. Its start is empty when the system lets no such namespace be
// made.
class NamespacedProcess {
public:
    NamespacedProcess() {
        int told[2];
        if (::pipe2(told, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0) return;
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        child_ = ::fork();
        if (child_ == 0) {
            ::close(told[0]);
            ::close(release_[1]);
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWPID) != 0 ||
                !WriteTo("/proc/self/setgroups", "deny") ||
                !WriteTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !WriteTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(1);
            const pid_t first = ::fork();
            if (first == 0) {
                if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                    ::_exit(1);
                const std::string start = PStagedFiles::NameStart(PStagedFiles::kNewDocument);
                if (::write(told[1], start.data(), start.size()) != static_cast<ssize_t>(start.size()))
                    ::_exit(1);
                ::close(told[1]);
                char byte = 0;
                ::_exit(::read(release_[0], &byte, 1) == 0 ? 0 : 1);
            }
            ::close(told[1]);
            int status = 0;
            ::_exit(first > 0 && ::waitpid(first, &status, 0) == first && WIFEXITED(status)
                        ? WEXITSTATUS(status)
                        : 1);
        }
        ::close(told[1]);
        ::close(release_[0]);
        release_[0] = -1;
        char buffer[256];
        for (ssize_t got; (got = ::read(told[0], buffer, sizeof buffer)) > 0;)
            start.append(buffer, static_cast<size_t>(got));
        ::close(told[0]);
    }
    ~NamespacedProcess() {
        if (release_[1] >= 0) ::close(release_[1]);
        int status = 0;
        if (child_ > 0) ::waitpid(child_, &status, 0);
    }
    NamespacedProcess(const NamespacedProcess&) = delete;
    NamespacedProcess& operator=(const NamespacedProcess&) = delete;

    std::string start;

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
};

}  // namespace

// Only a name of the library's pattern whose process is gone (no process of
// its id, or one that started at another time, on this machine) is a
// leftover.
TEST(PStagedFiles, OnlyTheNamesOfGoneProcessesAreLeftovers) {
    const OwnTag own;
    ASSERT_GT(own.start, 0u);
    ASSERT_EQ(own.host.size(), 8u);
    const std::string goneId = GoneProcess();
    const std::string gone = own.Of(goneId, own.start);
    const std::string reused = own.Of(own.id, own.start + 1);
    const std::string elsewhere = goneId + "-" + std::to_string(own.start) + "-" + OtherHost(own.host);
    const std::string upper = goneId + "-" + std::to_string(own.start) + "-ABCDEF12";
    const std::string untagged = goneId + "-" + std::to_string(own.start);
    struct Case {
        std::string name;
        bool leftover;
    };
    const Case cases[] = {
        {PStagedFiles::NameStart(PStagedFiles::kSaveCopy) + "aB3xY9", false},
        {PStagedFiles::NameStart(PStagedFiles::kNewDocument) + "00042", false},
        {".gs" + gone + "_aB3xY9", true},
        {".gs" + reused + "_aB3xY9", true},
        {".Orv_Update_" + gone + "_123456", true},
        {"Orv_Update_" + gone + "_123456", true},
        {"Orv_xRefUpdate_" + gone + "_123456", true},
        {"Orv_NewDoc_" + gone + "_123456", true},
        {"Orv_SavingLinearized_" + gone + "_123456", true},
        {".gsaB3xY9", false},
        {"Orv_NewDoc_12345", false},
        {"Orv_NewDoc_" + gone + "_12.pdf", false},
        {"Orv_NewDoc_" + gone + "_", false},
        {"Orv_NewDoc_" + GoneProcess() + "_123", false},
        {"Orv_NewDoc_" + gone, false},
        {"Orv_Other_" + gone + "_123", false},
        {"xOrv_NewDoc_" + gone + "_123", false},
        {"orv_newdoc_" + gone + "_123", false},
        {"Orv_NewDoc_" + own.Of("0", 1) + "_123", false},
        {"Orv_NewDoc_" + own.Of("99999999999999999999999", 1) + "_123", false},
        // The largest start there is, and one past it.
        {"Orv_NewDoc_" + goneId + "-18446744073709551615-" + own.host + "_123", true},
        {"Orv_NewDoc_" + goneId + "-18446744073709551616-" + own.host + "_123", false},
        {".gs" + elsewhere + "_aB3xY9", false},
        {".gs" + upper + "_aB3xY9", false},
        {".gs" + untagged + "_aB3xY9", false},
        {".gs" + gone.substr(0, gone.size() - 1) + "_aB3xY9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PStagedFiles::IsLeftover(c.name), c.leftover) << c.name;
}

// A sweep removes the regular files of gone processes and nothing else: not
// a live process's, not a folder, link or other item under such a name, not
// what the link leads to, not names that only look alike, not another
// machine's files.
TEST(PStagedFiles, ASweepRemovesOnlyTheFilesOfGoneProcesses) {
    TempFolder folder;
    TempFolder outside;
    ASSERT_TRUE(folder.IsValid() && outside.IsValid());
    const OwnTag own;
    const std::string gone = own.Of(GoneProcess(), own.start);
    for (const char* prefix : {".gs", ".Orv_Update_", "Orv_Update_", "Orv_xRefUpdate_", "Orv_NewDoc_"})
        filetest::WriteFile(folder.Native(std::string(prefix) + gone + "_000001"), "dead");
    const std::vector<std::string> kept = {
        PStagedFiles::NameStart(PStagedFiles::kUpdate) + "000002",
        ".gsaB3xY9",
        "Orv_NewDoc_" + gone + "_1.pdf",
        "Orv_NewDoc_" + gone + "_folder",
        "Orv_NewDoc_" + gone + "_link",
        "Orv_NewDoc_" + gone + "_pipe",
        "doc.pdf",
    };
    for (size_t i = 0; i < 3; ++i) filetest::WriteFile(folder.Native(kept[i]), kept[i]);
    filetest::MakeFolder(folder.Native(kept[3]));
    filetest::WriteFile(outside.Native("target"), "outside");
    ASSERT_EQ(::symlink(outside.Native("target").c_str(), folder.Native(kept[4]).c_str()), 0);
    ASSERT_EQ(::mkfifo(folder.Native(kept[5]).c_str(), 0600), 0);
    filetest::WriteFile(folder.Native(kept[6]), kept[6]);
    const std::string elsewhere = gone.substr(0, gone.rfind('-') + 1) + OtherHost(own.host);
    const std::string otherMachine = ".Orv_Update_" + elsewhere + "_000003";
    filetest::WriteFile(folder.Native(otherMachine), "elsewhere");
    PStagedFiles::Sweep(folder.Native());
    std::vector<std::string> expected = kept;
    expected.push_back(otherMachine);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder.Native()), expected);
    for (size_t i : {0u, 1u, 2u, 6u}) EXPECT_EQ(filetest::ReadFile(folder.Native(kept[i])), kept[i]);
    EXPECT_EQ(filetest::ReadFile(folder.Native(otherMachine)), "elsewhere");
    EXPECT_EQ(filetest::ReadFile(outside.Native("target")), "outside");
}

// A live process of this machine in another pid namespace cannot be seen in
// this one's /proc, and its id here is another process's: its staged files
// in a shared folder carry a host part of their own, so a sweep here keeps
// them while it removes a gone process's.
TEST(PStagedFiles, ASweepKeepsTheFilesOfAProcessInAnotherPidNamespace) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const OwnTag own;
    const NamespacedProcess other;
    if (other.start.empty()) GTEST_SKIP() << "no pid namespace can be made here";
    ASSERT_EQ(other.start.rfind("Orv_NewDoc_1-", 0), 0u) << other.start;
    EXPECT_NE(other.start.substr(other.start.size() - 9, 8), own.host) << other.start;
    const std::string live = other.start + "000001";
    const std::string gone = "Orv_NewDoc_" + own.Of(GoneProcess(), own.start) + "_000002";
    filetest::WriteFile(folder.Native(live), "live");
    filetest::WriteFile(folder.Native(gone), "gone");
    EXPECT_FALSE(PStagedFiles::IsLeftover(live));
    PStagedFiles::Sweep(folder.Native());
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{live});
}
