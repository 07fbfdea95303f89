#include "certification/kp2/KP2Time.h"

#include "base/core/GXmpToolkit.h"

namespace KP2 {

std::tm ZeroTime() {
    std::tm zero{};
    return zero;
}

bool IsZeroTime(const std::tm& time) { return EqualTimes(time, ZeroTime()); }

std::tm CurrentTime() {
    const time_t now = std::time(nullptr);
    std::tm out{};
    gmtime_r(&now, &out);
    out.tm_isdst = 0;
    return out;
}

bool EqualTimes(const std::tm& a, const std::tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
           a.tm_mon == b.tm_mon && a.tm_year == b.tm_year && a.tm_wday == b.tm_wday &&
           a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst;
}

int64_t TimeToSeconds(const std::tm& time) {
    std::tm copy = time;
    return static_cast<int64_t>(timegm(&copy));
}

std::tm DateFromXMP(const XmpDateTime& date) {
    XmpDateTime utc = date;
    GXmpConvertToUTCTime(utc);
    std::tm out{};
    out.tm_sec = utc.second;
    out.tm_min = utc.minute;
    out.tm_hour = utc.hour;
    out.tm_mday = utc.day;
    out.tm_mon = utc.month - 1;
    out.tm_year = utc.year - 1900;
    // Only the weekday and the day of the year are taken from the library.
    std::tm copy = out;
    const time_t seconds = timegm(&copy);
    std::tm broken{};
    if (gmtime_r(&seconds, &broken) != nullptr) {
        out.tm_wday = broken.tm_wday;
        out.tm_yday = broken.tm_yday;
    }
    return out;
}

XmpDateTime DateToXMP(const std::tm& time) {
    XmpDateTime out{};
    out.year = time.tm_year + 1900;
    out.month = time.tm_mon + 1;
    out.day = time.tm_mday;
    out.hour = time.tm_hour;
    out.minute = time.tm_min;
    out.second = time.tm_sec;
    return out;
}

}  // namespace KP2
