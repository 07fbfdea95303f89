#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/runtime/VandrelExport.h"
#include "core/variables/VariableDefinition.h"

class GvVariableSet;

namespace MXCore {

// "Job.Name" has the group "Job" and the short name "Name"; the split is at
// the first dot, so "A.B.C" is "A" and "B.C". A name without a dot is all
// group and no short name.
VANDREL_EXPORT QString GetVariableGroupName(const QString& fullName);
VANDREL_EXPORT QString GetVariableShortName(const QString& fullName);

// A variable as the host sees it.
class VANDREL_EXPORT IVariable {
public:
    virtual ~IVariable();
    // The short name.
    virtual QString GetName() const = 0;
    virtual QString GetDescription() const = 0;
    // A VariableType value.
    virtual int GetType() const = 0;
    virtual bool GetIndexed() const = 0;
    virtual bool GetDeprecated() const = 0;
    virtual QStringList GetArguments() const = 0;
    virtual QStringList GetRequiredArguments() const = 0;
};

// A group of variables as the host sees it.
class VANDREL_EXPORT IVariableSet {
public:
    using Filter = std::function<bool(const IVariable&)>;

    virtual ~IVariableSet();
    virtual QString GetName() const = 0;
    virtual QString GetDescription() const = 0;
    // In order of the lower-case short names. An empty filter accepts all.
    virtual QList<QSharedPointer<IVariable>> GetVariables(const Filter& filter) const = 0;
    virtual QList<QSharedPointer<IVariable>> GetVariables() const = 0;
    virtual QStringList GetVariableNames(const Filter& filter) const = 0;
    virtual QStringList GetVariableNames() const = 0;
    // By short name, ignoring case; null when the set has no such variable.
    virtual QSharedPointer<IVariable> GetVariable(const QString& name) const = 0;
};

// A variable over its own copy of the definition.
class VANDREL_EXPORT VariableDefinitionWrapper : public IVariable {
public:
    explicit VariableDefinitionWrapper(const VariableDefinition& definition);

    QString GetName() const override;
    QString GetDescription() const override;
    int GetType() const override;
    bool GetIndexed() const override;
    bool GetDeprecated() const override;
    QStringList GetArguments() const override;
    QStringList GetRequiredArguments() const override;

    QString GetFullName() const;
    QString GetGroupName() const;
    VariableDefinition& GetVariableDefinition();

private:
    VariableDefinition mDefinition;
};

// A depot group or a variable-set file's set. It is filled once by whoever
// builds it and only read after it is shared, so it takes no lock.
class VANDREL_EXPORT VariableSet : public IVariableSet {
public:
    QString GetName() const override;
    void SetName(const QString& name);
    QString GetDescription() const override;
    void SetDescription(const QString& description);
    // Empty for the depot's sets.
    QString GetFilePath() const;
    void SetFilePath(const QString& path);
    // The file's modification time when it was loaded; null for the depot.
    QDateTime GetModificationDate() const;
    void SetModificationDate(const QDateTime& date);
    QSharedPointer<GvVariableSet> GetGvVariableSet() const;
    void SetGvVariableSet(const QSharedPointer<GvVariableSet>& set);

    // Replaces all variables. Of two whose short names differ only in case,
    // the later one stays.
    void SetVariables(const QList<QSharedPointer<VariableDefinitionWrapper>>& variables);

    QList<QSharedPointer<IVariable>> GetVariables(const Filter& filter) const override;
    QList<QSharedPointer<IVariable>> GetVariables() const override;
    QStringList GetVariableNames(const Filter& filter) const override;
    QStringList GetVariableNames() const override;
    QSharedPointer<IVariable> GetVariable(const QString& name) const override;
    QSharedPointer<VariableDefinitionWrapper> GetVariablePrivate(const QString& name) const;

private:
    QString mName;
    QString mDescription;
    QString mFilePath;
    QDateTime mModificationDate;
    QSharedPointer<GvVariableSet> mGvVariableSet;
    QMap<QString, QSharedPointer<VariableDefinitionWrapper>> mVariables;
};

}  // namespace MXCore
