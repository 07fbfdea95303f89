#include "core/variables/LocationInfo.h"

#include <QList>
#include <utility>

#include "core/variables/VariableHelper.h"
#include "core/vocabulary/XMLKey.h"
#include "core/vocabulary/XMLValues.h"

namespace MXCore {

namespace {

const QString kMetadataPrefix = QStringLiteral("Metadata.");

}  // namespace

LocationInfo::LocationInfo(const Variable& variable) { FromVariable(variable); }

LocationInfo::LocationInfo(const QString& text) {
    Variable found;
    QList<VariableError> errors;
    QList<Variable> variables;
    int start = 0;
    int end = 0;
    if (VariableHelper::validateTextProperty(text, 0, found, errors, start, end, variables) &&
        !variables.isEmpty())
        FromVariable(variables.first());
}

void LocationInfo::FromVariable(const Variable& variable) {
    dataset = variable.getArgValue(XMLKey::MD_DATASET, QString());
    model = variable.getArgValue(XMLKey::MD_MODEL, QString());
    path = variable.getArgValue(XMLKey::MD_XPATH_EXP, QString());
    // The section between the first and the second dot, whatever the group.
    variableName = variable.name.section(u'.', 1, 1);
}

Variable LocationInfo::ToVariable() const {
    Variable variable;
    variable.name = kMetadataPrefix + variableName;
    const QString writtenModel = model == XMLValues::DATASET_MODEL_AUTOMATIC ? QString() : model;
    const std::pair<const QString*, const QString*> arguments[] = {
        {&XMLKey::MD_DATASET, &dataset}, {&XMLKey::MD_MODEL, &writtenModel}, {&XMLKey::MD_XPATH_EXP, &path}};
    for (const auto& [name, value] : arguments) {
        Argument argument;
        argument.name = *name;
        argument.value = *value;
        variable.arguments.append(argument);
    }
    return variable;
}

QString LocationInfo::ToString() const { return ToVariable().formatVariableAsText(); }

bool LocationInfo::IsEmpty() const {
    return dataset.isEmpty() && (model.isEmpty() || model == XMLValues::DATASET_MODEL_AUTOMATIC) &&
           path.isEmpty();
}

bool LocationInfo::IsValidInfo() const {
    if (variableName.isEmpty()) return false;
    if (!dataset.isEmpty()) {
        for (const QString* known :
             {&XMLValues::DATASET_MODEL_XMP, &XMLValues::DATASET_MODEL_XML, &XMLValues::DATASET_MODEL_JDF,
              &XMLValues::DATASET_MODEL_OPAQUE, &XMLValues::DATASET_MODEL_JSON})
            if (model.compare(*known, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    return model.isEmpty() || model == XMLValues::DATASET_MODEL_AUTOMATIC ||
           model == XMLValues::DATASET_MODEL_XMP;
}

void LocationInfo::Clear() {
    dataset.clear();
    model.clear();
    path.clear();
    variableName.clear();
}

}  // namespace MXCore
