#include "base/filehandler/MacFileTypes.h"

#include <QDir>
#include <QFileInfo>

#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/filehandler/AppleDouble.h"
#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "base/filehandler/GQt.h"
#include "base/filehandler/ILogInterface.h"
#include "base/filehandler/PcExchange.h"

namespace MacFileTypes {

namespace {

QString WithoutLeadingDot(const QString& text) { return text.startsWith(QChar('.')) ? text.mid(1) : text; }

}  // namespace

bool getFileInfo(const QString& path, QString& type, QString& creator) {
    const QString where = QStringLiteral("getFileInfo");
    if (path.isEmpty()) {
        Orvanta::logDebug(QStringLiteral("Cannot get file info for the empty file path"), where);
        return false;
    }
    Orvanta::BasicFrameworkSafeInitializer guard;
    try {
        GQt::GetMacFileInfo(path, type, creator);
        return true;
    } catch (const GException& e) {
        Orvanta::logDebug(
            "Failed to get Mac type: '" + GQt::ToQString(e.GetMessageText()) + "' for file: " + path, where);
    }
    QString companion = AppleFiles::getAppleDoublePath(path);
    if (companion.isEmpty()) return false;
    AppleDouble::MacFileInfo info;
    bool read = AppleDouble::getMacFileType(companion, &info);
    type = info.type;
    creator = info.creator;
    return read;
}

bool getExtension(const QString& path, QString& extension) {
    QString type;
    QString creator;
    if (!getFileInfo(path, type, creator)) return false;
    type.remove(QChar(0));
    creator.remove(QChar(0));
    if (type.isEmpty() && creator.isEmpty()) return false;
    const QString where = QStringLiteral("getExtension");
    Orvanta::PcExchange* table = Orvanta::PcExchange::instance;
    if (!table) {
        Orvanta::logAssert(
            "Mac file type correspondence table in not initialized; cannot find extension for the file: " +
                path,
            where);
        return false;
    }
    QString found;
    if (table->getPCExtension(type, creator, found)) {
        Orvanta::logDebug(
            QStringLiteral("Found extension '%4' for Mac type '%1' and creator '%2' of the file '%3'")
                .arg(type, creator, path, found),
            where);
        extension = found;
        return true;
    }
    Orvanta::logDebug(
        QStringLiteral("Cannot find extension for Mac type '%1' and creator '%2' of the file '%3'")
            .arg(type, creator, path),
        where);
    return false;
}

bool isType(const QString& path, const QString& extension) {
    if (path.isEmpty()) {
        Orvanta::logDebug(QStringLiteral("Cannot check file type for the empty file path"),
                          QStringLiteral("isType"));
        return false;
    }
    const QString wanted = WithoutLeadingDot(extension);
    QFileInfo info(path);
    if (!info.isDir()) {
        if (info.suffix().compare(wanted, Qt::CaseInsensitive) == 0) return true;
        QString found;
        if (!getExtension(path, found)) return false;
        found = WithoutLeadingDot(found);
        return !found.isEmpty() && found.compare(wanted, Qt::CaseInsensitive) == 0;
    }
    const QFileInfoList files = QDir(path).entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        if (isType(file.absoluteFilePath(), wanted)) return true;
    }
    return false;
}

}  // namespace MacFileTypes
