#pragma once

#include "variables/engine/IEvaluator.h"

// Hands the variables engine's evaluations to the host's variable and
// script-expression evaluators; the context is passed on unread.
class EvaluatorTextWithVariables : public IEvaluator {
public:
    QVariant EvaluateTextWithVariables(const QString& text, void* context) override;
    QVariant EvaluateScriptExpression(const QString& expression, void* context) override;
};
