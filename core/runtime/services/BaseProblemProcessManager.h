#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// Knows which flow elements have a problem process; such an element counts
// as not enabled.
class VANDREL_EXPORT BaseProblemProcessManager {
public:
    BaseProblemProcessManager() = default;
    virtual ~BaseProblemProcessManager();
    BaseProblemProcessManager(const BaseProblemProcessManager&) = delete;
    BaseProblemProcessManager& operator=(const BaseProblemProcessManager&) = delete;

    virtual bool hasProblemProcess(const QString& flow, const QString& elementId) = 0;

    static BaseProblemProcessManager* instance();
};

// No element has a problem process.
class VANDREL_EXPORT SimpleProblemProcessManager : public BaseProblemProcessManager {
public:
    bool hasProblemProcess(const QString& flow, const QString& elementId) override;
};

}  // namespace MXCore
