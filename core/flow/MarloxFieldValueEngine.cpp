#include "core/flow/MarloxFieldValueEngine.h"

#include "core/fields/XmlField.h"

namespace MXCore {

QString MarloxFieldValueEngine::GetCalculatedValue(const MarloxSupportCommon::XmlField& field,
                                                   const CalculationContext&, const Context&) {
    return field.GetValue();
}

}  // namespace MXCore
