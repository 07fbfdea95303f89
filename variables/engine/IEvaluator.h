#pragma once

#include <QString>
#include <QVariant>

// How the variables engine hands text with variables and script expressions
// to the host. The context is the host's own pointer, passed on unread.
class IEvaluator {
public:
    virtual QVariant EvaluateTextWithVariables(const QString& text, void* context) = 0;
    virtual QVariant EvaluateScriptExpression(const QString& expression, void* context) = 0;
    virtual ~IEvaluator();
};
