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

}  // namespace MXCore

class VANDREL_EXPORT PlatformOperationsHelper {
public:
    // Opens the file manager on the folder of path. Nothing happens without a
    // desktop session or a file manager; nothing is reported.
    static void ShowInFinder(const QString& path);
};
