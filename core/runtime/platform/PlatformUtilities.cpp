#include "core/runtime/platform/PlatformUtilities.h"

#include <QCoreApplication>

namespace MXCore {

const QString kScriptPackageTypeScript = QStringLiteral("Script");
const QString kScriptPackageTypeConfigurator = QStringLiteral("Configurator");
const QString kScriptPackageTypeApp = QStringLiteral("App");
const QString kScriptPackageTypeTool = QStringLiteral("Tool");
const QString kScriptPackageTypeUnsignedApp = QStringLiteral("UnsignedApp");

}  // namespace MXCore

qint64 GetCurrentProcessId() { return QCoreApplication::applicationPid(); }

QString WrapText(const QString& text) {
    constexpr int kWidth = 80;
    QString wrapped = text.trimmed();
    int column = 0;
    for (qsizetype i = 0; i < wrapped.size(); ++i) {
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
        if (++column <= kWidth) continue;
        if (c.isSpace()) {
            wrapped[i] = QChar('\n');
            column = 0;
        } else if (c.isPunct() || c == QChar('\\') || c == QChar('/')) {
            wrapped.insert(++i, QChar('\n'));
            column = 0;
        }
    }
    return wrapped;
}
