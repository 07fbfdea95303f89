#include "core/runtime/jobfiles/FontsActivator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/runtime/services/BaseFileHandler.h"

namespace MXCore {

FontsActivator::FontsActivator(bool cleanUp) : cleanUp(cleanUp) {}

FontsActivator::~FontsActivator() {
    if (!cleanUp || active.isNull()) return;
    try {
        BaseFileHandler::GetInstance()->removeFolder(active);
    } catch (...) {
        // Nothing leaves a destructor.
    }
    active = QString();
}

void FontsActivator::activateFonts(const QString& jobPath, const QString& fontsFolder, bool,
                                   ILogInterface* logger) {
    BaseFileHandler* handler = BaseFileHandler::GetInstance();
    if (!active.isNull()) {
        handler->removeFolder(active);
        active = QString();
    }
    const QList<QString> fonts = handler->getFontFiles(jobPath);
    if (fonts.isEmpty()) return;

    const QString name = QString::fromLatin1(kFolderName);
    QDir parent(fontsFolder);
    if (!parent.exists(name)) parent.mkdir(name);
    const QString target = parent.absoluteFilePath(name);
    if (!QFileInfo(target).isDir()) {
        if (logger)
            logger->log(Severity::Error, QStringLiteral("Failed to create folder '%1'"),
                        QList<QString>{target}, true);
        return;
    }

    for (const QString& font : fonts) {
        const QString fileName = QFileInfo(font).fileName();
        const QString destination = target + u'/' + fileName;
        const QFileInfo existing(destination);
        // A stale copy that cannot go keeps this font out, without a report.
        if ((existing.exists() || existing.isSymLink()) && !QFile::remove(destination)) continue;
        if (handler->copy(font, destination, nullptr, QString())) continue;
        if (logger) {
            LogMessage message;
            message.severity = Severity::Error;
            message.operation = QStringLiteral("Can't copy file '%1' to file '%4' in folder '%3'");
            message.arguments = {fileName};
            message.outfile = fileName;
            message.outfolder = target;
            logger->log(message, true);
        }
    }
    active = target;
}

void FontsActivator::deactivateFonts(bool remove) {
    if (!active.isNull() && remove) BaseFileHandler::GetInstance()->removeFolder(active);
    active = QString();
}

}  // namespace MXCore
