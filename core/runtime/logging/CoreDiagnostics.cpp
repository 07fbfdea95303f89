#include "core/runtime/logging/CoreDiagnostics.h"

#include "core/runtime/services/BaseLogManager.h"

namespace MXCore {

ILogInterface* DefaultCoreLogger() {
    BaseLogManager* manager = BaseLogManager::instance();
    return manager ? manager->defaultLogger() : nullptr;
}

}  // namespace MXCore

namespace {

void LogToDefault(MXCore::Severity severity, const QString& message, const QString& operation) {
    if (MXCore::ILogInterface* logger = MXCore::DefaultCoreLogger())
        logger->log(severity, message, QList<QString>{operation}, false);
}

}  // namespace

void _log_assert(const QString& message, const QString& operation) {
    LogToDefault(MXCore::Severity::Assert, message, operation);
}

void _log_debug(const QString& message, const QString& operation) {
    LogToDefault(MXCore::Severity::Debug, message, operation);
}
