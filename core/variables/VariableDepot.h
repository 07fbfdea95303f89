#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/variables/VariableDefinition.h"

namespace MXCore {

// Library functions by (lower-case name, read-only).
using LibraryDefinitionMap = QMap<QPair<QString, bool>, LibraryDefinition>;

// The built-in depot compiled into the library.
VANDREL_EXPORT extern const QString VARIABLE_DEPOT_RESOURCE;

// Reads a variable depot document: its entries in document order, the
// section descriptions by section name, and the library functions. All
// three are cleared first and stay empty on failure, which is reported
// with the operation name "ParseMarloxVariableDepot". The variable set
// manager reads VARIABLE_DEPOT_RESOURCE through this once.
VANDREL_EXPORT bool ReadVariableDepot(const QString& path, QList<VariableDefinition>& definitions,
                                      QMap<QString, QString>& sections, LibraryDefinitionMap& libraries);

}  // namespace MXCore
