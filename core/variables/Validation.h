#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/runtime/VandrelExport.h"

struct PropertyDefinition;

namespace MXCore {

// Whether a property value suits its property: the value stored in the
// definition for its subtype (isStandard), or a value given at run time for
// at least one of its editors (isRunTimeStandard). Answers never throw and
// are logged nowhere. The host fills mPluginValues and may name the property
// whose plug-in values count; unless it does, each definition's own name
// does. An object belongs to one thread at a time.
class VANDREL_EXPORT Validation {
public:
    // loadFileTypes reads the built-in file types (and one legacy name);
    // checkPathsExist makes chosen files and folders absolute and existing.
    Validation(bool loadFileTypes, bool checkPathsExist);
    virtual ~Validation();

    // The run-time check of *runTimeValue when it is given, else the check
    // of the stored value; unsets mMissingPath first.
    bool isValid(const PropertyDefinition& definition, const QString* runTimeValue);
    bool isStandard(const PropertyDefinition& definition);
    bool isRunTimeStandard(const PropertyDefinition& definition, const QString& value);

    bool mCheckPathsExist = false;
    QString mPropertyName;
    QStringList mFileTypes;
    QMap<QString, QStringList> mPluginValues;
    // The absolute path that isStandard last found missing.
    std::optional<QString> mMissingPath;

private:
    // The plug-in values of the host's property name, else of the
    // definition's.
    QStringList pluginValuesFor(const PropertyDefinition& definition);
    bool inFileTypes(const QString& value) const;
    bool pathHolds(const QString& value, bool recordMissing);

    // The name last taken from a definition, so that a name the host set
    // stays and one taken stays only for its definition.
    QString mTakenName;
};

}  // namespace MXCore
