/*
 * Answers questions about the machine and its applications, opens a folder in the file manager and
 * wraps long text. Application lookups go through AppleFiles, while the folder is opened by a
 * separate process that is not waited for. The functions share no changing state apart from the
 * processor check, which keeps its first result.
 */
#include "core/runtime/PlatformOperations.h"

#include <sys/utsname.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "base/filehandler/AppleFiles.h"

namespace MXCore {

const QString kScriptPackageTypeScript = QStringLiteral("Script");
const QString kScriptPackageTypeConfigurator = QStringLiteral("Configurator");
const QString kScriptPackageTypeApp = QStringLiteral("App");
const QString kScriptPackageTypeTool = QStringLiteral("Tool");
const QString kScriptPackageTypeUnsignedApp = QStringLiteral("UnsignedApp");

QString AppleScriptHelper::getApplicationPath(const QString& nameOrBundleId) {
    QString found = AppleFiles::findApplication(nameOrBundleId, QString());
    // The recursion goes one level deep, since the added ".app" stops a second one. That inner
    // call also tries the extended name as a bundle id before the plain one is tried below.
    if (found.isEmpty() && !nameOrBundleId.endsWith(QStringLiteral(".app")))
        found = getApplicationPath(nameOrBundleId + QStringLiteral(".app"));
    if (found.isEmpty()) found = AppleFiles::findApplication(QString(), nameOrBundleId);
    return found;
}

bool SystemInfo::IsArmMac() {
    // A static's initializer runs once even when threads race here; a failed uname is kept as
    // false too.
    static const bool arm = [] {
        struct utsname name;
        if (::uname(&name) != 0) return false;
        const QString machine = QString::fromLatin1(name.machine);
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

qint64 GetCurrentProcessId() { return QCoreApplication::applicationPid(); }

QString WrapText(const QString& text) {
    constexpr int kWidth = 80;
    QString wrapped = text.trimmed();
    int column = 0;
    for (qsizetype i = 0; i < wrapped.size(); ++i) {
        // Line ends are settled before the character is read: "\r\n" loses its "\r" and a lone
        // "\r" becomes "\n", so the code below meets line feeds only.
        if (wrapped[i] == QChar('\r')) {
            if (i + 1 < wrapped.size() && wrapped[i + 1] == QChar('\n'))
                wrapped.remove(i, 1);
            else
                wrapped[i] = QChar('\n');
        }
        const QChar c = wrapped[i];
        if (c == QChar('\n')) {
            column = 0;
            continue;
        }
        // Past the width the count keeps growing until a break is possible, so a run of 100
        // letters stays whole.
        if (++column <= kWidth) continue;
        if (c.isSpace()) {
            wrapped[i] = QChar('\n');
            column = 0;
        } else if (c.isPunct() || c == QChar('\\') || c == QChar('/')) {
            // The index moves onto the inserted line feed, so the loop goes on after it with the
            // column already back at 0.
            wrapped.insert(++i, QChar('\n'));
            column = 0;
        }
    }
    return wrapped;
}
