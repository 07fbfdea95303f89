#pragma once

#include <QString>
#include <QVariant>

#include "core/runtime/VandrelExport.h"

namespace MarloxSupportCommon {
class MarloxFields;
class XmlField;
}  // namespace MarloxSupportCommon

namespace MXCore {

struct CalculationContext;
class Context;
class Flow;
class IJT;
class ILogInterface;

// The values of properties calculated for the job of a calculation context
// by the host's evaluators, chosen by the property's subtype. Nothing here
// throws or keeps state; a calculation without a value gives an invalid
// variant.
class VANDREL_EXPORT MarloxFieldValueEngine {
public:
    // Every field of the description in place: a value becomes the field's
    // text, a missing one empties a calculated field. False, changing
    // nothing, for a description without root.
    static bool CalculateMarloxFields(MarloxSupportCommon::MarloxFields& description,
                                      const CalculationContext& context, const Context& connection);
    // The field's calculated value as text; its stored text where nothing
    // calculates it.
    static QString GetCalculatedValue(const MarloxSupportCommon::XmlField& field,
                                      const CalculationContext& context, const Context& connection);
    // parseScript: a "scriptexp" value is a script-expression description
    // to read first, not the script itself.
    static QVariant GetCalculatedDynamicValue(const QString& subtype, const QString& value,
                                              const QString& tagName, const QString& localizedTagName,
                                              const CalculationContext& context, const Context& connection,
                                              QString& error, bool parseScript);
    static QVariant GetCalculatedDynamicValue(const QString& subtype, const QString& value,
                                              const QString& tagName, const QString& localizedTagName,
                                              const CalculationContext& context, const Context& connection,
                                              bool parseScript);

private:
    static QVariant CalculateBySubtype(const QString& subtype, const QString& value, const QString& tagName,
                                       const QString& localizedTagName, const Flow* flow,
                                       const QString& elementId, const IJT* ticket, ILogInterface* logger,
                                       const Context& connection, QString& error);
};

}  // namespace MXCore
