#pragma once

#include <exempi/xmp.h>

#include <cstdint>
#include <ctime>

// The times of the version-2 data: broken-down UTC times, the all-zero value
// meaning no time. Every conversion is calendar arithmetic in UTC (timegm,
// gmtime_r), so no result moves with the local zone.
namespace KP2 {

std::tm ZeroTime();
// The nine integer fields all 0.
bool IsZeroTime(const std::tm& time);
// Now, broken down as UTC.
std::tm CurrentTime();
// The nine integer fields equal.
bool EqualTimes(const std::tm& a, const std::tm& b);
// Seconds since 1970 of the fields taken as UTC.
int64_t TimeToSeconds(const std::tm& time);

// A toolkit date moved to UTC, with its weekday and day of the year; a date
// without zone is taken as UTC.
std::tm DateFromXMP(const XmpDateTime& date);
// The time as a UTC toolkit date.
XmpDateTime DateToXMP(const std::tm& time);

}  // namespace KP2
