#pragma once

#include <QString>

namespace MXCore {

// The type names of script packages, as the script package wrapper compares
// them (case-sensitive).
extern const QString kScriptPackageTypeScript;
extern const QString kScriptPackageTypeConfigurator;
extern const QString kScriptPackageTypeApp;
extern const QString kScriptPackageTypeTool;
extern const QString kScriptPackageTypeUnsignedApp;

}  // namespace MXCore

// The id of the running process.
qint64 GetCurrentProcessId();

// The text trimmed, each line end made one line feed, and from the 81st
// character of a line on broken at the next blank (which becomes the line
// feed) or after the next punctuation mark, "\" or "/".
QString WrapText(const QString& text);
