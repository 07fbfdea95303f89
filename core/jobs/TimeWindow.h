#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// The time-of-day, day-of-week and day-of-month windows of a flow or a
// folder element, and whether the present moment lies inside all of them.
// A new window has none active.
class VANDREL_EXPORT TimeWindow {
public:
    using Clock = std::function<QDateTime()>;

    // "hh:mm" texts; active exactly when the two times differ.
    void setTimeOfDayWindow(const QString& from, const QString& to);
    // English day names, exact; active.
    void setDayOfWeekWindow(const QString& from, const QString& to);
    // relativeTo "Start of the month" counts day from the first, anything
    // else from the last; active. The day is kept unchecked.
    void setDayOfMonthWindow(int day, const QString& relativeTo);

    // "Monday" 1 to "Sunday" 7. Any other text is logged as a warning and
    // gives 0, a day that no window holds.
    static int dayNameToDayNum(const QString& name);

    // Reads the clock, in local time, at most once: not at all when no window
    // is active.
    bool WithinTimeWindow() const;
    bool WithinTimeWindow(const Clock& clock) const;

private:
    QTime fromTime;
    QTime toTime;
    bool timeOfDayEnabled = false;
    int fromDay = 0;
    int toDay = 0;
    bool dayOfWeekEnabled = false;
    int day = 0;
    bool fromStartOfMonth = false;
    bool dayOfMonthEnabled = false;
};

}  // namespace MXCore
