#include "core/runtime/logging/BasicQtLogger.h"

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"

namespace MXCore {

BasicQtLogger::BasicQtLogger() : Orvanta::ILogInterface(false) {}

BasicQtLogger::~BasicQtLogger() = default;

void BasicQtLogger::log(Severity severity, const QString& message, const QString& source) {
    if (MXCore::ILogInterface* logger = DefaultCoreLogger())
        logger->log(static_cast<MXCore::Severity>(severity), message, source, false);
}

}  // namespace MXCore
