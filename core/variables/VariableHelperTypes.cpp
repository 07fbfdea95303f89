// The type of a variable written in a text, from its definition.
#include "core/variables/CachingVariableParser.h"
#include "core/variables/VariableHelper.h"
#include "core/variables/VariableSet.h"
#include "core/variables/VariableSetManager.h"

namespace MXCore {

bool VariableHelper::getVariableType(const QString& text, int& type) {
    Variable variable;
    QList<VariableError> errors;
    if (!CachingVariableParser::GetInstance()->GetParsedVariable(text, variable, errors)) return false;
    VariableSetManager* manager = VariableSetManager::GetInstance();
    if (!manager) return false;
    const QSharedPointer<VariableDefinitionWrapper> definition = manager->GetVariable(variable.name);
    if (!definition) return false;
    type = definition->GetVariableDefinition().Type;
    return true;
}

}  // namespace MXCore
