#pragma once

#include <QDateTime>
#include <QString>

#include "base/core/GXmpToolkit.h"

namespace MXCore {

// A decimal number in the C locale, or a ratio "a/b" of two such numbers cut
// at the first "/" (a zero divisor gives an infinite or not-a-number value).
// 0 with ok false when the text does not read.
double toRational(const QString& text, bool* ok);

// The toolkit's date-time as a UTC date-time: a year, month or day of 0 is
// today's (in UTC), a time-zone offset is taken off. Impossible fields give
// an invalid date-time.
QDateTime fromXMPDateTime(const XmpDateTime& value);

// The fields of the date-time as it stands; with withZone also its offset
// from UTC, hours and minutes.
XmpDateTime toXMPDateTime(const QDateTime& value, bool withZone);

}  // namespace MXCore
