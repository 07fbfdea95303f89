#pragma once

#include <QString>
#include <QVariant>
#include <optional>

#include "base/core/GStaticSlot.h"
#include "core/runtime/VandrelExport.h"
#include "core/variables/CalculationContext.h"

// The host's evaluator of Node.js script expressions. The host stores its
// processor in mInstance at start-up, before any flow runs; the slot then
// owns it. Without one, Node.js expressions are not evaluated.
class VANDREL_EXPORT NodeJSScriptExpressionProcessor {
public:
    NodeJSScriptExpressionProcessor() = default;
    virtual ~NodeJSScriptExpressionProcessor();
    NodeJSScriptExpressionProcessor(const NodeJSScriptExpressionProcessor&) = delete;
    NodeJSScriptExpressionProcessor& operator=(const NodeJSScriptExpressionProcessor&) = delete;

    // The value as text; a null text, after an error through the context's
    // logger (the default one without), when it does not convert.
    virtual QString Calculate(const QString& expression, const MXCore::CalculationContext& context);
    // The value as a truth value; none, after an error, when it does not
    // convert.
    virtual std::optional<bool> CalculateBoolean(const QString& expression,
                                                 const MXCore::CalculationContext& context);
    // The host's evaluation: the raw result.
    virtual QVariant CalculateValue(const QString& expression, const MXCore::CalculationContext& context) = 0;

    // The installed processor, or null; makes none.
    static NodeJSScriptExpressionProcessor* GetInstance();
    static GStaticSlot<NodeJSScriptExpressionProcessor> mInstance;
};
