/*
 * Converts between the text and date forms that XMP stores and Qt's own types. Numbers are read
 * from plain or ratio text, with success reported apart from the value. Dates go through the
 * toolkit's field structure, and its zone sign decides in both directions whether an offset
 * applies.
 */
#include "core/metadata/XMPValues.h"

#include <cstdint>
#include <cstdlib>

namespace MXCore {

double toRational(const QString& text, bool* ok) {
    bool read = false;
    double value = 0;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        value = text.toDouble(&read);
    } else {
        bool numerator = false, denominator = false;
        const double top = text.left(slash).toDouble(&numerator);
        const double bottom = text.mid(slash + 1).toDouble(&denominator);
        // Both halves must read: "1/2/3" is cut into "1" and "2/3", and the second fails.
        read = numerator && denominator;
        if (read) value = top / bottom;
    }
    if (!read) value = 0;
    if (ok) *ok = read;
    return value;
}

QDateTime fromXMPDateTime(const XmpDateTime& value) {
    // Taken once, so that the filled-in fields come from the same day.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const QDate date(value.year != 0 ? value.year : today.year(),
                     value.month != 0 ? value.month : today.month(),
                     value.day != 0 ? value.day : today.day());
    const QTime time(value.hour, value.minute, value.second, value.nanoSecond / 1000000);
    // QDateTime would take an impossible time as midnight.
    if (!date.isValid() || !time.isValid()) return QDateTime();
    QDateTime result(date, time, Qt::UTC);
    if (!result.isValid() || value.tzSign == 0) return result;
    // Fields from outside: summed in 64 bits, and a sign other than -1 or
    // +1 counts as its direction only.
    const int64_t offset = int64_t(value.tzHour) * 3600 + int64_t(value.tzMinute) * 60;
    // A zone ahead of UTC is subtracted: 10:00 at +02:00 gives 08:00 UTC, and 10:00 at -05:00
    // gives 15:00.
    return result.addSecs(value.tzSign > 0 ? -offset : offset);
}

XmpDateTime toXMPDateTime(const QDateTime& value, bool withZone) {
    XmpDateTime result{};
    const QDate date = value.date();
    const QTime time = value.time();
    result.year = date.year();
    result.month = date.month();
    result.day = date.day();
    result.hour = time.hour();
    result.minute = time.minute();
    result.second = time.second();
    if (withZone) {
        const int offset = value.offsetFromUtc();
        result.tzSign = offset > 0 ? 1 : offset < 0 ? -1 : 0;
        const int magnitude = std::abs(offset);
        result.tzHour = magnitude / 3600;
        // An offset of -12600 seconds gives sign -1, 3 hours and 30 minutes; the direction is held
        // by the sign alone.
        result.tzMinute = magnitude % 3600 / 60;
    }
    return result;
}

}  // namespace MXCore
