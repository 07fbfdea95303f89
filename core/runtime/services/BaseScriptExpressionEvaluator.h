#pragma once

#include <QString>
#include <QVariant>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class Context;
class Flow;
class IJT;
class ILogInterface;

// Evaluates the script expressions of property values. Callers ask
// isAvailable first.
class VANDREL_EXPORT BaseScriptExpressionEvaluator {
public:
    BaseScriptExpressionEvaluator() = default;
    virtual ~BaseScriptExpressionEvaluator();
    BaseScriptExpressionEvaluator(const BaseScriptExpressionEvaluator&) = delete;
    BaseScriptExpressionEvaluator& operator=(const BaseScriptExpressionEvaluator&) = delete;

    virtual bool isAvailable() = 0;
    // flow, ticket and logger may be null.
    virtual QVariant evaluate(const QString& expression, Flow* flow, const QString& objectId, IJT* ticket,
                              QString* text, ILogInterface* logger, const Context& context) = 0;
    // For the variables engine; evaluationContext is the engine's own.
    virtual QVariant evaluate(const QString& expression, void* evaluationContext) = 0;

    static BaseScriptExpressionEvaluator* instance();
};

// Not available; evaluates to nothing.
class VANDREL_EXPORT SimpleScriptExpressionEvaluator : public BaseScriptExpressionEvaluator {
public:
    bool isAvailable() override;
    QVariant evaluate(const QString& expression, Flow* flow, const QString& objectId, IJT* ticket,
                      QString* text, ILogInterface* logger, const Context& context) override;
    QVariant evaluate(const QString& expression, void* evaluationContext) override;
};

}  // namespace MXCore
