#pragma once

#include "core/runtime/VandrelExport.h"
#include "core/runtime/services/BaseFileHandler.h"

namespace MXCore {

// The default file handler: every file operation as the framework does it;
// the host's own operations answer nothing.
class VANDREL_EXPORT SimpleFileHandler : public BaseFileHandler {
public:
    QString hostPath(const QFileInfo& entry) override;  // the entry's absolute file path
    void hostAction(const QString& path) override;
    void hostSecondAction(const QString& path) override;
    bool hostQuery(const QString& path) override;
    void hostThirdAction(const QString& path) override;
};

}  // namespace MXCore
