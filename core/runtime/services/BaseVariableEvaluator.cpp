#include "core/runtime/services/BaseVariableEvaluator.h"

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseVariableEvaluator::~BaseVariableEvaluator() = default;

BaseVariableEvaluator* BaseVariableEvaluator::instance() {
    return ServiceInstance<BaseVariableEvaluator, &BaseInstancesFactory::createVariableEvaluator>();
}

QString SimpleVariableEvaluator::evaluateText(const QString&, const QString&, Flow*, const QString&, IJT*,
                                              ILogInterface*, const Context&, DataEscaper*) {
    return {};
}

QVariant SimpleVariableEvaluator::evaluateValue(const QString&, Flow*, const QString&, IJT*, ILogInterface*,
                                                const QString&, const Context&) {
    return {};
}

QString SimpleVariableEvaluator::evaluateCondition(const QString&, const QString&, Flow*, const QString&,
                                                   IJT*, ILogInterface*, const Context&) {
    return {};
}

bool SimpleVariableEvaluator::runDatabaseRequest(const QString&, Flow*, IJT*, const QVariant&, const Context&,
                                                 QList<QString>&, QString&) {
    return false;
}

QString SimpleVariableEvaluator::evaluateTextWithVariables(const QString&, void*, bool) { return {}; }

}  // namespace MXCore
