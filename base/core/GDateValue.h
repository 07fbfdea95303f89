#pragma once

#include <cstdint>

struct tm;
class GBuffer;
class GString;

// A date and time: six fields in UTC, and the offset of the zone it is to be
// shown in (east of UTC when zoneSign is +1). Every change of the six fields
// ends with a normalisation, so out-of-range fields (day 32, month 13,
// minute 75) roll over into the next unit; a day beyond the month's length
// (31 February) rolls into the next month the same way.
//
// Field arithmetic is done on UTC seconds, so the machine's own zone (and its
// daylight-saving changes) never shifts a stored value; only the operations
// that take or give a local time of the machine look at it.
class GDateValue {
public:
    // String ids of the English texts: 2400 + month for the month names,
    // then the date and time templates.
    static constexpr int32_t kMonthNameBase = 2400;
    static constexpr int32_t kDateTemplateId = 2413;
    static constexpr int32_t kTimeTemplateId = 2414;

    // Without now: 1 January 1980, 00:00:00, zone +1, 0, 0. With it: the
    // current time in the machine zone (the 1980 value when the clock fails).
    explicit GDateValue(bool now = false);
    // The tm's six fields (a UTC or a machine-local time), shown in the
    // machine zone.
    GDateValue(const tm& time, bool isUTC);
    // The six fields are a time in the given zone, which is stored.
    GDateValue(int day, int month, int year, int hour, int minute, int second, int zoneSign, int zoneHours,
               int zoneMinutes);

    // The fields are UTC, or with isUTC false a local time of the machine;
    // the zone becomes the machine zone.
    void Set(int day, int month, int year, int hour, int minute, int second, bool isUTC);
    // Set with the time 12:00:00.
    void SetDate(int day, int month, int year, bool isUTC);
    // Replace the date or the time of day. Without isUTC the parts are those
    // of the value shown in its zone, and the result is taken back to UTC.
    void SetDatePart(int day, int month, int year, bool isUTC);
    void SetTimePart(int hour, int minute, int second, bool isUTC);
    // Fills seconds to year (month - 1, year - 1900) and sets tm_isdst to
    // -1; the tm's other fields stay.
    void ToTm(tm& time) const;
    // The same instant shown in the given zone; the fields stay when the
    // result does not fit.
    static void ShiftToZone(int& day, int& month, int& year, int& hour, int& minute, int& second,
                            int zoneSign, int zoneHours, int zoneMinutes);
    // The offset of the machine's local time from UTC now; +1, 0, 0 when it
    // cannot be read.
    static void GetMachineZone(int& zoneSign, int& zoneHours, int& zoneMinutes);

    // Year, month, day, hour, minute, second in this order; -1, 0 or 1. The
    // zones are not compared.
    int Compare(const GDateValue& other) const;
    bool operator==(const GDateValue& other) const;
    bool operator!=(const GDateValue& other) const { return !(*this == other); }
    // This value minus other, in seconds.
    double SecondsSince(const GDateValue& other) const;
    // SecondsSince / 86400, truncated.
    int DaysSince(const GDateValue& other) const;
    // The difference lies below tolerance seconds.
    bool IsNear(const GDateValue& other, double toleranceSeconds) const;

    void AddDays(int days);
    void AddMonths(int months);
    void Add(int days, int months, int years, int hours, int minutes, int seconds);
    void Normalize();

    // Seconds since the machine was started; 0 when that cannot be read.
    static double GetSecondsSinceBoot();

    // Reads a PDF date ("D:YYYYMMDDHHmmSS" with a zone "Z", "+HH'mm'" or
    // "-HH'mm'"; fields may be left out from the right). 0 on failure (the
    // value is unchanged), 1 read, 2 read with the year of a producer that
    // wrote the year minus 1900 behind "19" ("19100" for 2000).
    int FromPDFString(const GBuffer& text);
    // The PDF date in the stored zone; "Z" when the zone has no offset.
    void ToPDFString(GBuffer& out) const;
    // The result of FromPDFString on a scratch value: 0 when not a PDF date.
    static int IsValidPDFDate(const GBuffer& text);

    // The date through a template ("%1" day, "%2" month name, "%3" year; text
    // 2413 when empty), in the given language (else the current one), shown
    // in the stored zone unless isUTC.
    void FormatDate(GString& out, bool isUTC, const GString& format, const GString& language) const;
    // The time through a template ("%1" seconds, "%2" minutes, "%3" hours as
    // two digits; text 2414 when empty).
    void FormatTime(GString& out, bool isUTC, const GString& format) const;

    // Registers the English month names and templates under "enUS"; the base
    // library's start calls it once the string tables exist.
    static void RegisterStrings();

    int32_t day;
    int32_t month;
    int32_t year;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t zoneSign;
    int32_t zoneHours;
    int32_t zoneMinutes;

private:
    void SetDefault();
    void ShownInZone(int fields[6]) const;
    // The six fields from day, month, year, hour, minute, second.
    void SetFields(const int32_t fields[6]);
    // The six fields from a broken-down UTC time.
    void SetFields(const tm& utc);
};
