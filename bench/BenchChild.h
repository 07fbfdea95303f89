#pragma once

// Children that a benchmark times: a body run in a forked child, or a tool,
// and what the child used.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace benchchild {

// What a child used: its peak resident size in KiB (-1 when it failed) and
// its processor time (user and system) in milliseconds.
struct Usage {
    long peakKb = -1;
    double cpuMs = 0;
    // The user-mode part of cpuMs.
    double userMs = 0;
};

// Runs body in a child and answers what it used; a failed child (also by an
// exception) has no peak. The child leaves through _exit: no destructor of
// this process runs there.
template <class Body>
Usage RunChild(Body body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            ok = false;
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    Usage used;
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return used;
    }
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    used.peakKb = usage.ru_maxrss;
    used.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    used.userMs = ms(usage.ru_utime);
    return used;
}

// Runs a tool (looked up on PATH) with its output discarded, in folder when
// one is given.
inline Usage RunTool(const std::vector<std::string>& args, const std::string& folder = std::string()) {
    return RunChild([&] {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) return false;
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        ::execvp(argv[0], argv.data());
        return false;
    });
}

}  // namespace benchchild
