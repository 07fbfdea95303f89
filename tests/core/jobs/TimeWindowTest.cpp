// Time windows against a clock of the test, in a fixed local zone.
#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <climits>
#include <ctime>
#include <memory>
#include <sstream>

#include "../../support/EnvScope.h"
#include "../../support/ToolTestSupport.h"
#include "../flow/FlowTestSupport.h"
#include "core/jobs/TimeWindow.h"

using flowtest::Messages;
using MXCore::TimeWindow;

namespace {

// Central European time with its summer time, as a rule, so that no zone
// database is needed.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

class TimeWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ::tzset();
        Messages();
    }
    void TearDown() override {
        zone.reset();
        ::tzset();
    }

    std::unique_ptr<testsupport::EnvScope> zone = std::make_unique<testsupport::EnvScope>("TZ", kZone);
};

// A clock that stands at the local moment given, handed out in UTC as the
// system clock would, and counts how often it is read.
struct FixedClock {
    QDateTime at;
    int* reads;
    QDateTime operator()() const {
        ++*reads;
        return at.toUTC();
    }
};

bool Within(const TimeWindow& window, const QDateTime& local) {
    int reads = 0;
    const bool inside = window.WithinTimeWindow(FixedClock{local, &reads});
    EXPECT_EQ(reads, 1);
    return inside;
}

QDateTime At(int y, int mo, int d, int h = 12, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Monday 4 May 2026 plus days.
QDateTime Weekday(int dayNumber) { return At(2026, 5, 3 + dayNumber); }

TimeWindow Hours(const char* from, const char* to) {
    TimeWindow window;
    window.setTimeOfDayWindow(from, to);
    return window;
}

}  // namespace

TEST_F(TimeWindowTest, WithoutActiveWindowsTheClockIsNotRead) {
    int reads = 0;
    TimeWindow fresh;
    EXPECT_TRUE(fresh.WithinTimeWindow(FixedClock{At(2026, 1, 1), &reads}));
    const char* const equal[][2] = {{"00:00", "00:00"}, {"09:30", "09:30"}, {"bad", "25:00"}};
    for (const auto& times : equal) {
        const TimeWindow window = Hours(times[0], times[1]);
        EXPECT_TRUE(window.WithinTimeWindow(FixedClock{At(2026, 1, 1), &reads})) << times[0];
    }
    EXPECT_EQ(reads, 0);
    // The present moment of the system clock.
    EXPECT_TRUE(Hours("00:00", "00:00").WithinTimeWindow());
    const TimeWindow allDay = Hours("00:00", "23:59");
    EXPECT_EQ(allDay.WithinTimeWindow(), QTime::currentTime() < QTime(23, 59, 0, 1));
}

TEST_F(TimeWindowTest, TimesOfDayIncludeBothEnds) {
    const struct {
        const char* from;
        const char* to;
        QTime time;
        bool inside;
    } cases[] = {
        {"08:00", "17:00", QTime(8, 0), true},
        {"08:00", "17:00", QTime(7, 59, 59, 999), false},
        {"08:00", "17:00", QTime(17, 0), true},
        {"08:00", "17:00", QTime(17, 0, 0, 1), false},
        {"22:00", "06:00", QTime(23, 30), true},
        {"22:00", "06:00", QTime(5, 59), true},
        {"22:00", "06:00", QTime(12, 0), false},
        {"22:00", "06:00", QTime(0, 0), true},
        {"22:00", "06:00", QTime(21, 59, 59, 999), false},
        // An end that does not parse lies before every time: the window
        // reaches from the start to midnight.
        {"bad", "06:00", QTime(0, 0), true},
        {"bad", "06:00", QTime(6, 0), true},
        {"bad", "06:00", QTime(6, 0, 0, 1), false},
        {"bad", "06:00", QTime(23, 59), false},
        {"22:00", "bad", QTime(22, 0), true},
        {"22:00", "bad", QTime(23, 59, 59, 999), true},
        {"22:00", "bad", QTime(21, 59), false},
        {"22:00", "bad", QTime(0, 0), false},
    };
    for (const auto& c : cases) {
        const QDateTime local(QDate(2026, 7, 14), c.time, Qt::LocalTime);
        EXPECT_EQ(Within(Hours(c.from, c.to), local), c.inside)
            << c.from << "-" << c.to << " at " << c.time.toString("hh:mm:ss.zzz").toStdString();
    }
}

TEST_F(TimeWindowTest, TheClockIsReadInLocalTime) {
    // 23:30 local is 21:30 UTC in summer and 22:30 in winter.
    EXPECT_TRUE(Within(Hours("23:00", "23:59"), At(2026, 7, 1, 23, 30)));
    EXPECT_TRUE(Within(Hours("23:00", "23:59"), At(2026, 1, 1, 23, 30)));
    int reads = 0;
    const QDateTime utc(QDate(2026, 7, 1), QTime(21, 30), Qt::UTC);
    EXPECT_TRUE(Hours("23:00", "23:59").WithinTimeWindow(FixedClock{utc, &reads}));
    EXPECT_FALSE(Hours("21:00", "22:00").WithinTimeWindow(FixedClock{utc, &reads}));
    // The local date, not the UTC one: 00:30 on 1 April is still 31 March in
    // UTC.
    TimeWindow first;
    first.setDayOfMonthWindow(1, "Start of the month");
    EXPECT_TRUE(Within(first, At(2026, 4, 1, 0, 30)));
    TimeWindow last;
    last.setDayOfMonthWindow(1, "End of the month");
    EXPECT_FALSE(Within(last, At(2026, 4, 1, 0, 30)));
    // The hour skipped at the start of summer time: 01:30 UTC is 03:30.
    const QDateTime skipped(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC);
    EXPECT_TRUE(Hours("03:00", "04:00").WithinTimeWindow(FixedClock{skipped, &reads}));
}

TEST_F(TimeWindowTest, DaysOfTheWeek) {
    const struct {
        const char* from;
        const char* to;
        const char* days;  // Monday to Sunday
    } cases[] = {
        {"Friday", "Monday", "1000111"},    {"Sunday", "Sunday", "0000001"},
        {"Monday", "Friday", "1111100"},    {"Wednesday", "Wednesday", "0010000"},
        {"Saturday", "Tuesday", "1100011"},
    };
    for (const auto& c : cases) {
        TimeWindow window;
        window.setDayOfWeekWindow(c.from, c.to);
        for (int d = 1; d <= 7; ++d)
            EXPECT_EQ(Within(window, Weekday(d)), c.days[d - 1] == '1')
                << c.from << "-" << c.to << " day " << d;
    }
    EXPECT_TRUE(Messages().isEmpty());

    const QStringList names{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(TimeWindow::dayNameToDayNum(names[i]), i + 1);
}

// A day name that names no day is reported and opens the window on no day;
// it no longer passes for Sunday.
TEST_F(TimeWindowTest, AMisspeltDayIsReportedAndHoldsOnNoDay) {
    const char* const misspelt[][3] = {
        {"Funday", "Sunday", "Funday"}, {"Monday", "sunday", "sunday"}, {"", "Friday", ""}};
    for (const auto& names : misspelt) {
        const char* from = names[0];
        const char* to = names[1];
        TimeWindow window;
        window.setDayOfWeekWindow(from, to);
        const std::vector<MXCore::LogMessage> messages = testhost::TakeHostMessages();
        ASSERT_EQ(messages.size(), 1u) << from << "-" << to;
        EXPECT_EQ(messages[0].severity, MXCore::Severity::Warning);
        EXPECT_EQ(messages[0].operation,
                  QString("Unknown day name in a day-of-week window: '%1'").arg(names[2]));
        EXPECT_EQ(messages[0].arguments, QList<QString>{"dayNameToDayNum"});
        for (int d = 1; d <= 7; ++d)
            EXPECT_FALSE(Within(window, Weekday(d))) << from << "-" << to << " " << d;
    }
    EXPECT_EQ(TimeWindow::dayNameToDayNum("MONDAY"), 0);
    Messages();
}

TEST_F(TimeWindowTest, DaysOfTheMonth) {
    const auto holdsOn = [](int day, const char* relativeTo, int year, int month) {
        TimeWindow window;
        window.setDayOfMonthWindow(day, relativeTo);
        QList<int> days;
        const QDate first(year, month, 1);
        for (int d = 1; d <= first.daysInMonth(); ++d)
            if (Within(window, At(year, month, d))) days << d;
        return days;
    };
    EXPECT_EQ(holdsOn(31, "Start of the month", 2026, 4), QList<int>{});
    EXPECT_EQ(holdsOn(31, "Start of the month", 2026, 5), QList<int>{31});
    EXPECT_EQ(holdsOn(1, "Start of the month", 2026, 4), QList<int>{1});
    EXPECT_EQ(holdsOn(1, "End of the month", 2026, 2), QList<int>{28});
    EXPECT_EQ(holdsOn(1, "End of the month", 2028, 2), QList<int>{29});
    EXPECT_EQ(holdsOn(2, "End of the month", 2028, 2), QList<int>{28});
    EXPECT_EQ(holdsOn(0, "End of the month", 2026, 1), QList<int>{});
    EXPECT_EQ(holdsOn(0, "Start of the month", 2026, 1), QList<int>{});
    // Only the exact text counts from the start.
    EXPECT_EQ(holdsOn(1, "start of the month", 2026, 4), QList<int>{30});
    // Days far out of range hold on no day and never overflow.
    for (int day : {INT_MIN, -1, 32, INT_MAX}) {
        EXPECT_EQ(holdsOn(day, "End of the month", 2026, 3), QList<int>{}) << day;
        EXPECT_EQ(holdsOn(day, "Start of the month", 2026, 3), QList<int>{}) << day;
    }
}

// The last day of every month of a few years, leap rules included, as
// python's calendar module counts it.
TEST_F(TimeWindowTest, LastDaysOfTheMonthMatchPythonsCalendar) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is missing");
    const int years[] = {1900, 2000, 2023, 2024, 2026, 2100};
    std::string out;
    ASSERT_TRUE(
        tooltest::RunTool("python3 -c 'import calendar\nfor y in (1900, 2000, 2023, 2024, 2026, 2100):\n"
                          "    print(*(calendar.monthrange(y, m)[1] for m in range(1, 13)))'",
                          out))
        << out;
    std::istringstream lines(out);
    TimeWindow last;
    last.setDayOfMonthWindow(1, "End of the month");
    for (int year : years) {
        for (int month = 1; month <= 12; ++month) {
            int lastDay = 0;
            ASSERT_TRUE(lines >> lastDay) << out;
            EXPECT_TRUE(Within(last, At(year, month, lastDay))) << year << "-" << month;
            EXPECT_FALSE(Within(last, At(year, month, lastDay - 1))) << year << "-" << month;
            if (lastDay < 31) {
                EXPECT_FALSE(QDate(year, month, lastDay + 1).isValid());
            }
        }
    }
}

TEST_F(TimeWindowTest, EveryActiveWindowMustHold) {
    TimeWindow window;
    window.setTimeOfDayWindow("08:00", "17:00");
    window.setDayOfWeekWindow("Monday", "Friday");
    EXPECT_TRUE(Within(window, At(2026, 5, 4, 9, 0)));    // Monday morning
    EXPECT_FALSE(Within(window, At(2026, 5, 4, 18, 0)));  // Monday evening
    EXPECT_FALSE(Within(window, At(2026, 5, 9, 9, 0)));   // Saturday morning
    window.setDayOfMonthWindow(1, "End of the month");
    EXPECT_FALSE(Within(window, At(2026, 5, 4, 9, 0)));
    EXPECT_TRUE(Within(window, At(2026, 4, 30, 9, 0)));   // the last day, a Thursday
    EXPECT_FALSE(Within(window, At(2026, 5, 31, 9, 0)));  // the last day, a Sunday
    // Two equal times make the time of day inactive again.
    window.setTimeOfDayWindow("00:00", "00:00");
    EXPECT_TRUE(Within(window, At(2026, 4, 30, 23, 0)));
}
