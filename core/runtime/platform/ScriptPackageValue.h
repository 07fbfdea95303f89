#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

// The process-wide value with which script packages are unpacked: the
// start-up prepares the slot and fills it from the site's package password
// (a setting of the string cipher); a host may set another value afterwards
// (SetScriptPackageValue).
void PrepareScriptPackageValue();
VANDREL_EXPORT void SetScriptPackageValue(const QString& value);
// Empty until the start-up or the host has set a value.
VANDREL_EXPORT QString ScriptPackageValue();
