#pragma once

#include <QDateTime>
#include <QString>

namespace MXCore {

// Times in tickets: local, without offset, to the millisecond.
inline QString TicketTimeFormat() { return QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"); }
inline QString TicketTimeText(const QDateTime& time) { return time.toString(TicketTimeFormat()); }
inline QString TicketNow() { return TicketTimeText(QDateTime::currentDateTime()); }
inline QDateTime TicketTimeOf(const QString& text) { return QDateTime::fromString(text, TicketTimeFormat()); }
// Times handed to the host's other processes: UTC in ISO 8601 form, to the
// millisecond ("2024-03-05T14:07:09.123Z").
inline QString UtcTimeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace MXCore
