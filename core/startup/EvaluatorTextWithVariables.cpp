#include "core/startup/EvaluatorTextWithVariables.h"

#include "core/runtime/services/BaseScriptExpressionEvaluator.h"
#include "core/runtime/services/BaseVariableEvaluator.h"

QVariant EvaluatorTextWithVariables::EvaluateTextWithVariables(const QString& text, void* context) {
    MXCore::BaseVariableEvaluator* evaluator = MXCore::BaseVariableEvaluator::instance();
    if (evaluator == nullptr) return QVariant(QString());
    return QVariant(evaluator->evaluateTextWithVariables(text, context, false));
}

QVariant EvaluatorTextWithVariables::EvaluateScriptExpression(const QString& expression, void* context) {
    MXCore::BaseScriptExpressionEvaluator* evaluator = MXCore::BaseScriptExpressionEvaluator::instance();
    if (evaluator == nullptr) return QVariant();
    return evaluator->evaluate(expression, context);
}
