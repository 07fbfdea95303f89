// The evaluation of variable-set files through the variables engine, for
// the variable set manager.
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <optional>

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/core/GUnit.h"
#include "base/filehandler/GQt.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/variables/EngineSetLocks.h"
#include "core/variables/VariableSetManager.h"
#include "presets/database/GfmAcquiredFile.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/GvVariableSet.h"
#include "variables/engine/GvmLib.h"
#include "variables/engine/GxfXmlPresetFile.h"

namespace MXCore {

namespace {

const QString kEvaluated = QStringLiteral("Evaluated variable '%11' from variable set '%12': %13");
const QString kCannotEvaluateInSet =
    QStringLiteral("Cannot evaluate variable '%11' from variable set '%12': %13");
const QString kSetPathInvalid =
    QStringLiteral("Cannot evaluate variable set: variable set path '%1' is invalid");
const QString kResultPathEmpty = QStringLiteral("Cannot evaluate variable set '%1': result path is empty");
const QString kResultPathExists =
    QStringLiteral("Cannot evaluate variable set: result path '%1' already exists");
const QString kSetNotValid =
    QStringLiteral("Cannot evaluate variable set '%1': the variable set is not valid");
const QString kSetFailed = QStringLiteral("Cannot evaluate variable set '%11': %12");
const QString kResultNotWritten = QStringLiteral(
    "Cannot evaluate variable set '%11': the result could not "
    "be written to '%12'");
const QString kSetNotLoaded =
    QStringLiteral("Cannot evaluate variable '%11': variable set '%12' is not loaded");

using EvaluatedSetFile = GfmAcquiredFileT<GxfXmlPresetFile<GvVariableSet>>;

void Log(Severity severity, const QString& message, const QList<QString>& arguments) {
    if (ILogInterface* logger = DefaultCoreLogger()) logger->log(severity, message, arguments, false);
}

QString SetName(const GvVariableSet& set) {
    GString name;
    set.GetName(name);
    return GQt::ToQString(name);
}

QString MessageOf(const GException& exception) { return GQt::ToQString(exception.GetMessageText()); }

// Something, a dangling link included, is at the path.
bool Occupied(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Holds the lock of a set that the storage shares, for the time of one
// evaluation; other sets have no lock.
class SetGuard {
public:
    explicit SetGuard(const GvVariableSet& set) {
        if (QRecursiveMutex* lock = EngineSetLock(&set)) hold.emplace(lock);
    }

private:
    std::optional<QMutexLocker<QRecursiveMutex>> hold;
};

}  // namespace

void VariableSetManager::GetEvaluatedVariables(const GvVariableSet& set, EvaluationEnvironment& environment,
                                               QMap<QString, GvVariant>& values) {
    values.clear();
    const QString setName = SetName(set);
    const SetGuard guard(set);
    // The engine reads the set and never changes it.
    GvVariableEngine engine(const_cast<GvVariableSet*>(&set));
    GvmLib::SetEvaluationContext(engine, &environment);
    GArray<GString> names;
    set.GetVariableNames(names);
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        const GvVariablePtr variable = set.FindVariable(names[i]);
        if (!variable || GvmLib::GetHostSourceKind(*variable) == GvmLib::kNotHost) continue;
        const QString name = GQt::ToQString(names[i]);
        try {
            const GvVariant value = engine.Evaluate(names[i]);
            Log(Severity::Debug, kEvaluated, {name, setName, GQt::ToQString(value.ToString())});
            values.insert(name, value);
        } catch (const GException& exception) {
            Log(Severity::Warning, kCannotEvaluateInSet, {name, setName, MessageOf(exception)});
        }
    }
}

bool VariableSetManager::GetEvaluatedVariableSet(const QString& setPath, EvaluationEnvironment& environment,
                                                 const QString& resultPath) {
    if (setPath.isEmpty() || !QFileInfo::exists(setPath)) {
        Log(Severity::Warning, kSetPathInvalid, {setPath});
        return false;
    }
    if (resultPath.isEmpty()) {
        Log(Severity::Warning, kResultPathEmpty, {setPath});
        return false;
    }
    if (Occupied(resultPath)) {
        Log(Severity::Warning, kResultPathExists, {resultPath});
        return false;
    }
    try {
        EvaluatedSetFile acquired(GQt::ToGPathName(setPath, false));
        acquired.SetPresetFile(
            std::make_unique<GxfXmlPresetFile<GvVariableSet>>(acquired.GetWorkingPath(), false));
        if (!acquired.IsValid()) {
            Log(Severity::Warning, kSetNotValid, {setPath});
            return false;
        }
        GvVariableSet& set = acquired.GetPresetFile()->GetPreset();
        QMap<QString, GvVariant> values;
        GetEvaluatedVariables(set, environment, values);
        GArray<GString> names;
        set.GetVariableNames(names);
        const GString points = GUnit::GetName(GUnit::kPoints);
        for (int32_t i = 0; i < names.GetCount(); ++i) {
            const auto value = values.constFind(GQt::ToQString(names[i]));
            if (value == values.constEnd()) continue;
            set.SetSourceType(names[i], GvVariableTypeIds::kInline);
            set.SetValue(names[i], *value);
            set.SetDefaultUnit(names[i], points);
        }
        // A result made meanwhile is not replaced.
        if (Occupied(resultPath)) {
            Log(Severity::Warning, kResultPathExists, {resultPath});
            return false;
        }
        acquired.SetOriginalPath(GQt::ToGPathName(resultPath, false));
        if (!acquired.Commit()) {
            Log(Severity::Warning, kResultNotWritten, {setPath, resultPath});
            return false;
        }
        return true;
    } catch (const GException& exception) {
        Log(Severity::Warning, kSetFailed, {setPath, MessageOf(exception)});
        return false;
    }
}

GvVariant VariableSetManager::GetEvaluatedVariable(const QString& fullName,
                                                   EvaluationEnvironment& environment) {
    const QSharedPointer<VariableDefinitionWrapper> wrapper = GetVariable(fullName);
    if (!wrapper) return {};
    const VariableDefinition& definition = wrapper->GetVariableDefinition();
    const QString shortName = GetVariableShortName(definition.Name);
    if (shortName.isEmpty()) return {};
    const QSharedPointer<GvVariableSet> set = definition.VariableSet;
    if (!set) {
        Log(Severity::Error, kSetNotLoaded, {definition.Name, definition.Script});
        return {};
    }
    const SetGuard guard(*set);
    std::optional<GvVariableEngine> engine;
    try {
        engine.emplace(set.data());
        GvmLib::SetEvaluationContext(*engine, &environment);
    } catch (const GException& exception) {
        Log(Severity::Error, kCannotEvaluateInSet,
            {definition.Name, definition.Script, MessageOf(exception)});
        return {};
    }
    try {
        return engine->Evaluate(GQt::ToGString(shortName, false));
    } catch (const GException& exception) {
        Log(Severity::Error, kCannotEvaluateInSet, {shortName, SetName(*set), MessageOf(exception)});
        return {};
    }
}

}  // namespace MXCore
