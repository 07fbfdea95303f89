#include "core/runtime/services/BaseScriptExpressionEvaluator.h"

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseScriptExpressionEvaluator::~BaseScriptExpressionEvaluator() = default;

BaseScriptExpressionEvaluator* BaseScriptExpressionEvaluator::instance() {
    return ServiceInstance<BaseScriptExpressionEvaluator,
                           &BaseInstancesFactory::createScriptExpressionEvaluator>();
}

bool SimpleScriptExpressionEvaluator::isAvailable() { return false; }

QVariant SimpleScriptExpressionEvaluator::evaluate(const QString&, Flow*, const QString&, IJT*, QString*,
                                                   ILogInterface*, const Context&) {
    return {};
}

QVariant SimpleScriptExpressionEvaluator::evaluate(const QString&, void*) { return {}; }

}  // namespace MXCore
