#include "core/variables/NodeJSScriptExpressionProcessor.h"

#include <QMetaType>
#include <cstdlib>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/variables/VariableMessages.h"

std::atomic<NodeJSScriptExpressionProcessor*> NodeJSScriptExpressionProcessor::mInstance{nullptr};

namespace {

// The installed processor goes with the library's other statics at exit.
[[maybe_unused]] const int kProcessorExitAction =
    std::atexit([] { delete NodeJSScriptExpressionProcessor::mInstance.exchange(nullptr); });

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
