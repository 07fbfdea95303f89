#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "base/io/GLockFile.h"
#include "base/io/GPathName.h"

namespace locktest {

inline int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Another process that tries a lock file once and reports 'L' (held) or 'N'.
// Then 'u' unlocks it and reports the moment it did (steady clock, the same
// for every process of the machine), and 'x' ends the process without
// unlocking.
class OtherProcess {
public:
    OtherProcess(const GPathName& path, int32_t mode) {
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
        pid = ::fork();
        if (pid == 0) Run(path, mode);
        ::close(toChild[0]);
        ::close(fromChild[1]);
    }
    ~OtherProcess() {
        if (pid > 0) {
            Tell('x');
            Wait();
        }
        ::close(toChild[1]);
        ::close(fromChild[0]);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // 'L' or 'N' from the attempt; 0 when the process is gone.
    char Answer() {
        char c = 0;
        return ::read(fromChild[0], &c, 1) == 1 ? c : 0;
    }
    // Unlocks; the moment of the unlock.
    int64_t Release() {
        Tell('u');
        int64_t when = 0;
        if (::read(fromChild[0], &when, sizeof when) != sizeof when) return 0;
        return when;
    }
    // Ends without unlocking; true when the process is gone.
    bool Kill() {
        Tell('x');
        return Wait();
    }

private:
    void Tell(char c) { (void)!::write(toChild[1], &c, 1); }
    bool Wait() {
        int status = 0;
        bool gone = ::waitpid(pid, &status, 0) == pid;
        pid = -1;
        return gone;
    }
    [[noreturn]] void Run(const GPathName& path, int32_t mode) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        char answer = 'N';
        GLockFile* lock = nullptr;
        try {
            lock = new GLockFile(path, mode, false);
            answer = lock->IsLocked() ? 'L' : 'N';
        } catch (...) {
        }
        (void)!::write(fromChild[1], &answer, 1);
        char c;
        while (::read(toChild[0], &c, 1) == 1) {
            if (c == 'u' && lock) {
                lock->Unlock();
                int64_t when = NowNanoseconds();
                (void)!::write(fromChild[1], &when, sizeof when);
            } else if (c == 'x') {
                break;
            }
        }
        ::_exit(0);
    }

    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    pid_t pid = -1;
};

}  // namespace locktest
