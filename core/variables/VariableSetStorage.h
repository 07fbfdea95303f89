#pragma once

#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "core/runtime/VandrelExport.h"
#include "core/variables/VariableSet.h"

class GvVariable;

namespace MXCore {

// The variable sets of the depot and of the variable-set files (".ovs",
// any case) found in a list of folders and their subfolders. Every request
// for sets first brings the cache in step with the folders: new files are
// read, files with a newer modification time are read again, and sets whose
// file is gone are dropped. A file that does not load is remembered with its
// modification time and read again only once that changes. Sets are never
// changed once cached; a newer file gives a new set.
class VANDREL_EXPORT VariableSetStorage {
public:
    // Every set under its name in lower case. Sets of one name stand in a
    // fixed order: those of the depot last, the others by descending file
    // path.
    using SetsByName = QMultiMap<QString, QSharedPointer<VariableSet>>;

    // What the storage has done since it was made, for diagnostics.
    struct Activity {
        qint64 folderWalks = 0;
        qint64 fileLoads = 0;
    };

    explicit VariableSetStorage(QStringList folders);
    virtual ~VariableSetStorage();
    VariableSetStorage(const VariableSetStorage&) = delete;
    VariableSetStorage& operator=(const VariableSetStorage&) = delete;

    // Adds sets, the depot's among them; null entries are skipped.
    void AddVariableSets(const QList<QSharedPointer<VariableSet>>& sets);
    // The cache, brought up to date with the folders first.
    SetsByName GetVariableSets();
    // The set of a name, ignoring case, or null. Of several sets of one
    // name, the depot's is chosen, else the one whose file path sorts first;
    // each such lookup logs a warning.
    QSharedPointer<VariableSet> GetVariableSet(const QString& name);

    Activity GetActivity() const;

private:
    static SetsByName IndexByName(QList<QSharedPointer<VariableSet>> sets);
    QList<QSharedPointer<VariableSet>> UpdateFromFolders(bool& changed);
    // The set files below the folders, with their modification times.
    QHash<QString, qint64> FindSetFiles() const;
    QSharedPointer<VariableSet> RefreshSet(const QSharedPointer<VariableSet>& set,
                                           const QHash<QString, qint64>& found, bool& changed);
    // Null when the file does not load; the failure is then remembered.
    QSharedPointer<VariableSet> LoadVariableSet(const QString& path, qint64 modified);
    static VariableDefinition ToVariableDefinition(const QString& setName, const QString& path,
                                                   const GvVariable& variable);

    mutable QMutex mMutex;
    SetsByName mSetsByName;
    QStringList mFolders;
    // Files that did not load, with their modification time then (ms since
    // the epoch).
    QHash<QString, qint64> mFailedFiles;
    Activity mActivity;
};

}  // namespace MXCore
