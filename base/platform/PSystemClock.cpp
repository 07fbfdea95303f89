#include "base/platform/PSystemClock.h"

#include <sys/time.h>
#include <time.h>

bool PSystemClock::GetTimeOfDay(int64_t& seconds, int32_t& microseconds) {
    timeval now;
    if (gettimeofday(&now, nullptr) != 0) return false;
    seconds = now.tv_sec;
    microseconds = static_cast<int32_t>(now.tv_usec);
    return true;
}

// Linux keeps no boot timestamp to read; it is the wall clock minus the time
// the machine has been up (suspended time included, as a boot time implies).
bool PSystemClock::GetBootTime(int64_t& seconds, int32_t& microseconds) {
    timespec up;
    timespec wall;
    if (clock_gettime(CLOCK_BOOTTIME, &up) != 0 || clock_gettime(CLOCK_REALTIME, &wall) != 0) return false;
    int64_t ns = (int64_t(wall.tv_sec) - up.tv_sec) * 1000000000 + (int64_t(wall.tv_nsec) - up.tv_nsec);
    int64_t us = ns / 1000;
    seconds = us / 1000000;
    microseconds = static_cast<int32_t>(us % 1000000);
    if (microseconds < 0) {
        microseconds += 1000000;
        seconds -= 1;
    }
    return true;
}
