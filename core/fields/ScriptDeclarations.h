#pragma once

#include <QString>
#include <QStringList>

#include "base/core/VandrelExport.h"

namespace MarloxSupportCommon {

// The functions a package's script may declare for the host to call, in
// their fixed order.
VANDREL_EXPORT QStringList GetEntryPointNames();

// The script text with its comments, string and regular-expression literals
// and divisions removed, the way the declaration scan sees it. Linear in the
// text.
VANDREL_EXPORT QString StripScriptLiterals(const QString& script);

// The names of the functions declared in a script, in the order of their
// declarations ("function name(" outside comments and literals).
VANDREL_EXPORT QStringList FindDeclaredFunctions(const QString& script);

// The entry points declared in the UTF-8 script file, in declaration order;
// empty when the file cannot be read.
VANDREL_EXPORT QStringList FindScriptEntryPoints(const QString& path);

}  // namespace MarloxSupportCommon
