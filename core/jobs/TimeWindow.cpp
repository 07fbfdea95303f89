#include "core/jobs/TimeWindow.h"

#include <QDate>
#include <QList>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"

namespace MXCore {

namespace {

// Milliseconds since midnight; an invalid time lies before every valid one.
int Milliseconds(const QTime& time) { return time.isValid() ? time.msecsSinceStartOfDay() : -1; }

QTime TimeOf(const QString& text) { return QTime::fromString(text, QStringLiteral("hh:mm")); }

// Both ends are inclusive; a window whose end lies before its start runs
// past the wrap (midnight, Sunday).
bool InsideRange(int from, int to, int value) {
    if (from <= to) return from <= value && value <= to;
    return value <= to || value >= from;
}

}  // namespace

void TimeWindow::setTimeOfDayWindow(const QString& from, const QString& to) {
    fromTime = TimeOf(from);
    toTime = TimeOf(to);
    timeOfDayEnabled = Milliseconds(fromTime) != Milliseconds(toTime);
}

void TimeWindow::setDayOfWeekWindow(const QString& from, const QString& to) {
    fromDay = dayNameToDayNum(from);
    toDay = dayNameToDayNum(to);
    dayOfWeekEnabled = true;
}

void TimeWindow::setDayOfMonthWindow(int number, const QString& relativeTo) {
    day = number;
    fromStartOfMonth = relativeTo == QLatin1String("Start of the month");
    dayOfMonthEnabled = true;
}

int TimeWindow::dayNameToDayNum(const QString& name) {
    static const QLatin1String kNames[] = {QLatin1String("Monday"),    QLatin1String("Tuesday"),
                                           QLatin1String("Wednesday"), QLatin1String("Thursday"),
                                           QLatin1String("Friday"),    QLatin1String("Saturday"),
                                           QLatin1String("Sunday")};
    for (int i = 0; i < 7; ++i)
        if (name == kNames[i]) return i + 1;
    // Taking it for a day would open the window on a day nobody chose.
    if (ILogInterface* logger = DefaultCoreLogger())
        logger->log(Severity::Warning,
                    QStringLiteral("Unknown day name in a day-of-week window: '%1'").arg(name),
                    QList<QString>{QStringLiteral("dayNameToDayNum")}, false);
    return 0;
}

bool TimeWindow::WithinTimeWindow() const { return WithinTimeWindow(Clock()); }

bool TimeWindow::WithinTimeWindow(const Clock& clock) const {
    if (!timeOfDayEnabled && !dayOfWeekEnabled && !dayOfMonthEnabled) return true;
    const QDateTime now = (clock ? clock() : QDateTime::currentDateTime()).toLocalTime();
    const QDate date = now.date();
    if (timeOfDayEnabled &&
        !InsideRange(Milliseconds(fromTime), Milliseconds(toTime), Milliseconds(now.time())))
        return false;
    if (dayOfWeekEnabled) {
        // A day name that named no day holds on no day.
        if (fromDay == 0 || toDay == 0 || !InsideRange(fromDay, toDay, date.dayOfWeek())) return false;
    }
    if (dayOfMonthEnabled) {
        // In 64 bits: the day is kept as given, whatever its size.
        const qint64 wanted = fromStartOfMonth ? qint64(day) : qint64(date.daysInMonth()) - day + 1;
        if (date.day() != wanted) return false;
    }
    return true;
}

}  // namespace MXCore
