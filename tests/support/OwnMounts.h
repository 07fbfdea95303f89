#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include "support/ToolTestSupport.h"

namespace filetest {

// What a body run with mounts of its own gave back.
struct OwnMountsReport {
    enum State {
        kRan,      // text is the body's answer
        kRefused,  // the system refused the namespaces; text says why
        kBroken,   // the child died or the body threw; text says how
    };
    State state = kBroken;
    std::string text;
};

namespace ownmounts {

inline void WriteAllTo(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += size_t(wrote);
    }
}

inline bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && ok;
}

}  // namespace ownmounts

// Runs body in a new child process that has a user and a mount namespace of
// its own, in which it is root (mapped to this process's user), so that it
// may mount a small tmpfs or remount one read-only (SmallVolume) without any
// privilege; its mounts end with it. A fresh child, because unshare needs a
// single thread and a test process has several. The body's answer comes
// back through a pipe; the child ends with _exit, so nothing of the test
// program's own clean-up runs twice. Inside, permission bits do not stop the
// body: it is root over its own files. A refusal ends the test as a missing
// tool does (TOOLTEST_ORACLE_UNAVAILABLE): skipped, failed under CI.
inline OwnMountsReport RunWithOwnMounts(const std::function<std::string()>& body) {
    OwnMountsReport report;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        report.text = std::string("pipe: ") + std::strerror(errno);
        return report;
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t child = ::fork();
    if (child < 0) {
        report.text = std::string("fork: ") + std::strerror(errno);
        ::close(channel[0]);
        ::close(channel[1]);
        return report;
    }
    if (child == 0) {
        ::close(channel[0]);
        // The first byte: R refused, B broken, K ran; then the text.
        std::string answer;
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            answer = std::string("Runshare(CLONE_NEWUSER | CLONE_NEWNS): ") + std::strerror(errno);
        } else if (!ownmounts::WriteProcFile("/proc/self/setgroups", "deny") ||
                   !ownmounts::WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                   !ownmounts::WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            answer = std::string("Rthe user namespace's maps: ") + std::strerror(errno);
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            answer = std::string("Rmaking the mounts private: ") + std::strerror(errno);
        } else {
            try {
                answer = "K" + body();
            } catch (const std::exception& e) {
                answer = std::string("Bthe body threw: ") + e.what();
            } catch (...) {
                answer = "Bthe body threw";
            }
        }
        ownmounts::WriteAllTo(channel[1], answer);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(channel[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.append(chunk, size_t(got));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (answer.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report.text = "the child ended without an answer (status " + std::to_string(status) + ")";
        return report;
    }
    report.state = answer[0] == 'K'   ? OwnMountsReport::kRan
                   : answer[0] == 'R' ? OwnMountsReport::kRefused
                                      : OwnMountsReport::kBroken;
    report.text = answer.substr(1);
    return report;
}

}  // namespace filetest
