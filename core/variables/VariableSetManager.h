#pragma once

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "base/core/GStaticSlot.h"
#include "core/runtime/VandrelExport.h"
#include "core/variables/VariableDefinition.h"
#include "core/variables/VariableDepot.h"
#include "core/variables/VariableSet.h"
#include "variables/engine/GvValue.h"

class GvVariableSet;

// The host's evaluation context of one job. The host defines it; the
// library passes it by reference and keeps only its address, in the host
// environment of the engines it runs.
struct EvaluationEnvironment;

namespace MXCore {

class VariableSetStorage;

// The process-wide registry of the variables that text properties may name:
// the depot's variables, one set per group, and the sets of the
// variable-set files in a list of folders, all kept by one storage, which
// follows the files at every lookup. Full names are the group or set name,
// ".", and the variable's name; lookups ignore case.
class VANDREL_EXPORT VariableSetManager {
public:
    explicit VariableSetManager(const QList<QString>& folders);
    virtual ~VariableSetManager();
    VariableSetManager(const VariableSetManager&) = delete;
    VariableSetManager& operator=(const VariableSetManager&) = delete;

    // The process-wide manager, held by the slot. A host may store one of
    // its own before first use; otherwise the first call makes one over the
    // folder "Variable Sets" of the user's prefs folder (special folder 35),
    // which it registers as special folder 51.
    static GStaticSlot<VariableSetManager> mInstance;
    static VariableSetManager* GetInstance();

    // The depot's sets, the library functions filled in; both empty when
    // the depot cannot be read.
    static QList<QSharedPointer<VariableSet>> LoadMarloxVariableSets(LibraryDefinitionMap& libraries);
    // One set per group (the text before the first "."), in ascending order
    // of the group names, each with the description the map has for it.
    static QList<QSharedPointer<VariableSet>> ToVariableSets(const QList<VariableDefinition>& definitions,
                                                             const QMap<QString, QString>& descriptions);
    // Reads the built-in depot.
    static bool ParseMarloxVariableDepot(QList<VariableDefinition>& definitions,
                                         QMap<QString, QString>& descriptions,
                                         LibraryDefinitionMap& libraries);

    // Null when no set or variable has the name.
    QSharedPointer<VariableDefinitionWrapper> GetVariable(const QString& fullName);
    QSharedPointer<IVariable> GetVariable(const QString& setName, const QString& variableName);
    bool HasVariable(const QString& fullName);
    QSharedPointer<VariableSet> GetVariableSet(const QString& name);
    // The names of every set, in the storage's order.
    QStringList GetVariableSetNames();
    // The names of the sets read from files.
    QStringList GetAvailableVariableSets();
    // The read-only use falls back to the normal function of the name. False,
    // with the definition untouched, when there is none.
    bool GetLibraryDefinition(const QString& name, bool readOnly, LibraryDefinition& definition) const;

    // The values of the set's variables of the two host kinds, by name.
    // Variables that fail are logged and left out; a failure to set up the
    // engine (GvException 4380102 when the variables engine has not been
    // started) passes to the caller.
    static void GetEvaluatedVariables(const GvVariableSet& set, EvaluationEnvironment& environment,
                                      QMap<QString, GvVariant>& values);
    // Writes to resultPath, which must not exist, a copy of the set file in
    // which each evaluated variable is an inline constant of its value, in
    // points. False, with a warning, when anything fails, the writing of the
    // result included; the set file itself is never changed.
    static bool GetEvaluatedVariableSet(const QString& setPath, EvaluationEnvironment& environment,
                                        const QString& resultPath);
    // The value of a variable of a loaded set file; empty, with an error
    // logged, when it cannot be evaluated.
    GvVariant GetEvaluatedVariable(const QString& fullName, EvaluationEnvironment& environment);

private:
    std::unique_ptr<VariableSetStorage> mStorage;
    LibraryDefinitionMap mLibraryDefinitions;
};

}  // namespace MXCore
