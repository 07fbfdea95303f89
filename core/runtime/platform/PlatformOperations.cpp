#include "core/runtime/platform/PlatformOperations.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "base/core/GString.h"
#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/GQt.h"
#include "base/platform/PMacXSystemInfo.h"

namespace MXCore {

QString AppleScriptHelper::getApplicationPath(const QString& nameOrBundleId) {
    QString found = AppleFiles::findApplication(nameOrBundleId, QString());
    if (found.isEmpty() && !nameOrBundleId.endsWith(QStringLiteral(".app")))
        found = getApplicationPath(nameOrBundleId + QStringLiteral(".app"));
    if (found.isEmpty()) found = AppleFiles::findApplication(QString(), nameOrBundleId);
    return found;
}

bool SystemInfo::IsArmMac() {
    static const bool arm = [] {
        const QString machine = GQt::ToQStringFromGString(PMacXSystemInfo::GetMachineName());
        return machine == QStringLiteral("aarch64") || machine == QStringLiteral("arm64");
    }();
    return arm;
}

}  // namespace MXCore

void PlatformOperationsHelper::ShowInFinder(const QString& path) {
    if (path.isEmpty() ||
        (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        return;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return;
    // The folder as an absolute path, an argument of its own: no shell sees
    // it, and it cannot be taken for an option.
    QProcess::startDetached(opener, {QFileInfo(path).absolutePath()});
}
