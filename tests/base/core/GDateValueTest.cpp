#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "support/ToolTestSupport.h"

namespace {

// Sets TZ for the scope and puts the old value back.
class ScopedTZ {
public:
    explicit ScopedTZ(const char* zone) {
        const char* old = std::getenv("TZ");
        hadOld = old != nullptr;
        if (old) oldValue = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTZ() {
        if (hadOld)
            setenv("TZ", oldValue.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadOld;
    std::string oldValue;
};

// Whether the C library knows the zone: a July day in Berlin is two hours
// ahead of UTC.
bool HaveBerlinZone() {
    ScopedTZ tz("Europe/Berlin");
    std::time_t july = 1720000000;
    std::tm local;
    return localtime_r(&july, &local) && local.tm_gmtoff == 7200;
}

using tooltest::RunTool;

std::string Text(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

std::string UTF8(const GString& s) { return Text(s.ToBuffer(GEncoding::GetUTF8())); }

std::string Fields(const GDateValue& d) {
    char text[128];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %+d %d:%02d", d.year, d.month, d.day,
                  d.hour, d.minute, d.second, d.zoneSign, d.zoneHours, d.zoneMinutes);
    return text;
}

std::string WrittenPDF(const GDateValue& d) {
    GBuffer out;
    d.ToPDFString(out);
    return Text(out);
}

// The date texts are registered by the library's start.
class GDateValueTest : public testing::Test {};

TEST_F(GDateValueTest, DefaultIs1980InUTC) {
    GDateValue d;
    EXPECT_EQ(Fields(d), "1980-01-01 00:00:00 +1 0:00");
    EXPECT_EQ(WrittenPDF(d), "D:19800101000000Z");
    EXPECT_EQ(WrittenPDF(d).size(), 17u);

    // Now lies between the clock's readings before and after, in UTC.
    const auto utcAt = [](std::time_t t) {
        std::tm utc;
        gmtime_r(&t, &utc);
        return GDateValue(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                          utc.tm_sec, 1, 0, 0);
    };
    const GDateValue before = utcAt(std::time(nullptr));
    GDateValue now(true);
    const GDateValue after = utcAt(std::time(nullptr));
    EXPECT_GT(now.year, 2000);
    EXPECT_GE(now.SecondsSince(before), 0);
    EXPECT_LE(now.SecondsSince(after), 0);
}

struct PDFCase {
    const char* text;
    int result;
    const char* fields;  // UTC fields and zone after reading; unused on failure
};

TEST_F(GDateValueTest, ReadsPDFDates) {
    const std::vector<PDFCase> cases = {
        {"D:20240102030405+01'00'", 1, "2024-01-02 02:04:05 +1 1:00"},
        {"D:191000101120000Z", 2, "2000-01-01 12:00:00 +1 0:00"},
        {"D:19124", 2, "2024-01-01 00:00:00 +1 0:00"},
        {"D:191240615", 2, "2024-06-15 00:00:00 +1 0:00"},
        // Real years 1910 to 1919 have the normal length.
        {"D:19150101120000Z", 1, "1915-01-01 12:00:00 +1 0:00"},
        {"D:1910", 1, "1910-01-01 00:00:00 +1 0:00"},
        {"D:19191231235959-05'00'", 1, "1920-01-01 04:59:59 -1 5:00"},
        // The legacy year needs all five digits; a shorter run is a year.
        {"D:191 1Z", 1, "0191-01-01 00:00:00 +1 0:00"},
        {"D:191 12Z", 1, "0191-12-01 00:00:00 +1 0:00"},
        {"D:1912 0102", 1, "1912-01-02 00:00:00 +1 0:00"},
        {"D:191 0Z", 0, nullptr},
        // Only "191" starts such a year; other first digits are a year of four.
        {"D:99101", 1, "9910-01-01 00:00:00 +1 0:00"},
        {"D:291001011", 1, "2910-01-01 01:00:00 +1 0:00"},
        {"D:2024", 1, "2024-01-01 00:00:00 +1 0:00"},
        {"2024", 1, "2024-01-01 00:00:00 +1 0:00"},
        {"D:202403", 1, "2024-03-01 00:00:00 +1 0:00"},
        {"D:20240615233000-05'30'", 1, "2024-06-16 05:00:00 -1 5:30"},
        {"D:20240615000000+05'", 1, "2024-06-14 19:00:00 +1 5:00"},
        {"D:20240615000000+0530", 1, "2024-06-14 19:00:00 +1 5:00"},
        {"D:20240615000000+", 1, "2024-06-15 00:00:00 +1 0:00"},
        {"D:2024Z", 1, "2024-01-01 00:00:00 +1 0:00"},
        // Day 31 is taken for every month and rolls over.
        {"D:20240231", 1, "2024-03-02 00:00:00 +1 0:00"},
        {"D:202", 0, nullptr},
        {"D:20241301", 0, nullptr},
        {"D:20240100", 0, nullptr},
        {"D:20240132", 0, nullptr},
        {"D:2024010124", 0, nullptr},
        {"D:202401012360", 0, nullptr},
        {"D:20+01'00'", 0, nullptr},
        {"DX20240101", 0, nullptr},
        {"D", 0, nullptr},
        {"", 0, nullptr},
        {"D:abcd", 0, nullptr},
    };
    for (const PDFCase& c : cases) {
        SCOPED_TRACE(c.text);
        GDateValue d(17, 5, 1999, 6, 7, 8, 1, 0, 0);
        GDateValue before = d;
        EXPECT_EQ(d.FromPDFString(GBuffer(c.text)), c.result);
        EXPECT_EQ(GDateValue::IsValidPDFDate(GBuffer(c.text)), c.result);
        if (c.result == 0) {
            EXPECT_EQ(Fields(d), Fields(before));
        } else {
            EXPECT_EQ(Fields(d), c.fields);
        }
    }
}

TEST_F(GDateValueTest, DateWithoutZoneKeepsTheStoredZone) {
    GDateValue d(1, 1, 2020, 0, 0, 0, -1, 3, 0);
    EXPECT_EQ(d.FromPDFString(GBuffer("D:20240615120000")), 1);
    EXPECT_EQ(Fields(d), "2024-06-15 12:00:00 -1 3:00");
    EXPECT_EQ(WrittenPDF(d), "D:20240615090000-03'00'");
}

TEST_F(GDateValueTest, WritesTheStoredZone) {
    GDateValue plusOne;
    ASSERT_EQ(plusOne.FromPDFString(GBuffer("D:20240102030405+01'00'")), 1);
    EXPECT_EQ(WrittenPDF(plusOne), "D:20240102030405+01'00'");
    EXPECT_EQ(WrittenPDF(plusOne).size(), 23u);

    GDateValue zulu(5, 6, 2023, 7, 8, 9, 1, 0, 0);
    EXPECT_EQ(WrittenPDF(zulu), "D:20230605070809Z");
    GDateValue minus(5, 6, 2023, 7, 8, 9, -1, 0, 0);
    EXPECT_EQ(WrittenPDF(minus), "D:20230605070809Z");
    GDateValue west(31, 12, 2023, 22, 0, 0, -1, 9, 30);
    EXPECT_EQ(Fields(west), "2024-01-01 07:30:00 -1 9:30");
    EXPECT_EQ(WrittenPDF(west), "D:20231231220000-09'30'");
}

// Reading and writing must not depend on the machine's zone, also for the
// hour that Berlin skips in spring and the one it repeats in autumn.
TEST_F(GDateValueTest, PDFDatesRoundTripInEveryMachineZone) {
    if (!HaveBerlinZone()) GTEST_SKIP() << "no zone data for Europe/Berlin";
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"D:20240102030405+01'00'", "D:20240102030405+01'00'"},
        {"D:20240331023000Z", "D:20240331023000Z"},
        {"D:20240331023000+02'00'", "D:20240331023000+02'00'"},
        {"D:20241027023000+01'00'", "D:20241027023000+01'00'"},
        {"D:20241027013000Z", "D:20241027013000Z"},
        {"D:20000229235959-08'00'", "D:20000229235959-08'00'"},
        {"D:191240331023000Z", "D:20240331023000Z"},
        {"D:19150701120000+02'00'", "D:19150701120000+02'00'"},
        {"D:1969123123", "D:19691231230000Z"},
        {"D:2038011903140800'00'", "D:20380119031408Z"},
        {"D:191 12Z", "D:01911201000000Z"},
    };
    std::vector<std::string> fieldsInUTC;
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        ScopedTZ tz(zone);
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(zone) + " " + cases[i].first);
            GDateValue d;
            ASSERT_NE(d.FromPDFString(GBuffer(cases[i].first)), 0);
            std::string written = WrittenPDF(d);
            EXPECT_EQ(written, cases[i].second);
            GDateValue again;
            EXPECT_EQ(again.FromPDFString(GBuffer(written.c_str())), 1);
            EXPECT_EQ(Fields(again), Fields(d));
            if (std::string(zone) == "UTC")
                fieldsInUTC.push_back(Fields(d));
            else
                EXPECT_EQ(Fields(d), fieldsInUTC[i]);
        }
    }
}

// The UTC fields of PDF dates against python's datetime.
TEST_F(GDateValueTest, PDFDatesMatchPython) {
    const std::vector<std::string> dates = {
        "20240102030405+01'00'", "20240331023000+02'00'", "20241231233000-05'30'", "20000301003000+14'00'",
        "19700101000000-12'00'", "21000228230000-01'00'", "19150101120000+00'30'", "20240615120000Z",
    };
    std::string script =
        "import datetime,sys\n"
        "for s in sys.argv[1:]:\n"
        "    d=datetime.datetime.strptime(s[:14],'%Y%m%d%H%M%S')\n"
        "    z=s[14:]\n"
        "    off=0\n"
        "    if z[0] in '+-':\n"
        "        off=(int(z[1:3])*60+int(z[4:6]))*(1 if z[0]=='+' else -1)\n"
        "    u=d-datetime.timedelta(minutes=off)\n"
        "    print(u.strftime('%Y-%m-%d %H:%M:%S'))\n";
    std::string command = "python3 -c \"" + script + "\"";
    for (const std::string& s : dates) command += " \"" + s + "\"";
    std::string out;
    if (!RunTool(command + " 2>/dev/null", out)) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    std::istringstream lines(out);
    for (const std::string& s : dates) {
        std::string expected;
        std::getline(lines, expected);
        GDateValue d;
        ASSERT_EQ(d.FromPDFString(GBuffer(("D:" + s).c_str())), 1) << s;
        EXPECT_EQ(Fields(d).substr(0, 19), expected) << s;
    }
}

TEST_F(GDateValueTest, NormalisesOutOfRangeFields) {
    GDateValue d(1, 1, 2024, 0, 0, 0, 1, 0, 0);
    d.Add(31, 12, 0, 0, 75, 0);  // day 32, month 13, minute 75
    EXPECT_EQ(Fields(d), "2025-02-01 01:15:00 +1 0:00");
    d.Add(0, 0, 0, 0, 0, -3601);
    EXPECT_EQ(Fields(d), "2025-02-01 00:14:59 +1 0:00");
    d.AddDays(-32);
    EXPECT_EQ(Fields(d), "2024-12-31 00:14:59 +1 0:00");
    d.AddMonths(-10);
    EXPECT_EQ(Fields(d), "2024-03-02 00:14:59 +1 0:00");  // 31 February

    GDateValue leap(29, 2, 2024, 12, 0, 0, 1, 0, 0);
    leap.Add(0, 0, 1, 0, 0, 0);
    EXPECT_EQ(Fields(leap), "2025-03-01 12:00:00 +1 0:00");

    GDateValue raw;
    raw.day = 0;
    raw.month = 0;
    raw.year = 2024;
    raw.hour = -1;
    raw.Normalize();
    EXPECT_EQ(Fields(raw), "2023-11-29 23:00:00 +1 0:00");

    // Far out of range: the fields stay rather than wrap.
    GDateValue far(1, 1, 2000000000, 0, 0, 0, 1, 0, 0);
    far.Add(0, 0, 2000000000, 0, 0, 0);
    EXPECT_EQ(far.year, 2000000000);
}

TEST_F(GDateValueTest, ArithmeticIsInUTCSeconds) {
    if (!HaveBerlinZone()) GTEST_SKIP() << "no zone data for Europe/Berlin";
    ScopedTZ tz("Europe/Berlin");
    GDateValue before(30, 3, 2024, 12, 0, 0, 1, 0, 0);
    GDateValue after(31, 3, 2024, 12, 0, 0, 1, 0, 0);
    EXPECT_EQ(after.SecondsSince(before), 86400.0);
    EXPECT_EQ(after.DaysSince(before), 1);
    EXPECT_EQ(before.DaysSince(after), -1);
    GDateValue almost(31, 3, 2024, 11, 59, 59, 1, 0, 0);
    EXPECT_EQ(almost.DaysSince(before), 0);
    EXPECT_TRUE(almost.IsNear(after, 2));
    EXPECT_FALSE(almost.IsNear(after, 1));

    // 02:30 UTC is a time Berlin's clocks skip; it stays.
    GDateValue gap(31, 3, 2024, 2, 30, 0, 1, 0, 0);
    gap.Normalize();
    EXPECT_EQ(Fields(gap), "2024-03-31 02:30:00 +1 0:00");
}

TEST_F(GDateValueTest, ComparisonIgnoresTheZone) {
    GDateValue a(1, 1, 2024, 10, 0, 0, 1, 0, 0);
    GDateValue b(1, 1, 2024, 12, 0, 0, 1, 2, 0);  // the same instant
    EXPECT_EQ(Fields(b), "2024-01-01 10:00:00 +1 2:00");
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.Compare(b), 0);
    GDateValue later(2, 1, 2024, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(a.Compare(later), -1);
    EXPECT_EQ(later.Compare(a), 1);
    GDateValue earlierYear(31, 12, 2023, 23, 59, 59, 1, 0, 0);
    EXPECT_EQ(earlierYear.Compare(a), -1);
    EXPECT_TRUE(a != later);
}

TEST_F(GDateValueTest, MachineZoneAndLocalTimes) {
    if (!HaveBerlinZone()) GTEST_SKIP() << "no zone data for Europe/Berlin";
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Europe/Dublin"}) {
        ScopedTZ tz(zone);
        SCOPED_TRACE(zone);
        std::time_t now = std::time(nullptr);
        std::tm local;
        ASSERT_TRUE(localtime_r(&now, &local));
        int sign, hours, minutes;
        GDateValue::GetMachineZone(sign, hours, minutes);
        EXPECT_EQ(sign * (hours * 3600 + minutes * 60), local.tm_gmtoff);
        EXPECT_TRUE(sign == 1 || sign == -1);
    }

    ScopedTZ tz("Europe/Berlin");
    GDateValue summer;
    summer.Set(1, 7, 2024, 12, 0, 0, false);
    EXPECT_EQ(Fields(summer).substr(0, 19), "2024-07-01 10:00:00");
    GDateValue winter;
    winter.Set(1, 1, 2024, 12, 0, 0, false);
    EXPECT_EQ(Fields(winter).substr(0, 19), "2024-01-01 11:00:00");
    GDateValue utc;
    utc.SetDate(1, 1, 2024, true);
    EXPECT_EQ(Fields(utc).substr(0, 19), "2024-01-01 12:00:00");

    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 6;
    t.tm_mday = 1;
    t.tm_hour = 12;
    GDateValue fromTm(t, false);
    EXPECT_EQ(Fields(fromTm).substr(0, 19), "2024-07-01 10:00:00");
    std::tm back{};
    back.tm_wday = 5;
    fromTm.ToTm(back);
    EXPECT_EQ(back.tm_hour, 10);
    EXPECT_EQ(back.tm_mon, 6);
    EXPECT_EQ(back.tm_year, 124);
    EXPECT_EQ(back.tm_isdst, -1);
    EXPECT_EQ(back.tm_wday, 5);
}

TEST_F(GDateValueTest, ShiftsAndPartialSetters) {
    int d = 31, mo = 12, y = 2023, h = 23, mi = 30, s = 0;
    GDateValue::ShiftToZone(d, mo, y, h, mi, s, 1, 1, 0);
    EXPECT_EQ(y * 10000 + mo * 100 + d, 20240101);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(mi, 30);

    // Shown in +2: 2024-06-01 01:00; the date part is replaced there.
    GDateValue v(1, 6, 2024, 1, 0, 0, 1, 2, 0);
    EXPECT_EQ(Fields(v), "2024-05-31 23:00:00 +1 2:00");
    v.SetDatePart(15, 8, 2024, false);
    EXPECT_EQ(Fields(v), "2024-08-14 23:00:00 +1 2:00");
    v.SetTimePart(10, 20, 30, false);
    EXPECT_EQ(Fields(v), "2024-08-15 08:20:30 +1 2:00");
    v.SetTimePart(25, 0, 0, true);
    EXPECT_EQ(Fields(v), "2024-08-16 01:00:00 +1 2:00");
    v.SetDatePart(1, 1, 2000, true);
    EXPECT_EQ(Fields(v), "2000-01-01 01:00:00 +1 2:00");
}

TEST_F(GDateValueTest, FormatsThroughTheTextTemplates) {
    EXPECT_EQ(UTF8(GStringFileManager::GetString(2401)), "January");
    EXPECT_EQ(UTF8(GStringFileManager::GetString(2412)), "December");
    EXPECT_EQ(UTF8(GStringFileManager::GetString(2413)), "%2 %1, %3");
    EXPECT_EQ(UTF8(GStringFileManager::GetString(2414)), "%3:%2:%1");

    GDateValue v(31, 12, 2023, 23, 4, 5, 1, 1, 0);  // 22:04:05 UTC
    GString out;
    v.FormatDate(out, false, GString(), GString());
    EXPECT_EQ(UTF8(out), "December 31, 2023");
    v.FormatDate(out, true, GString(), GString("enUS"));
    EXPECT_EQ(UTF8(out), "December 31, 2023");
    GDateValue next(1, 1, 2024, 0, 30, 0, 1, 1, 0);  // 23:30 UTC the day before
    next.FormatDate(out, false, GString(), GString());
    EXPECT_EQ(UTF8(out), "January 1, 2024");
    next.FormatDate(out, true, GString(), GString());
    EXPECT_EQ(UTF8(out), "December 31, 2023");
    // A language without the texts falls back to English.
    next.FormatDate(out, false, GString("%1. %2 %3"), GString("xxXX"));
    EXPECT_EQ(UTF8(out), "1. January 2024");

    v.FormatTime(out, false, GString());
    EXPECT_EQ(UTF8(out), "23:04:05");
    v.FormatTime(out, true, GString());
    EXPECT_EQ(UTF8(out), "22:04:05");
    v.FormatTime(out, true, GString("%3h%2m%1s"));
    EXPECT_EQ(UTF8(out), "22h04m05s");
}

TEST_F(GDateValueTest, SecondsSinceBootMatchesUptime) {
    std::ifstream uptime("/proc/uptime");
    double expected = 0;
    if (!(uptime >> expected)) GTEST_SKIP() << "no /proc/uptime";
    double got = GDateValue::GetSecondsSinceBoot();
    EXPECT_GT(got, 0);
    EXPECT_NEAR(got, expected, 5.0);
}

}  // namespace
