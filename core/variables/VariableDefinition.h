#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "core/runtime/VandrelExport.h"

class GvVariableSet;

namespace MXCore {

// The result kind of a variable. 1 is not used; other values pass through
// formatting unchanged.
namespace VariableType {
enum Kind : int { Text = 0, Boolean = 2, Integer = 3, Rational = 4, Date = 5 };
}

enum VariableSource : int { Depot = 0, VariableSetFile = 1 };

// One variable of the built-in depot or of a variable-set file.
struct VANDREL_EXPORT VariableDefinition {
    int Source = Depot;
    // The group, a dot and the short name, as written.
    QString Name;
    QString Description;
    // A VariableType value.
    int Type = VariableType::Text;
    bool Indexed = false;
    bool Deprecated = false;
    QStringList Arguments;
    QStringList RequiredArguments;
    QStringList Libraries;
    // Depot entries: the script; variables of a file: the file's path.
    QString Script;
    // The loaded set of a file's variable; null for the depot. Whoever makes
    // the pointer gives it the deleter, so the type may stay incomplete here.
    QSharedPointer<GvVariableSet> VariableSet;
};

// One script function of the depot's library; a name may appear twice, once
// read-only.
struct VANDREL_EXPORT LibraryDefinition {
    QString Name;
    QString Script;
    bool ReadOnly = false;
};

}  // namespace MXCore
