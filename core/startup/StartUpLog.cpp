#include "core/startup/StartUpLog.h"

#include <QList>

#include "base/filehandler/ILogInterface.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/services/BaseInstancesFactory.h"

bool LogStartUpLine(const QString& text, StartUpSeverity severity) {
    const QString source = QStringLiteral("VandrelStaticDataInitializer");
    const bool warning = severity == StartUpSeverity::kWarning;
    if (Orvanta::ILogInterface* logger = Orvanta::ILogInterface::globalLogger()) {
        logger->log(warning ? Orvanta::ILogInterface::Warning : Orvanta::ILogInterface::Error, text, source);
        return true;
    }
    MXCore::ILogInterface* core =
        MXCore::BaseInstancesFactory::instance() ? MXCore::DefaultCoreLogger() : nullptr;
    if (core == nullptr) return false;
    core->log(warning ? MXCore::Severity::Warning : MXCore::Severity::Error, text, QList<QString>{source},
              false);
    return true;
}
