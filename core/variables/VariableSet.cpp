#include "core/variables/VariableSet.h"

namespace MXCore {

QString GetVariableGroupName(const QString& fullName) {
    const qsizetype dot = fullName.indexOf(u'.');
    return dot < 0 ? fullName : fullName.left(dot);
}

QString GetVariableShortName(const QString& fullName) {
    const qsizetype dot = fullName.indexOf(u'.');
    return dot < 0 ? QString() : fullName.mid(dot + 1);
}

IVariable::~IVariable() = default;

IVariableSet::~IVariableSet() = default;

VariableDefinitionWrapper::VariableDefinitionWrapper(const VariableDefinition& definition)
    : mDefinition(definition) {}

QString VariableDefinitionWrapper::GetName() const { return GetVariableShortName(mDefinition.Name); }

QString VariableDefinitionWrapper::GetDescription() const { return mDefinition.Description; }

int VariableDefinitionWrapper::GetType() const { return mDefinition.Type; }

bool VariableDefinitionWrapper::GetIndexed() const { return mDefinition.Indexed; }

bool VariableDefinitionWrapper::GetDeprecated() const { return mDefinition.Deprecated; }

QStringList VariableDefinitionWrapper::GetArguments() const { return mDefinition.Arguments; }

QStringList VariableDefinitionWrapper::GetRequiredArguments() const { return mDefinition.RequiredArguments; }

QString VariableDefinitionWrapper::GetFullName() const { return mDefinition.Name; }

QString VariableDefinitionWrapper::GetGroupName() const { return GetVariableGroupName(mDefinition.Name); }

VariableDefinition& VariableDefinitionWrapper::GetVariableDefinition() { return mDefinition; }

QString VariableSet::GetName() const { return mName; }

void VariableSet::SetName(const QString& name) { mName = name; }

QString VariableSet::GetDescription() const { return mDescription; }

void VariableSet::SetDescription(const QString& description) { mDescription = description; }

QString VariableSet::GetFilePath() const { return mFilePath; }

void VariableSet::SetFilePath(const QString& path) { mFilePath = path; }

QDateTime VariableSet::GetModificationDate() const { return mModificationDate; }

void VariableSet::SetModificationDate(const QDateTime& date) { mModificationDate = date; }

QSharedPointer<GvVariableSet> VariableSet::GetGvVariableSet() const { return mGvVariableSet; }

void VariableSet::SetGvVariableSet(const QSharedPointer<GvVariableSet>& set) { mGvVariableSet = set; }

void VariableSet::SetVariables(const QList<QSharedPointer<VariableDefinitionWrapper>>& variables) {
    mVariables.clear();
    for (const auto& variable : variables)
        if (variable) mVariables.insert(variable->GetName().toLower(), variable);
}

QList<QSharedPointer<IVariable>> VariableSet::GetVariables(const Filter& filter) const {
    QList<QSharedPointer<IVariable>> result;
    result.reserve(mVariables.size());
    for (const auto& variable : mVariables)
        if (!filter || filter(*variable)) result.append(variable);
    return result;
}

QList<QSharedPointer<IVariable>> VariableSet::GetVariables() const { return GetVariables(Filter()); }

QStringList VariableSet::GetVariableNames(const Filter& filter) const {
    QStringList result;
    result.reserve(mVariables.size());
    for (const auto& variable : mVariables)
        if (!filter || filter(*variable)) result.append(variable->GetName());
    return result;
}

QStringList VariableSet::GetVariableNames() const { return GetVariableNames(Filter()); }

QSharedPointer<IVariable> VariableSet::GetVariable(const QString& name) const {
    return GetVariablePrivate(name);
}

QSharedPointer<VariableDefinitionWrapper> VariableSet::GetVariablePrivate(const QString& name) const {
    return mVariables.value(name.toLower());
}

}  // namespace MXCore
