#pragma once

#include "base/filehandler/ILogInterface.h"
#include "core/runtime/VandrelExport.h"

namespace MXCore {

// The file handler framework's logger that hands every message to the
// core's default logger: the severity number unchanged, the source as the
// argument text. Hosts install it with initializeBasicQt.
class VANDREL_EXPORT BasicQtLogger : public Orvanta::ILogInterface {
public:
    BasicQtLogger();
    ~BasicQtLogger() override;

    void log(Severity severity, const QString& message, const QString& source) override;
};

}  // namespace MXCore
