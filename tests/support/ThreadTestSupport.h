#pragma once

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

// Orders the threads of a test by what the kernel has seen them do, never by
// how long a sleep lasted. The kernel counts each time a thread goes to sleep
// (a pause, a wait on a condition or on a lock another thread holds): a
// thread that has slept since a count was taken has reached its next wait.
namespace threadtest {

// The bound on every wait for another thread: half an hour, which no load
// stretches a wait to, so that only a hung thread breaks it (scripts/test.sh
// gives a test program 45 minutes).
constexpr std::chrono::seconds kHangGuard{1800};

// The kernel's id of the calling thread.
inline pid_t ThisThread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// How many times a thread of this process has gone to sleep; -1 once it has
// ended.
inline long SleepsOf(pid_t thread) {
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "voluntary_ctxt_switches:") {
            long sleeps = -1;
            status >> sleeps;
            return sleeps;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return -1;
}

// Polls until done() holds; false once the guard has passed.
template <class Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds guard = kHangGuard) {
    const auto end = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A thread and how often it had slept, taken on that thread.
struct Mark {
    pid_t thread = 0;
    long sleeps = 0;

    // The same count as SleepsOf, by a call that cannot sleep itself.
    static Mark Here() {
        struct rusage usage {};
        ::getrusage(RUSAGE_THREAD, &usage);
        return {ThisThread(), usage.ru_nvcsw};
    }
    // The sleeps of the thread since the mark; -1 once it has ended.
    long SleepsSince() const {
        const long now = SleepsOf(thread);
        return now < 0 ? -1 : now - sleeps;
    }
};

// Waits until the marked thread has gone to sleep more than `more` times
// since the mark (once: it has reached its first wait after the mark). False
// when it ended first or the guard passed.
inline bool WaitUntilAsleep(const Mark& mark, long more = 0) {
    bool ended = false;
    const bool asleep = WaitFor([&] {
        const long since = mark.SleepsSince();
        ended = since < 0;
        return ended || since > more;
    });
    return asleep && !ended;
}

}  // namespace threadtest
