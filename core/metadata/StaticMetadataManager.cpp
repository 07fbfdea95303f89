#include "core/metadata/StaticMetadataManager.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <exception>

#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/core/GXmpToolkit.h"
#include "base/filehandler/GQt.h"
#include "base/filehandler/WholeFileWriter.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileTypeSniffer.h"
#include "base/io/GPathName.h"
#include "core/metadata/ImageDataPlugin.h"
#include "core/metadata/PDFDocumentXMP.h"
#include "core/metadata/XMPValues.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/platform/PDFLayerSynchronizer.h"
#include "core/xml/TextEncodings.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GAErrorCodes.h"

namespace MXCore {

namespace {

void appendText(QDomDocument& document, QDomElement& root, const QString& name, const QString& text) {
    QDomElement element = document.createElement(name);
    element.appendChild(document.createTextNode(text));
    root.appendChild(element);
}

// The addresses of a field that is present, joined by ", ".
void appendAddresses(QDomDocument& document, QDomElement& root, const QString& name, const QString& field) {
    const QString trimmed = field.trimmed();
    if (trimmed.isEmpty()) return;
    appendText(document, root, name, extractEmailAddresses(trimmed).join(QStringLiteral(", ")));
}

void logExtractionError(int id) {
    if (ILogInterface* logger = DefaultCoreLogger())
        logger->log(Severity::Error,
                    QStringLiteral("XMP SDK error happened when extracting XMP metadata: %1"),
                    QStringLiteral("error code '%1'").arg(id), false);
}

// The file opened with the toolkit; false when it does not open.
bool openFile(GXmpFile& file, const QByteArray& name, int options) {
    return xmp_files_open(file.Get(), name.constData(), XmpOpenFileOptions(options));
}

// The raw packet as the toolkit's packet scanner finds it; empty when none.
QByteArray scanXMPPacket(const QByteArray& name) {
    try {
        GXmpFile file;
        if (!openFile(file, name, XMP_OPEN_READ | XMP_OPEN_USEPACKETSCANNING)) {
            if (GXmpLastErrorID() != 0) logExtractionError(GXmpLastErrorID());
            return QByteArray();
        }
        GXmpString packet;
        QByteArray bytes;
        if (xmp_files_get_xmp_xmpstring(file.Get(), packet.Get(), nullptr))
            bytes = QByteArray::fromStdString(packet.Str());
        else if (GXmpLastErrorID() != 0)
            logExtractionError(GXmpLastErrorID());
        xmp_files_close(file.Get(), XMP_CLOSE_NOOPTION);
        return bytes;
    } catch (const GXmpError& e) {
        logExtractionError(e.GetID());
    }
    return QByteArray();
}

// The packet of the file through its own handler; found tells whether the
// file carried XMP. Toolkit errors leave it.
void readPacket(const QString& path, bool withImageData, QByteArray& packet, bool& found) {
    const QByteArray name = ToFileSystemName(path);
    found = false;
    GXmpMeta xmp;
    const int options = XMP_OPEN_READ | XMP_OPEN_STRICTLY | (withImageData ? 0 : XMP_OPEN_ONLYXMP);
    {
        GXmpFile file;
        if (openFile(file, name, options)) {
            if (withImageData) {
                found = xmp_files_get_xmp(file.Get(), xmp.Get());
            } else {
                GXmpString raw;
                // Some handlers answer an empty packet for a file without XMP.
                if (xmp_files_get_xmp_xmpstring(file.Get(), raw.Get(), nullptr))
                    packet = QByteArray::fromStdString(raw.Str());
                found = !packet.isEmpty();
            }
            if (!found && GXmpLastErrorID() != 0) GXmpThrowLastError();
            xmp_files_close(file.Get(), XMP_CLOSE_NOOPTION);
        }
    }
    if (!withImageData) {
        if (!found) {
            if (ILogInterface* logger = DefaultCoreLogger())
                logger->log(
                    Severity::Warning,
                    QStringLiteral("XMP SDK could not extract XMP packet from file '%1'; trying to search "
                                   "XMP using packet scanning"),
                    QFileInfo(path).fileName(), false);
            packet = scanXMPPacket(name);
            found = !packet.isEmpty();
        }
        return;
    }
    QMap<QString, QVariant> data;
    const bool imageData = extractImageData(data, QFileInfo(path).absoluteFilePath(), QString());
    if (!imageData && !found) return;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        xmp.SetProperty(imageDataNamespace(it.key()).toStdString(), it.key().toStdString(),
                        it.value().toString().toStdString());
    packet = QByteArray::fromStdString(xmp.Serialize());
    found = true;
}

// The packet of a PDF's Metadata stream through the PDF engine; empty when
// it has none or the engine cannot open the file (logged), which leaves the
// file to the toolkit.
QByteArray pdfPacket(const QString& path) {
    GBuffer packet;
    try {
        PDFEngineHold engine;
        GODocument document(GPathName(GString::FromUTF8(ToFileSystemName(path).constData())));
        if (!extractXMPfromGODocument(&document, packet)) return QByteArray();
    } catch (const GException& e) {
        ILogInterface* logger = DefaultCoreLogger();
        if (logger && e.GetCode() == GAExceptionCode::kUnknownPassword)
            logger->log(Severity::Error, QStringLiteral("Cannot process password protected PDF file: %1"),
                        path, false);
        else if (logger)
            logger->log(Severity::Error,
                        QStringLiteral("PDF library error happened when loading XMP from PDF %11: %12"),
                        QList<QString>{path, GQt::ToQString(e.GetFullMessageText())}, false);
        return QByteArray();
    }
    return QByteArray(packet.GetData(), packet.GetLength());
}

bool sniffPDF(const QString& path) {
    const GPathName name(GString::FromUTF8(ToFileSystemName(path).constData()));
    if (!GFileSystem::FileExists(name)) return false;
    GFileInStream stream(name);
    return GFileTypeSniffer::SniffStream(stream, GFileTypeSniffer::kPDF);
}

}  // namespace

QDomDocument* StaticMetadataManager::createEmailMetadata(const EmailData& data) {
    auto* document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("email"));
    document->appendChild(root);
    const auto plain = [&](const QString& name, const QString& field) {
        const QString trimmed = field.trimmed();
        if (!trimmed.isEmpty()) appendText(*document, root, name, trimmed);
    };
    plain(QStringLiteral("message-id"), data.messageId);
    plain(QStringLiteral("subject"), data.subject);
    plain(QStringLiteral("date"), data.date);
    appendAddresses(*document, root, QStringLiteral("from"), data.from);
    const QString sender = data.sender.trimmed().isEmpty() ? data.from : data.sender;
    const QStringList senders = extractEmailAddresses(sender.trimmed());
    if (!senders.isEmpty()) appendText(*document, root, QStringLiteral("sender"), senders.first());
    appendAddresses(*document, root, QStringLiteral("reply-to"), data.replyTo);
    appendAddresses(*document, root, QStringLiteral("to"), data.to);
    appendAddresses(*document, root, QStringLiteral("cc"), data.cc);
    if (!data.body.isEmpty()) appendText(*document, root, QStringLiteral("body"), data.body);
    return document;
}

QString StaticMetadataManager::extractXMPPacket(const QString& path, const QString& outputFolder,
                                                bool withImageData) {
    const QFileInfo job(path);
    if (path.isEmpty() || !job.exists()) return QString();
    QByteArray packet;
    bool found = false;
    // A PDF's own packet is written as it stands, even with the image data.
    if (isPDF(path)) packet = pdfPacket(path);
    found = !packet.isEmpty();
    try {
        if (!found) readPacket(path, withImageData, packet, found);
    } catch (const GXmpError& e) {
        logExtractionError(e.GetID());
        return QString();
    }
    if (!found || packet.isEmpty()) return QString();
    const QString output =
        QFileInfo(QDir(outputFolder).filePath(job.fileName() + QStringLiteral(".xmp"))).absoluteFilePath();
    // Written whole or not at all, so a failed write leaves an earlier side
    // file as it was.
    Orvanta::WholeFileWriter file(output);
    if (!file.open()) {
        _log_assert(QStringLiteral("Can not open XMP file for writing: ") + output + QStringLiteral(": ") +
                        file.errorString(),
                    QStringLiteral("extractXMPPacket"));
        return QString();
    }
    if (!file.write(packet) || !file.commit()) {
        _log_assert(
            QStringLiteral("Can not write XMP file: ") + output + QStringLiteral(": ") + file.errorString(),
            QStringLiteral("extractXMPPacket"));
        return QString();
    }
    return output;
}

bool StaticMetadataManager::isPDF(const QString& path) {
    if (path.isEmpty()) return false;
    QString why;
    try {
        return sniffPDF(path);
    } catch (const GException& e) {
        why = GQt::ToQString(e.GetFullMessageText());
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
        why = QStringLiteral("unhandled exception");
    }
    if (ILogInterface* logger = DefaultCoreLogger())
        logger->log(Severity::Error, QStringLiteral("Cannot check the type of the file '%11': %12"),
                    QList<QString>{path, why}, false);
    return false;
}

double parseNumberOrRatio(const QString& text, bool& ok) { return toRational(text, &ok); }

QStringList extractEmailAddresses(const QString& text) {
    static const QRegularExpression address(QStringLiteral(
        R"([a-zA-Z][\w\.-]*[a-zA-Z0-9]@[a-zA-Z0-9][\w\.-]*[a-zA-Z0-9]\.[a-zA-Z][a-zA-Z\.]*[a-zA-Z])"));
    QStringList found;
    for (QRegularExpressionMatchIterator it = address.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

}  // namespace MXCore
