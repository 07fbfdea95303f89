#include "core/variables/NodeJSScriptExpressionProcessor.h"

#include <QMetaType>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/variables/VariableMessages.h"

constinit GStaticSlot<NodeJSScriptExpressionProcessor> NodeJSScriptExpressionProcessor::mInstance;

namespace {

template <class T>
bool Converts(const QVariant& value) {
    return QMetaType::canConvert(value.metaType(), QMetaType::fromType<T>());
}

void LogError(const MXCore::CalculationContext& context, const QString& message) {
    MXCore::ILogInterface* logger = context.logger ? context.logger : MXCore::DefaultCoreLogger();
    if (logger) logger->log(MXCore::Severity::Error, message, false);
}

}  // namespace

NodeJSScriptExpressionProcessor::~NodeJSScriptExpressionProcessor() = default;

NodeJSScriptExpressionProcessor* NodeJSScriptExpressionProcessor::GetInstance() { return mInstance.load(); }

QString NodeJSScriptExpressionProcessor::Calculate(const QString& expression,
                                                   const MXCore::CalculationContext& context) {
    const QVariant value = CalculateValue(expression, context);
    if (Converts<QString>(value)) return value.toString();
    LogError(context, MXCore::VariableMessages::NODEJS_NOT_A_STRING);
    return QString();
}

std::optional<bool> NodeJSScriptExpressionProcessor::CalculateBoolean(
    const QString& expression, const MXCore::CalculationContext& context) {
    const QVariant value = CalculateValue(expression, context);
    if (Converts<bool>(value)) return value.toBool();
    LogError(context, MXCore::VariableMessages::NODEJS_NOT_A_BOOL);
    return std::nullopt;
}
