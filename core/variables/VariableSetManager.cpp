#include "core/variables/VariableSetManager.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include "base/core/GException.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "core/variables/VariableSetStorage.h"

namespace MXCore {

constinit GStaticSlot<VariableSetManager> VariableSetManager::mInstance;

namespace {

const QString kVariableSetsFolder = QStringLiteral("Variable Sets");

// The folder "Variable Sets" of the user's prefs folder, registered as
// the variable-sets folder; empty when the path service has none.
QString UserVariableSetsFolder() {
    try {
        const GPathName prefs = GFileSystem::GetSpecialFolder(GFileSystem::kUserPrefsFolder);
        if (prefs.IsEmpty()) return {};
        GFileSystem::SetSpecialFolder(GFileSystem::kVariableSetsFolder,
                                      GPathName(prefs, GPathName(kVariableSetsFolder.toUtf8().constData())));
        return GQt::PathToQString(GFileSystem::GetSpecialFolder(GFileSystem::kVariableSetsFolder));
    } catch (const GException&) {
        return {};
    }
}

}  // namespace

VariableSetManager::VariableSetManager(const QList<QString>& folders)
    : mStorage(std::make_unique<VariableSetStorage>(folders)) {
    mStorage->AddVariableSets(LoadMarloxVariableSets(mLibraryDefinitions));
}

VariableSetManager::~VariableSetManager() = default;

VariableSetManager* VariableSetManager::GetInstance() {
    if (VariableSetManager* manager = mInstance.load(std::memory_order_acquire)) return manager;
    static QMutex creation;
    QMutexLocker hold(&creation);
    if (VariableSetManager* manager = mInstance.load(std::memory_order_acquire)) return manager;
    const QString folder = UserVariableSetsFolder();
    auto* manager = new VariableSetManager(folder.isEmpty() ? QList<QString>{} : QList<QString>{folder});
    mInstance.store(manager, std::memory_order_release);
    return manager;
}

bool VariableSetManager::ParseMarloxVariableDepot(QList<VariableDefinition>& definitions,
                                                  QMap<QString, QString>& descriptions,
                                                  LibraryDefinitionMap& libraries) {
    return ReadVariableDepot(VARIABLE_DEPOT_RESOURCE, definitions, descriptions, libraries);
}

QList<QSharedPointer<VariableSet>> VariableSetManager::LoadMarloxVariableSets(
    LibraryDefinitionMap& libraries) {
    QList<VariableDefinition> definitions;
    QMap<QString, QString> descriptions;
    if (!ParseMarloxVariableDepot(definitions, descriptions, libraries)) {
        libraries.clear();
        return {};
    }
    return ToVariableSets(definitions, descriptions);
}

QList<QSharedPointer<VariableSet>> VariableSetManager::ToVariableSets(
    const QList<VariableDefinition>& definitions, const QMap<QString, QString>& descriptions) {
    QMap<QString, QList<QSharedPointer<VariableDefinitionWrapper>>> groups;
    for (const VariableDefinition& definition : definitions) {
        auto wrapper = QSharedPointer<VariableDefinitionWrapper>::create(definition);
        groups[wrapper->GetGroupName()].append(wrapper);
    }
    QList<QSharedPointer<VariableSet>> sets;
    sets.reserve(groups.size());
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        auto set = QSharedPointer<VariableSet>::create();
        set->SetName(it.key());
        set->SetDescription(descriptions.value(it.key()));
        set->SetVariables(it.value());
        sets.append(set);
    }
    return sets;
}

QSharedPointer<VariableDefinitionWrapper> VariableSetManager::GetVariable(const QString& fullName) {
    const QSharedPointer<VariableSet> set = mStorage->GetVariableSet(GetVariableGroupName(fullName));
    return set ? set->GetVariablePrivate(GetVariableShortName(fullName)) : nullptr;
}

QSharedPointer<IVariable> VariableSetManager::GetVariable(const QString& setName,
                                                          const QString& variableName) {
    const QSharedPointer<VariableSet> set = mStorage->GetVariableSet(setName);
    if (!set) return {};
    const IVariableSet& asInterface = *set;
    return asInterface.GetVariable(variableName);
}

bool VariableSetManager::HasVariable(const QString& fullName) {
    return !GetVariable(GetVariableGroupName(fullName), GetVariableShortName(fullName)).isNull();
}

QSharedPointer<VariableSet> VariableSetManager::GetVariableSet(const QString& name) {
    return mStorage->GetVariableSet(name);
}

QStringList VariableSetManager::GetVariableSetNames() {
    QStringList names;
    for (const QSharedPointer<VariableSet>& set : mStorage->GetVariableSets()) names.append(set->GetName());
    return names;
}

QStringList VariableSetManager::GetAvailableVariableSets() {
    QStringList names;
    for (const QSharedPointer<VariableSet>& set : mStorage->GetVariableSets())
        if (!set->GetFilePath().isEmpty()) names.append(set->GetName());
    return names;
}

bool VariableSetManager::GetLibraryDefinition(const QString& name, bool readOnly,
                                              LibraryDefinition& definition) const {
    const QString key = name.toLower();
    auto found = mLibraryDefinitions.constFind({key, readOnly});
    if (found == mLibraryDefinitions.constEnd() && readOnly)
        found = mLibraryDefinitions.constFind({key, false});
    if (found == mLibraryDefinitions.constEnd()) return false;
    definition.Name = found->Name;
    definition.Script = found->Script;
    definition.ReadOnly = found->ReadOnly;
    return true;
}

}  // namespace MXCore
