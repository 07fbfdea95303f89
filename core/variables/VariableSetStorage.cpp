#include "core/variables/VariableSetStorage.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>
#include <memory>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/filehandler/GQt.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/variables/EngineSetLocks.h"
#include "core/variables/VariableMessages.h"
#include "variables/engine/GvVariableSet.h"
#include "variables/engine/GvmLib.h"

namespace MXCore {

namespace {

const QString kCannotReadVariable = QStringLiteral("Cannot read variable '%11' from variable set '%12': %13");
const QString kVariableNotInSet = QStringLiteral("the variable set lists it but does not hold it");
const QString kDuplicateFileSets = QStringLiteral(
    "Marlox detected %11 Quenlor variable sets with the same name '%12'; all variable sets must have a "
    "unique name. At the moment Marlox is using the variable set located in '%13'.");
const QString kDuplicateDepotSet = QStringLiteral(
    "Marlox detected at least one Quenlor variable set with the same name '%1' as the embedded variable "
    "set; all variable sets must have a unique name. At the moment Marlox is using the embedded variable "
    "set.");

// The file's modification time in ms since the epoch; -1 when no file is
// there. QFile answers in UTC, without the time-zone conversions of
// QFileInfo's local times, which would double the cost of a lookup.
qint64 ModificationTime(const QString& path) {
    const QDateTime time = QFile(path).fileTime(QFileDevice::FileModificationTime);
    return time.isValid() ? time.toMSecsSinceEpoch() : -1;
}

qint64 FileModificationTime(const QString& path) {
    return QFileInfo(path).isFile() ? ModificationTime(path) : -1;
}

bool IsSetFileName(const QString& name) { return name.endsWith(QLatin1String(".ovs"), Qt::CaseInsensitive); }

void Warn(const QString& message, const QList<QString>& arguments) {
    if (ILogInterface* logger = DefaultCoreLogger())
        logger->log(Severity::Warning, message, arguments, false);
}

}  // namespace

VariableSetStorage::VariableSetStorage(QStringList folders) : mFolders(std::move(folders)) {}

VariableSetStorage::~VariableSetStorage() = default;

void VariableSetStorage::AddVariableSets(const QList<QSharedPointer<VariableSet>>& sets) {
    QMutexLocker hold(&mMutex);
    QList<QSharedPointer<VariableSet>> all = mSetsByName.values();
    all += sets;
    mSetsByName = IndexByName(std::move(all));
}

VariableSetStorage::SetsByName VariableSetStorage::GetVariableSets() {
    QMutexLocker hold(&mMutex);
    bool changed = false;
    QList<QSharedPointer<VariableSet>> sets = UpdateFromFolders(changed);
    if (changed) mSetsByName = IndexByName(std::move(sets));
    return mSetsByName;
}

QSharedPointer<VariableSet> VariableSetStorage::GetVariableSet(const QString& name) {
    const SetsByName sets = GetVariableSets();
    const QList<QSharedPointer<VariableSet>> candidates = sets.values(name.toLower());
    if (candidates.isEmpty()) return {};
    if (candidates.size() == 1) return candidates.first();
    QSharedPointer<VariableSet> answer;
    for (const QSharedPointer<VariableSet>& candidate : candidates) {
        answer = candidate;
        if (candidate->GetFilePath().isEmpty()) break;
    }
    if (answer->GetFilePath().isEmpty())
        Warn(kDuplicateDepotSet, {answer->GetName()});
    else
        Warn(kDuplicateFileSets,
             {QString::number(candidates.size()), answer->GetName(), answer->GetFilePath()});
    return answer;
}

VariableSetStorage::Activity VariableSetStorage::GetActivity() const {
    QMutexLocker hold(&mMutex);
    return mActivity;
}

VariableSetStorage::SetsByName VariableSetStorage::IndexByName(QList<QSharedPointer<VariableSet>> sets) {
    sets.removeAll(QSharedPointer<VariableSet>());
    // Each insert goes before the sets of its key already held, so sets of
    // one name come out by descending path with the depot's (no path) last,
    // whatever order the cache had.
    std::stable_sort(sets.begin(), sets.end(),
                     [](const QSharedPointer<VariableSet>& a, const QSharedPointer<VariableSet>& b) {
                         return a->GetFilePath() < b->GetFilePath();
                     });
    SetsByName index;
    for (const QSharedPointer<VariableSet>& set : sets) index.insert(set->GetName().toLower(), set);
    return index;
}

QList<QSharedPointer<VariableSet>> VariableSetStorage::UpdateFromFolders(bool& changed) {
    ++mActivity.folderWalks;
    const QHash<QString, qint64> found = FindSetFiles();
    QSet<QString> pending;
    for (auto it = found.cbegin(); it != found.cend(); ++it) pending.insert(it.key());
    QList<QSharedPointer<VariableSet>> sets;
    changed = false;
    for (const QSharedPointer<VariableSet>& set : mSetsByName) {
        sets.append(RefreshSet(set, found, changed));
        pending.remove(set->GetFilePath());
    }
    // Failures of files that are gone are forgotten.
    for (auto it = mFailedFiles.begin(); it != mFailedFiles.end();)
        it = found.contains(it.key()) ? std::next(it) : mFailedFiles.erase(it);
    QStringList fresh(pending.begin(), pending.end());
    fresh.sort();
    for (const QString& path : fresh) {
        const qint64 modified = found.value(path);
        const auto failed = mFailedFiles.constFind(path);
        if (failed != mFailedFiles.constEnd() && failed.value() == modified) continue;
        QSharedPointer<VariableSet> set = LoadVariableSet(path, modified);
        if (!set) continue;
        sets.append(set);
        changed = true;
    }
    return sets;
}

QHash<QString, qint64> VariableSetStorage::FindSetFiles() const {
    QHash<QString, qint64> found;
    for (const QString& folder : mFolders) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
        // Without QDir::Hidden, dot-files and dot-folders stay out.
        QDirIterator walk(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            walk.next();
            const QFileInfo info = walk.fileInfo();
            if (!IsSetFileName(info.fileName())) continue;
            const QString path = info.absoluteFilePath();
            const qint64 modified = ModificationTime(path);
            if (modified >= 0) found.insert(path, modified);
        }
    }
    return found;
}

QSharedPointer<VariableSet> VariableSetStorage::RefreshSet(const QSharedPointer<VariableSet>& set,
                                                           const QHash<QString, qint64>& found,
                                                           bool& changed) {
    const QString path = set->GetFilePath();
    if (path.isEmpty()) return set;
    const auto walked = found.constFind(path);
    const qint64 modified = walked != found.constEnd() ? walked.value() : FileModificationTime(path);
    if (modified < 0) {
        changed = true;
        return {};
    }
    if (set->GetModificationDate().toMSecsSinceEpoch() < modified) {
        changed = true;
        return LoadVariableSet(path, modified);
    }
    return set;
}

QSharedPointer<VariableSet> VariableSetStorage::LoadVariableSet(const QString& path, qint64 modified) {
    ++mActivity.fileLoads;
    std::unique_ptr<GvVariableSet> loaded = GvmLib::LoadVariableSet(path);
    if (!loaded || !loaded->IsValid()) {
        mFailedFiles.insert(path, modified);
        return {};
    }
    mFailedFiles.remove(path);
    QSharedPointer<GvVariableSet> engineSet = ShareEngineSet(std::move(loaded));

    auto set = QSharedPointer<VariableSet>::create();
    set->SetFilePath(path);
    set->SetModificationDate(QDateTime::fromMSecsSinceEpoch(modified, Qt::UTC));
    set->SetGvVariableSet(engineSet);
    GString text;
    engineSet->GetName(text);
    const QString setName = GQt::ToQString(text);
    set->SetName(setName);
    text = GString();
    engineSet->GetDescription(text);
    set->SetDescription(GQt::ToQString(text));

    GArray<GString> names;
    engineSet->GetVariableNames(names);
    QList<QSharedPointer<VariableDefinitionWrapper>> variables;
    variables.reserve(names.GetCount());
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        const GvVariablePtr variable = engineSet->FindVariable(names[i]);
        if (!variable) {
            Warn(kCannotReadVariable, {GQt::ToQString(names[i]), setName, kVariableNotInSet});
            continue;
        }
        VariableDefinition definition = ToVariableDefinition(setName, path, *variable);
        definition.VariableSet = engineSet;
        variables.append(QSharedPointer<VariableDefinitionWrapper>::create(definition));
    }
    set->SetVariables(variables);
    return set;
}

VariableDefinition VariableSetStorage::ToVariableDefinition(const QString& setName, const QString& path,
                                                            const GvVariable& variable) {
    VariableDefinition definition;
    definition.Source = VariableSetFile;
    definition.Name = setName + QLatin1Char('.') + GQt::ToQString(variable.GetName());
    definition.Description = GQt::ToQString(variable.GetDescription());
    switch (variable.GetResultType()) {
        case GvVariableTypes::kNumber:
        case GvVariableTypes::kLength:
            definition.Type = VariableType::Rational;
            break;
        case GvVariableTypes::kString:
            definition.Type = VariableType::Text;
            break;
        case GvVariableTypes::kBoolean:
            definition.Type = VariableType::Boolean;
            break;
        default:
            _log_assert(VariableMessages::UNKNOWN_VARIABLE_TYPE, QStringLiteral("ToVariableType"));
            definition.Type = VariableType::Text;
            break;
    }
    definition.Script = path;
    return definition;
}

}  // namespace MXCore
