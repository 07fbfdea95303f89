#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class VANDREL_EXPORT AppleScriptHelper {
public:
    // The path of the installed application of a name or bundle id, tried as
    // the name, the name with ".app", then as bundle id; empty when none is
    // found.
    static QString getApplicationPath(const QString& nameOrBundleId);
};

class VANDREL_EXPORT SystemInfo {
public:
    // True on a 64-bit ARM processor; decided once per process.
    static bool IsArmMac();
};

// The type names of script packages, as the script package wrapper compares
// them (case-sensitive).
extern const QString kScriptPackageTypeScript;
extern const QString kScriptPackageTypeConfigurator;
extern const QString kScriptPackageTypeApp;
extern const QString kScriptPackageTypeTool;
extern const QString kScriptPackageTypeUnsignedApp;

}  // namespace MXCore

class VANDREL_EXPORT PlatformOperationsHelper {
public:
    // Opens the file manager on the folder of path. Nothing happens without a
    // desktop session or a file manager; nothing is reported.
    static void ShowInFinder(const QString& path);
};

// The id of the running process.
qint64 GetCurrentProcessId();

// The text trimmed, each line end made one line feed, and from the 81st
// character of a line on broken at the next blank (which becomes the line
// feed) or after the next punctuation mark, "\" or "/".
QString WrapText(const QString& text);
