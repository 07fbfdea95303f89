#pragma once

#include <cstdint>

// The system clocks as the date code needs them: the wall clock in
// microseconds and the moment the machine was started.
class PSystemClock {
public:
    // Seconds and microseconds since 1970 (UTC); false when the clock
    // cannot be read.
    static bool GetTimeOfDay(int64_t& seconds, int32_t& microseconds);
    // The wall-clock time at which the machine was started; false when it
    // cannot be read.
    static bool GetBootTime(int64_t& seconds, int32_t& microseconds);
};
