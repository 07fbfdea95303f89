#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

// The process-wide value with which script packages are unpacked. The
// library carries no such secret of its own: the host configures it at run
// time (SetScriptPackageValue); the start-up prepares the slot.
void PrepareScriptPackageValue();
VANDREL_EXPORT void SetScriptPackageValue(const QString& value);
// Empty until the host has configured a value.
VANDREL_EXPORT QString ScriptPackageValue();
