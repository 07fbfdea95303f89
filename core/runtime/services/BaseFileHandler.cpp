#include "core/runtime/services/BaseFileHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomNode>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cmath>

#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "base/filehandler/GQt.h"
#include "base/filehandler/WholeFileWriter.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "base/platform/PItemStatus.h"
#include "base/platform/PUNIXSafeSave.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/services/SavableXmlDocument.h"

namespace MXCore {

namespace {

const QString kHiddenMarker = QStringLiteral(".~#~");

const QStringList kFontExtensions = {"ttf", "otf", "fon", "pfb", "pfm", "afm", "pfa", "bdf", "dfont", "ttc"};
const QStringList kFontMacTypes = {"tfil", "FFIL", "LWFN", "ffil", "ttcf"};

QString MessageOf(const GException& e) { return GQt::ToQStringFromGString(e.GetFullMessageText()); }

// The folders one font search of this thread has entered, so that links
// between folders cannot make it loop. The outermost call owns it.
thread_local QSet<QString>* fontFoldersSeen = nullptr;

class FontSearch {
public:
    FontSearch() : outer(fontFoldersSeen == nullptr) {
        if (outer) fontFoldersSeen = &own;
    }
    ~FontSearch() {
        if (outer) fontFoldersSeen = nullptr;
    }
    FontSearch(const FontSearch&) = delete;
    FontSearch& operator=(const FontSearch&) = delete;
    // False when this search has been in the folder before.
    bool Enter(const QString& folder) {
        QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty()) real = QFileInfo(folder).absoluteFilePath();
        if (fontFoldersSeen->contains(real)) return false;
        fontFoldersSeen->insert(real);
        return true;
    }

private:
    bool outer;
    QSet<QString> own;
};

bool IsFontFile(const QFileInfo& entry, const QString& macType) {
    return kFontExtensions.contains(entry.suffix(), Qt::CaseInsensitive) ||
           kFontMacTypes.contains(macType, Qt::CaseSensitive);
}

// Numbers the work files of this process's saves.
std::atomic<quint64> workFileCount{0};

// The failed step of a save and the system's text, as the log shows it.
QString CauseOf(const PUNIXSafeSave::Failure& failure) { return QString::fromStdString(failure.Text()); }

// A log line with the cause of the failure after it, when there is one.
QString WithCause(const QString& line, const QString& cause) {
    return cause.isEmpty() ? line : line + QStringLiteral(": ") + cause;
}

// The cause the innermost SaveCause of this thread hears; the first one of a
// save is the one that made it fail.
thread_local QString* tSaveCause = nullptr;

void HearCause(const QString& cause) {
    if (tSaveCause && tSaveCause->isEmpty()) *tSaveCause = cause;
}

// Makes the hidden work file of one save beside the target, exclusively and
// never through a link: 0600, or the target's permission bits when it is
// there. Empty, with the failed step and the system's text, when it cannot
// be made.
QString MakeWorkFile(const QFileInfo& target, QString& error) {
    const PItemStatus existing =
        PItemStatus::Of(QFile::encodeName(target.absoluteFilePath()).constData(), true);
    const unsigned mode = existing.kind == PItemStatus::kFile ? existing.permissions : 0600;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = BaseFileHandler::GetProcessSpecificHiddenPrefix() +
                             QString::number(++workFileCount) + u'.' + target.fileName();
        const QString path = QFileInfo(target.absoluteDir(), name).absoluteFilePath();
        const PUNIXSafeSave::Failure failure =
            PUNIXSafeSave::CreateExclusive(QFile::encodeName(path).toStdString(), mode);
        // A file left by an earlier process of the same id: the next number.
        if (failure.error == EEXIST) continue;
        if (failure) {
            error = CauseOf(failure);
            return QString();
        }
        return path;
    }
    error = CauseOf(PUNIXSafeSave::Failure(EEXIST, "open"));
    return QString();
}

}  // namespace

BaseFileHandler::BaseFileHandler() = default;

BaseFileHandler::SaveCause::SaveCause() : outer(tSaveCause) { tSaveCause = &cause; }

BaseFileHandler::SaveCause::~SaveCause() { tSaveCause = outer; }

QString BaseFileHandler::SaveCause::suffix() const {
    return cause.isEmpty() ? QString() : QStringLiteral(" (") + cause + u')';
}

BaseFileHandler::~BaseFileHandler() = default;

bool BaseFileHandler::SaveOrLog(void* document, const QString& path, XmlDocType type,
                                const QString& operation) {
    BaseFileHandler* handler = GetInstance();
    SaveCause cause;
    if (handler && handler->saveDomElement(document, path, type)) return true;
    _log_assert(QStringLiteral("Failed save file: ") + path + cause.suffix(), operation);
    return false;
}

QString BaseFileHandler::GetProcessSpecificHiddenPrefix() {
    return QStringLiteral("%1.%2.").arg(kHiddenMarker).arg(QCoreApplication::applicationPid());
}

bool BaseFileHandler::saveDomElement(void* document, const QString& path, XmlDocType type) {
    const QFileInfo target(path);
    const QString where = QStringLiteral("saveDomElement");
    if (type != XmlDocCoreDocument && type != XmlDocQtDomNode) {
        // The caller wrote the hidden file already.
        const QFileInfo hidden(target.absoluteDir(), GetProcessSpecificHiddenPrefix() + target.fileName());
        return ReplaceXmlFileFromHidden(hidden, target);
    }
    QString error;
    const QString work = MakeWorkFile(target, error);
    if (work.isEmpty()) {
        HearCause(error);
        LogAssert(type == XmlDocCoreDocument
                      ? WithCause("Failed to save XML file with libxml: " + path, error)
                      : "Failed to save XML file: '" + path + "'. Error string: " + error,
                  where);
        return false;
    }
    const QFileInfo hidden(work);
    if (type == XmlDocCoreDocument) {
        auto* core = static_cast<SavableXmlDocument*>(document);
        if (core == nullptr || !core->save(hidden.absoluteFilePath(), 1, &error)) {
            HearCause(error);
            LogAssert(WithCause("Failed to save XML file with libxml: " + path, error), where);
            discardHidden(hidden);
            return false;
        }
    } else if (!writeDomNode(document, hidden, path)) {
        return false;
    }
    return ReplaceXmlFileFromHidden(hidden, target);
}

bool BaseFileHandler::writeDomNode(void* node, const QFileInfo& hidden, const QString& target) {
    const QString where = QStringLiteral("saveDomElement");
    QByteArray bytes;
    bool serialised = false;
    if (node != nullptr) {
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        static_cast<QDomNode*>(node)->save(stream, 1, QDomNode::EncodingFromTextStream);
        stream.flush();
        serialised = stream.status() == QTextStream::Ok;
    }
    // Every write, the sync and the close are checked (a full disk shows at
    // any of them) before the hidden file may replace anything.
    QString error = QStringLiteral("nothing to write");
    if (!serialised || !Orvanta::WholeFileWriter::WriteFile(hidden.absoluteFilePath(), bytes, &error)) {
        HearCause(error);
        LogAssert("Failed to save XML file: '" + target + "'. Error string: " + error, where);
        discardHidden(hidden);
        return false;
    }
    return true;
}

void BaseFileHandler::discardHidden(const QFileInfo& hidden) {
    const QString path = hidden.absoluteFilePath();
    QFile file(path);
    if (file.exists() && !file.remove()) {
        LogAssert("Failed to remove XML file: '" + path + "'. " + file.errorString(),
                  QStringLiteral("ReplaceXmlFileFromHidden"));
    }
}

bool BaseFileHandler::ReplaceXmlFileFromHidden(const QFileInfo& hidden, const QFileInfo& target) {
    const QString where = QStringLiteral("ReplaceXmlFileFromHidden");
    const QString hiddenPath = hidden.absoluteFilePath();
    const QString targetPath = target.absoluteFilePath();
    if (QFileInfo::exists(targetPath)) {
        bool replaced = false;
        QString cause;
        {
            Orvanta::BasicFrameworkSafeInitializer guard;
            try {
                replaced = guard.started && GFileSystem::ReplaceItem(GQt::ToGPathName(targetPath, true),
                                                                     GQt::ToGPathName(hiddenPath, true));
            } catch (const GException& e) {
                cause = GQt::ToQStringFromGString(e.GetMessageText());
                replaced = false;
            }
        }
        if (!replaced) {
            HearCause(cause);
            LogAssert(
                WithCause(QStringLiteral("Failed to replace XML file. Try to remove and rename"), cause),
                where);
        }
        QFile left(hiddenPath);
        bool clean = true;
        if (left.exists() && !left.remove()) {
            LogAssert("Failed to remove XML file: '" + hiddenPath + "'. " + left.errorString(), where);
            clean = false;
        }
        return replaced && clean;
    }
    if (!renamePosix(hiddenPath, targetPath)) {
        LogAssert("Failed to rename XML file: " + hiddenPath, where);
        discardHidden(hidden);
        return false;
    }
    return true;
}

bool BaseFileHandler::hasArrived(const QString& path, double seconds) {
    if (!QFileInfo::exists(path)) return false;
    if (!isTreeWritable(path)) return false;
    // A folder has arrived when nothing is added to its tree or grows in it;
    // the size of the folder entry itself says nothing about that.
    auto measure = [&](qint64& size, int& items) {
        QFileInfo fresh(path);
        if (fresh.isDir()) {
            size = getTotalSize(path);
            items = countItems(path);
        } else {
            size = fresh.size();
            items = 0;
        }
    };
    qint64 sizeBefore = 0;
    int itemsBefore = 0;
    measure(sizeBefore, itemsBefore);
    if (seconds > 0) {
        double ms = std::floor(seconds * 1000.0);
        if (ms >= 1) QThread::msleep(static_cast<unsigned long>(ms));
    }
    qint64 sizeAfter = 0;
    int itemsAfter = 0;
    measure(sizeAfter, itemsAfter);
    if (sizeAfter != sizeBefore || itemsAfter != itemsBefore) return false;
    return isTreeWritable(path);
}

QDateTime BaseFileHandler::getFileCreatedDateTime(const QFileInfo& entry) {
    const QString path = entry.absoluteFilePath();
    Orvanta::BasicFrameworkSafeInitializer guard;
    GDateValue date(true);
    try {
        GDateValue created;
        GFileSystem::GetCreationDate(GQt::ToGPathName(path, true), created);
        date = created;
    } catch (const GException& e) {
        LogAssert("Failed to get file creation date: '" + MessageOf(e) + "' for file: " + path,
                  QStringLiteral("getFileCreatedDateTime"));
    }
    return GQt::ToQDateTime(date, false);
}

void BaseFileHandler::setDateTimeInfo(const QString& path, const QDateTime& created,
                                      const QDateTime& modified) {
    if (created.isValid()) SetDateTimeInfo(path, true, GQt::DateTimeToGDateValue(created));
    if (modified.isValid()) SetDateTimeInfo(path, false, GQt::DateTimeToGDateValue(modified));
}

QList<QString> BaseFileHandler::getFontFiles(const QString& path) {
    QList<QString> found;
    if (QFileInfo(path).isFile()) return found;
    FontSearch search;
    if (!search.Enter(path)) return found;
    Orvanta::BasicFrameworkSafeInitializer guard;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Files | QDir::AllDirs | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile()) {
            QString type;
            QString creator;
            try {
                GQt::GetMacFileInfo(entry.absoluteFilePath(), type, creator);
            } catch (const GException& e) {
                LogAssert(
                    "Failed to get Mac type: '" + MessageOf(e) + "' for file: " + entry.absoluteFilePath(),
                    QStringLiteral("getFontFiles"));
                type.clear();
            }
            if (IsFontFile(entry, type)) found.append(entry.absoluteFilePath());
        } else if (entry.isDir()) {
            found.append(getFontFiles(entry.absoluteFilePath()));
        }
    }
    return found;
}

void BaseFileHandler::LogAssert(const QString& message, const QString& source) {
    _log_assert(message, source);
}

void BaseFileHandler::LogDebug(const QString& message, const QString& source) { _log_debug(message, source); }

}  // namespace MXCore
