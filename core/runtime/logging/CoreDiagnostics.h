#pragma once

#include <QString>

namespace MXCore {
class ILogInterface;

// The default logger of the host's log manager, or null once the manager
// is gone at process exit.
ILogInterface* DefaultCoreLogger();
}  // namespace MXCore

// The core's reports from code without a logger of its own: the message,
// then the name of the operation that reports it, to the default logger at
// assert or debug severity.
void _log_assert(const QString& message, const QString& operation);
void _log_debug(const QString& message, const QString& operation);
