#pragma once

#include <QDateTime>
#include <QString>

namespace MXCore {

// Times in tickets: local, without offset, to the millisecond.
inline QString TicketTimeFormat() { return QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"); }
inline QString TicketTimeText(const QDateTime& time) { return time.toString(TicketTimeFormat()); }
inline QString TicketNow() { return TicketTimeText(QDateTime::currentDateTime()); }
inline QDateTime TicketTimeOf(const QString& text) { return QDateTime::fromString(text, TicketTimeFormat()); }

}  // namespace MXCore
