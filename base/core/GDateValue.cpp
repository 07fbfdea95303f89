#include "base/core/GDateValue.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GStringFileManager.h"
#include "base/platform/PSystemClock.h"

namespace {

// Field order of the internal arrays: day, month, year, hour, minute, second.
enum { kDay, kMonth, kYear, kHour, kMinute, kSecond };

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = FloorDiv(y, 400);
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

// The six fields as seconds since 1970 in UTC; fields out of range count on
// into the next unit (day 32, month 13, minute -5).
//
// Stored fields are UTC, so this is done here rather than with mktime, which
// reads them as the machine's local time: in a zone with daylight saving
// that moves a time in the hour skipped in spring and makes days across a
// change 23 or 25 hours long.
int64_t ToSeconds(const int64_t f[6]) {
    int64_t months = f[kYear] * 12 + (f[kMonth] - 1);
    int64_t y = FloorDiv(months, 12);
    int64_t m = months - y * 12 + 1;
    int64_t days = DaysFromCivil(y, m, 1) + (f[kDay] - 1);
    return days * 86400 + f[kHour] * 3600 + f[kMinute] * 60 + f[kSecond];
}

// False, with out unchanged, when the year does not fit.
bool FromSeconds(int64_t t, int32_t out[6]) {
    int64_t days = FloorDiv(t, 86400);
    int64_t rest = t - days * 86400;
    int64_t y, m, d;
    CivilFromDays(days, y, m, d);
    if (y > INT32_MAX || y < INT32_MIN) return false;
    out[kDay] = int32_t(d);
    out[kMonth] = int32_t(m);
    out[kYear] = int32_t(y);
    out[kHour] = int32_t(rest / 3600);
    out[kMinute] = int32_t(rest / 60 % 60);
    out[kSecond] = int32_t(rest % 60);
    return true;
}

int64_t ZoneSeconds(int sign, int hours, int minutes) {
    return (sign < 0 ? -1 : 1) * (int64_t(hours) * 3600 + int64_t(minutes) * 60);
}

GString Text(int32_t id, const GString& language) {
    if (language.IsEmpty()) return GStringFileManager::GetString(id);
    GString out;
    if (!GStringFileManager::FindString(language, id, out))
        GStringFileManager::FindString(GString("enUS"), id, out);
    return out;
}

GString TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u", unsigned(value));
    return GString(text);
}

// Reads an unsigned decimal of at most width digits after blanks, as
// "%<width>u" reads text that holds no sign; false when there is no digit.
bool ReadField(const char* text, int length, int& pos, int width, int& value) {
    while (pos < length && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
    int n = 0;
    int v = 0;
    while (n < width && pos + n < length && text[pos + n] >= '0' && text[pos + n] <= '9') {
        v = v * 10 + (text[pos + n] - '0');
        ++n;
    }
    if (n == 0) return false;
    pos += n;
    value = v;
    return true;
}

const GStringFileManager::StringRow kEnglishTexts[] = {
    {2401, "January"},  {2402, "February"}, {2403, "March"},     {2404, "April"},     {2405, "May"},
    {2406, "June"},     {2407, "July"},     {2408, "August"},    {2409, "September"}, {2410, "October"},
    {2411, "November"}, {2412, "December"}, {2413, "%2 %1, %3"}, {2414, "%3:%2:%1"},
};

}  // namespace

// Construction and setting.

GDateValue::GDateValue(bool now) {
    SetDefault();
    if (!now) return;
    std::time_t t = std::time(nullptr);
    std::tm utc;
    if (t == std::time_t(-1) || !gmtime_r(&t, &utc)) return;
    SetFields(utc);
    GetMachineZone(zoneSign, zoneHours, zoneMinutes);
}

GDateValue::GDateValue(const tm& time, bool isUTC) {
    SetDefault();
    Set(time.tm_mday, time.tm_mon + 1, time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec, isUTC);
}

GDateValue::GDateValue(int d, int mo, int y, int h, int mi, int s, int sign, int zh, int zm) {
    SetDefault();
    int64_t f[6] = {d, mo, y, h, mi, s};
    int32_t out[6];
    if (FromSeconds(ToSeconds(f) - ZoneSeconds(sign, zh, zm), out)) SetFields(out);
    zoneSign = sign;
    zoneHours = zh;
    zoneMinutes = zm;
}

void GDateValue::SetFields(const int32_t fields[6]) {
    day = fields[kDay];
    month = fields[kMonth];
    year = fields[kYear];
    hour = fields[kHour];
    minute = fields[kMinute];
    second = fields[kSecond];
}

void GDateValue::SetFields(const tm& utc) {
    day = utc.tm_mday;
    month = utc.tm_mon + 1;
    year = utc.tm_year + 1900;
    hour = utc.tm_hour;
    minute = utc.tm_min;
    second = utc.tm_sec;
}

void GDateValue::SetDefault() {
    day = 1;
    month = 1;
    year = 1980;
    hour = 0;
    minute = 0;
    second = 0;
    zoneSign = 1;
    zoneHours = 0;
    zoneMinutes = 0;
}

void GDateValue::Set(int d, int mo, int y, int h, int mi, int s, bool isUTC) {
    day = d;
    month = mo;
    year = y;
    hour = h;
    minute = mi;
    second = s;
    if (!isUTC) {
        std::tm local{};
        ToTm(local);
        std::time_t t = std::mktime(&local);
        std::tm utc;
        if (t != std::time_t(-1) && gmtime_r(&t, &utc)) SetFields(utc);
    }
    Normalize();
    GetMachineZone(zoneSign, zoneHours, zoneMinutes);
}

void GDateValue::SetDate(int d, int mo, int y, bool isUTC) { Set(d, mo, y, 12, 0, 0, isUTC); }

void GDateValue::SetDatePart(int d, int mo, int y, bool isUTC) {
    if (isUTC) {
        day = d;
        month = mo;
        year = y;
        Normalize();
        return;
    }
    int shown[6];
    ShownInZone(shown);
    GDateValue combined(d, mo, y, shown[kHour], shown[kMinute], shown[kSecond], zoneSign, zoneHours,
                        zoneMinutes);
    *this = combined;
}

void GDateValue::SetTimePart(int h, int mi, int s, bool isUTC) {
    if (isUTC) {
        hour = h;
        minute = mi;
        second = s;
        Normalize();
        return;
    }
    int shown[6];
    ShownInZone(shown);
    GDateValue combined(shown[kDay], shown[kMonth], shown[kYear], h, mi, s, zoneSign, zoneHours, zoneMinutes);
    *this = combined;
}

void GDateValue::ToTm(tm& time) const {
    time.tm_sec = second;
    time.tm_min = minute;
    time.tm_hour = hour;
    time.tm_mday = day;
    time.tm_mon = month - 1;
    time.tm_year = year - 1900;
    time.tm_isdst = -1;
}

void GDateValue::ShiftToZone(int& d, int& mo, int& y, int& h, int& mi, int& s, int sign, int zh, int zm) {
    int64_t f[6] = {d, mo, y, h, mi, s};
    int32_t out[6];
    if (!FromSeconds(ToSeconds(f) + ZoneSeconds(sign, zh, zm), out)) return;
    d = out[kDay];
    mo = out[kMonth];
    y = out[kYear];
    h = out[kHour];
    mi = out[kMinute];
    s = out[kSecond];
}

void GDateValue::ShownInZone(int fields[6]) const {
    fields[kDay] = day;
    fields[kMonth] = month;
    fields[kYear] = year;
    fields[kHour] = hour;
    fields[kMinute] = minute;
    fields[kSecond] = second;
    ShiftToZone(fields[kDay], fields[kMonth], fields[kYear], fields[kHour], fields[kMinute], fields[kSecond],
                zoneSign, zoneHours, zoneMinutes);
}

void GDateValue::GetMachineZone(int& sign, int& hours, int& minutes) {
    sign = 1;
    hours = 0;
    minutes = 0;
    // The offset the C library itself reports for now. Working it out from
    // mktime of the two breakdowns and a daylight-saving hour goes wrong in
    // zones whose saving is not one hour ahead (Lord Howe's half hour,
    // Dublin's winter time, which the zone data keeps as negative saving).
    std::time_t now = std::time(nullptr);
    std::tm local;
    if (now == std::time_t(-1) || !localtime_r(&now, &local)) return;
    long offset = local.tm_gmtoff;
    sign = offset < 0 ? -1 : 1;
    long magnitude = offset < 0 ? -offset : offset;
    hours = int(magnitude / 3600);
    minutes = int(magnitude % 3600 / 60);
}

// Comparison and arithmetic.

int GDateValue::Compare(const GDateValue& other) const {
    const int32_t a[6] = {year, month, day, hour, minute, second};
    const int32_t b[6] = {other.year, other.month, other.day, other.hour, other.minute, other.second};
    for (int i = 0; i < 6; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

bool GDateValue::operator==(const GDateValue& other) const { return Compare(other) == 0; }

double GDateValue::SecondsSince(const GDateValue& other) const {
    const int64_t a[6] = {day, month, year, hour, minute, second};
    const int64_t b[6] = {other.day, other.month, other.year, other.hour, other.minute, other.second};
    return double(ToSeconds(a) - ToSeconds(b));
}

int GDateValue::DaysSince(const GDateValue& other) const {
    double days = std::trunc(SecondsSince(other) / 86400.0);
    if (days > INT32_MAX) return INT32_MAX;
    if (days < INT32_MIN) return INT32_MIN;
    return int(days);
}

bool GDateValue::IsNear(const GDateValue& other, double toleranceSeconds) const {
    return std::fabs(SecondsSince(other)) < toleranceSeconds;
}

void GDateValue::AddDays(int days) { Add(days, 0, 0, 0, 0, 0); }

void GDateValue::AddMonths(int months) { Add(0, months, 0, 0, 0, 0); }

void GDateValue::Add(int days, int months, int years, int hours, int minutes, int seconds) {
    int64_t f[6] = {int64_t(day) + days,   int64_t(month) + months,   int64_t(year) + years,
                    int64_t(hour) + hours, int64_t(minute) + minutes, int64_t(second) + seconds};
    int32_t out[6];
    if (!FromSeconds(ToSeconds(f), out)) return;
    SetFields(out);
}

void GDateValue::Normalize() { Add(0, 0, 0, 0, 0, 0); }

double GDateValue::GetSecondsSinceBoot() {
    int64_t bootSeconds = 0, nowSeconds = 0;
    int32_t bootMicros = 0, nowMicros = 0;
    if (!PSystemClock::GetBootTime(bootSeconds, bootMicros) ||
        !PSystemClock::GetTimeOfDay(nowSeconds, nowMicros))
        return 0;
    int64_t elapsed = (nowSeconds - bootSeconds) * 1000000 + (nowMicros - bootMicros);
    if (elapsed < -999999) return 0;
    return double(elapsed) / 1e6;
}

// PDF date strings.

int GDateValue::FromPDFString(const GBuffer& text) {
    const char* p = text.GetData();
    int length = text.GetLength();
    if (length < 2) return 0;
    if (p[0] == 'D') {
        if (p[1] != ':') return 0;
        p += 2;
        length -= 2;
    }
    if (length < 4) return 0;

    int zoneAt = length;
    for (int i = 0; i < length; ++i) {
        if (p[i] == '+' || p[i] == '-' || p[i] == 'Z') {
            zoneAt = i;
            break;
        }
    }
    if (zoneAt < 4) return 0;

    int f[6] = {1, 1, 2000, 0, 0, 0};
    // Producers that printed the year minus 1900 behind "19" wrote 19100 for
    // 2000: one digit more than the normal form, whose digits come in a year
    // of four and then pairs. A true year 1910 to 1919 has the normal length.
    // The reading is only taken when all five digits are there: "191 0" is
    // no year 191 - 17100.
    // Their years 2000 to 2099 all begin "191": '99101' is no year 82001.
    bool legacyYear = zoneAt % 2 == 1 && zoneAt >= 5 && p[0] == '1' && p[1] == '9' && p[2] == '1';
    for (int i = 0; legacyYear && i < 5; ++i) legacyYear = p[i] >= '0' && p[i] <= '9';
    int pos = 0;
    int fieldsRead = 0;
    if (ReadField(p, zoneAt, pos, legacyYear ? 5 : 4, f[kYear])) {
        ++fieldsRead;
        const int order[5] = {kMonth, kDay, kHour, kMinute, kSecond};
        for (int i = 0; i < 5 && ReadField(p, zoneAt, pos, 2, f[order[i]]); ++i) ++fieldsRead;
    }
    if (fieldsRead == 0) return 0;
    if (legacyYear) f[kYear] -= 17100;

    if (f[kDay] < 1 || f[kDay] > 31 || f[kMonth] < 1 || f[kMonth] > 12 || f[kHour] > 23 || f[kMinute] > 59 ||
        f[kSecond] > 59)
        return 0;

    int sign = zoneSign, zh = zoneHours, zm = zoneMinutes;
    if (zoneAt < length) {
        char c = p[zoneAt];
        if (c == 'Z') {
            sign = 1;
            zh = 0;
            zm = 0;
        } else {
            sign = c == '-' ? -1 : 1;
            zh = 0;
            zm = 0;
            int pos2 = zoneAt + 1;
            if (ReadField(p, length, pos2, 2, zh) && pos2 < length && p[pos2] == '\'') {
                ++pos2;
                ReadField(p, length, pos2, 2, zm);
            }
            f[kHour] -= zh * sign;
            f[kMinute] -= zm * sign;
        }
    }

    int64_t wide[6] = {f[0], f[1], f[2], f[3], f[4], f[5]};
    int32_t out[6];
    if (!FromSeconds(ToSeconds(wide), out)) return 0;
    SetFields(out);
    zoneSign = sign;
    zoneHours = zh;
    zoneMinutes = zm;
    return legacyYear ? 2 : 1;
}

void GDateValue::ToPDFString(GBuffer& out) const {
    int f[6];
    ShownInZone(f);
    char text[128];
    int n;
    if (zoneHours <= 0 && zoneMinutes <= 0) {
        n = std::snprintf(text, sizeof text, "D:%04u%02u%02u%02u%02u%02uZ", unsigned(f[kYear]),
                          unsigned(f[kMonth]), unsigned(f[kDay]), unsigned(f[kHour]), unsigned(f[kMinute]),
                          unsigned(f[kSecond]));
    } else {
        n = std::snprintf(
            text, sizeof text,
            zoneSign < 0 ? "D:%04u%02u%02u%02u%02u%02u-%02u'%02u'" : "D:%04u%02u%02u%02u%02u%02u+%02u'%02u'",
            unsigned(f[kYear]), unsigned(f[kMonth]), unsigned(f[kDay]), unsigned(f[kHour]),
            unsigned(f[kMinute]), unsigned(f[kSecond]), unsigned(zoneHours), unsigned(zoneMinutes));
    }
    out.Assign(text, n);
}

int GDateValue::IsValidPDFDate(const GBuffer& text) {
    GDateValue scratch;
    return scratch.FromPDFString(text);
}

// Texts.

void GDateValue::FormatDate(GString& out, bool isUTC, const GString& format, const GString& language) const {
    int f[6] = {day, month, year, hour, minute, second};
    if (!isUTC) ShownInZone(f);
    out = format.IsEmpty() ? Text(kDateTemplateId, language) : format;
    out.Format(GString(f[kDay]), Text(kMonthNameBase + f[kMonth], language), GString(f[kYear]));
}

void GDateValue::FormatTime(GString& out, bool isUTC, const GString& format) const {
    int f[6] = {day, month, year, hour, minute, second};
    if (!isUTC) ShownInZone(f);
    out = format.IsEmpty() ? GStringFileManager::GetString(kTimeTemplateId) : format;
    out.Format(TwoDigits(f[kSecond]), TwoDigits(f[kMinute]), TwoDigits(f[kHour]));
}

void GDateValue::RegisterStrings() {
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kEnglishTexts,
                                        int32_t(sizeof kEnglishTexts / sizeof kEnglishTexts[0]), false);
}
