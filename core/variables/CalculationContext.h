#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class Flow;
class IJT;
class ILogInterface;

// What one calculation runs against, handed unchanged to the host's
// evaluators. The ticket and the logger may be null.
struct VANDREL_EXPORT CalculationContext {
    const Flow* flow = nullptr;
    const IJT* ticket = nullptr;
    ILogInterface* logger = nullptr;
    QString elementId;
    // Passed through untouched; empty where the caller has none.
    QString extraText1;
    QString extraText2;
};

}  // namespace MXCore
