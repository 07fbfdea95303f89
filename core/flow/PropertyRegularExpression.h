#pragma once

#include <QRegularExpression>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// A stored regular-expression value as an expression that must cover the
// whole text: "/pattern/i" ignores case, any other value is the pattern
// itself and matches with case. An obsolete quantifier is migrated with a
// warning (migrateRegExpPattern, without a property name); a pattern that is
// still invalid gives an invalid expression, which matches nothing.
VANDREL_EXPORT QRegularExpression makeRegularExpression(const QString& value);

// The pattern with every quantifier of an empty lower bound ("{,12}")
// written with the bound 0 ("{0,12}"), anchored at both ends. Each rewrite is
// a warning to the log manager's default logger, the last one first, naming
// the property when a name is given.
VANDREL_EXPORT QString migrateRegExpPattern(const QString& pattern, const QString& propertyName);

}  // namespace MXCore
