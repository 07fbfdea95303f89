#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MarloxSupportCommon {
class XmlField;
}

namespace MXCore {

struct CalculationContext;
class Context;

// The value of a property for the job of a calculation context.
class VANDREL_EXPORT MarloxFieldValueEngine {
public:
    // Until evaluation is built this answers the stored text, which is the
    // answer for a property that asks for no evaluation. It never fails.
    static QString GetCalculatedValue(const MarloxSupportCommon::XmlField& field,
                                      const CalculationContext& context, const Context& connection);
};

}  // namespace MXCore
