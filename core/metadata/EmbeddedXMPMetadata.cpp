/*
 * Loads the XMP of a file into one object, edits it by path and writes it back, for PDF files
 * through the PDF library and for others through the XMP toolkit. A load leaves either an object
 * of the model's own or one borrowed from the open PDF document, which must be dropped before that
 * document goes. The setters meet in modifyXMPPath, which edits the loaded object; the edits reach
 * the file only with finishWriting, which also ends the writable state. Loading, unloading,
 * setting and finishing share mMutex, which must be recursive because some of them call one
 * another while holding it.
 */
#include "core/metadata/EmbeddedXMPMetadata.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTimeZone>
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/core/GXmpToolkit.h"
#include "base/filehandler/GQt.h"
#include "base/filehandler/WholeFileWriter.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "core/metadata/ImageDataPlugin.h"
#include "core/metadata/PDFDocumentXMP.h"
#include "core/metadata/StaticMetadataManager.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/runtime/platform/DualMutex.h"
#include "core/runtime/platform/PDFLayerSynchronizer.h"
#include "core/xml/BoundedXml.h"
#include "core/xml/TextEncodings.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAErrorCodes.h"

namespace MXCore {

namespace {

const char* const kXmpNamespace = "http://ns.adobe.com/xap/1.0/";
// An array may be filled up to an index this far beyond its items; a larger
// gap is refused rather than made item by item.
constexpr int kMaxPlaceholders = 65536;

void logMessage(Severity severity, const QString& message, const QString& argument) {
    if (ILogInterface* logger = DefaultCoreLogger()) logger->log(severity, message, argument, false);
}

// The toolkit's file information. Its handler flags combine enumerators, so
// they are read as plain numbers, never as the enumeration.
bool fileInfo(XmpFilePtr file, uint32_t* type, uint32_t* flags) {
    // The pointers to plain numbers are cast to pointers to the enumerations below, which works
    // only while both have the same size; a toolkit with enumerations of another size stops the
    // build here.
    static_assert(sizeof(XmpFileType) == sizeof(uint32_t) &&
                  sizeof(XmpFileFormatOptions) == sizeof(uint32_t));
    uint32_t options = 0;
    return xmp_files_get_file_info(file, nullptr, reinterpret_cast<XmpOpenFileOptions*>(&options),
                                   reinterpret_cast<XmpFileType*>(type),
                                   reinterpret_cast<XmpFileFormatOptions*>(flags));
}

QString errorCode(int id) { return QStringLiteral("error code '%1'").arg(id); }

using OwnedXmp = GMaybeOwned<GXmpMeta>;

OwnedXmp newXmp() { return OwnedXmp(std::make_unique<GXmpMeta>()); }

// The engine's path of a job file: its file-system bytes read as UTF-8.
GPathName pdfPathName(const QString& path) {
    return GPathName(GString::FromUTF8(ToFileSystemName(path).constData()));
}

void logToolkitError(const char* message, int id) {
    logMessage(Severity::Error, QString::fromLatin1(message), errorCode(id));
}

// The toolkit's failure of the last call, when there is one.
void logLastError(const char* message) {
    if (GXmpLastErrorID() != 0) logToolkitError(message, GXmpLastErrorID());
}

// A date-time as XMP text to the second with its offset, "Z" for UTC.
std::string dateText(const QDateTime& value) {
    const QDateTime seconds = value.addMSecs(-value.time().msec());
    const int offset = seconds.offsetFromUtc();
    if (offset == 0) return seconds.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")).toStdString();
    // The sign is taken off before dividing and written apart, so hours and minutes are both
    // positive. An offset of -12600 seconds gives 210 minutes and the text "-03:30"; 19800 gives
    // "+05:30".
    const int minutes = offset < 0 ? -offset / 60 : offset / 60;
    return (seconds.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
            QStringLiteral("%1:%2")
                .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                .arg(minutes % 60, 2, 10, QLatin1Char('0')))
        .toStdString();
}

// The options that make an empty node of a struct or array type.
uint32_t nodeOptions(XMPModifyType type) {
    // These options go with an empty value, since a struct or array node holds children and no
    // text. The toolkit builds the array kinds on one another, so an alternative array carries the
    // array and ordered flags as well. Zero makes a simple property.
    switch (type) {
        case XMPModifyStruct:
            return XMP_PROP_VALUE_IS_STRUCT;
        case XMPModifyUnorderedArray:
            return XMP_PROP_VALUE_IS_ARRAY;
        case XMPModifyOrderedArray:
            return XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_ARRAY_IS_ORDERED;
        case XMPModifyAlternateArray:
            return XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_ARRAY_IS_ORDERED | XMP_PROP_ARRAY_IS_ALT;
        default:
            return 0;
    }
}

// Sets the value that stands for a missing array item of the type.
void setPlaceholder(GXmpMeta& xmp, const std::string& ns, const std::string& path, XMPModifyType type) {
    // The placeholder has the type of the value to come, so that the new items of the array stay
    // alike. A date becomes the start of the Unix epoch in UTC, a string the empty text.
    switch (type) {
        case XMPModifyNumber:
            xmp.SetProperty(ns, path, "0");
            break;
        case XMPModifyBoolean:
            xmp.SetProperty(ns, path, "False");
            break;
        case XMPModifyDate:
            xmp.SetProperty(ns, path, dateText(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)));
            break;
        case XMPModifyStruct:
        case XMPModifyUnorderedArray:
        case XMPModifyOrderedArray:
        case XMPModifyAlternateArray:
            xmp.SetProperty(ns, path, std::string(), nodeOptions(type));
            break;
        default:
            xmp.SetProperty(ns, path, std::string());
            break;
    }
}

// Whether the arguments fit the type.
bool argumentsFit(XMPModifyType type, const QList<QVariant>& arguments) {
    // modifyXMPPath reads the arguments by position without further checks, so the counts here
    // must match what it reads and what the setters pass. A number needs its value and its count
    // of decimals, which may be 0 but not negative.
    switch (type) {
        case XMPModifyString:
        case XMPModifyBoolean:
            return arguments.size() == 1;
        case XMPModifyNumber:
            return arguments.size() == 2 && arguments[1].toInt() >= 0;
        case XMPModifyDate:
            return arguments.size() == 1 && arguments[0].toDateTime().isValid();
        case XMPModifyLocalizedText:
            return arguments.size() == 3;
        default:
            return true;
    }
}

// Removal must not create the items before the one it deletes, and localized text picks its item
// by language, not by index.
bool usesArrayPreparation(XMPModifyType type) {
    return type != XMPModifyLocalizedText && type != XMPModifyRemove;
}

}  // namespace

EmbeddedXMPMetadata::EmbeddedXMPMetadata() : XMPMetadata(QString()) {}

EmbeddedXMPMetadata::EmbeddedXMPMetadata(const QString& path, bool writable) : XMPMetadata(QString()) {
    mFilePath = path;
    mWritable = writable;
    loadXMP();
}

// Edits not yet saved are written here, while the document or the toolkit's file is still open.
// The document is then released before the object is cleared, as releasePDFDocument has to see
// whether the object is borrowed from it.
EmbeddedXMPMetadata::~EmbeddedXMPMetadata() {
    EmbeddedXMPMetadata::finishWriting(false);
    releasePDFDocument();
    mXMPObject = OwnedXmp();
    mWritable = false;
}

bool EmbeddedXMPMetadata::attachQDomDocument(QDomDocument*) { return false; }

QString EmbeddedXMPMetadata::getPath() const { return mFilePath; }

bool EmbeddedXMPMetadata::isEmbedded() { return true; }

bool EmbeddedXMPMetadata::isWritable() { return mWritable; }

bool EmbeddedXMPMetadata::isValid() { return !mFilePath.isEmpty() && static_cast<bool>(mXMPObject); }

std::unique_ptr<GXmpMeta> EmbeddedXMPMetadata::getXMPObject(QString&) const {
    if (!mXMPObject) return nullptr;
    // The new wrapper shares the loaded XMP rather than copying it: modifyXMPPath edits through
    // such a handle and never stores it back. The caller owns only the wrapper, and changes made
    // through it show in this model.
    return std::make_unique<GXmpMeta>(mXMPObject->Share());
}

// Collects the namespace prefixes by serializing the XMP, parsing the text again as XML and
// walking it from the root. Without a valid object, or when serializing fails, the map holds just
// what fillNSMap adds. The map is made with new and not kept here; it passes to the caller.
PrefixMap* EmbeddedXMPMetadata::createDefaultMapPrivate() {
    auto* map = new PrefixMap;
    if (!isValid()) {
        fillNSMap(map);
        return map;
    }
    std::string packet;
    try {
        packet = mXMPObject->Serialize();
    } catch (const GXmpError& e) {
        logToolkitError("XMP SDK error happened when loading XMP metadata: %1", e.GetID());
        fillNSMap(map);
        return map;
    }
    xmlDocPtr document =
        BoundedXml::ParseLibxml(QByteArray::fromStdString(packet), QByteArray(), XML_PARSE_NONET);
    if (!document) {
        _log_assert(QStringLiteral("Failed parse xml file: ") + mFilePath,
                    QStringLiteral("createDefaultMapPrivate"));
        return map;
    }
    collectNamespaces(xmlDocGetRootElement(document), map);
    xmlFreeDoc(document);
    fillNSMap(map);
    return map;
}

// Starts from nothing each time: document, object, open file and flags are dropped before the path
// is looked at. A missing file leaves no object, so the model is invalid; a directory gets an
// empty one that cannot be written. PDF is tried first, then the toolkit, and there the extracted
// image data is added last, over what the file's XMP says.
void EmbeddedXMPMetadata::loadXMP() {
    QMutexLocker hold(&mMutex);
    releasePDFDocument();
    mXMPObject = OwnedXmp();
    mXMPFiles.reset();
    mHandlerFlags = 0;
    mPDFMode = false;
    const QFileInfo info(mFilePath);
    if (mFilePath.isEmpty() || !info.exists()) {
        mWritable = false;
        return;
    }
    if (info.isDir()) {
        mWritable = false;
        mXMPObject = newXmp();
        return;
    }
    // False covers a PDF that the library could not read as well as a file that is no PDF; both go
    // on to the toolkit.
    if (loadXmpFromPdf()) return;
    const QString format = loadXmpUsingSdk();
    try {
        updateWithExtractedData(info.absoluteFilePath(), format);
    } catch (const GXmpError& e) {
        logToolkitError("XMP SDK error happened when loading XMP metadata: %1", e.GetID());
    }
}

// Opens the file with the toolkit, takes over its XMP and returns the name of the image format,
// empty for other kinds or when opening fails. A writable file stays open in mXMPFiles until
// finishWriting; otherwise it is closed before the return. A failed open still leaves an empty
// object, so that extracted image data has a place to go.
QString EmbeddedXMPMetadata::loadXmpUsingSdk() {
    auto file = std::make_unique<GXmpFile>();
    const QByteArray name = ToFileSystemName(mFilePath);
    bool open = false;
    uint32_t type = XMP_FT_UNKNOWN;
    {
        std::unique_ptr<DualMutexLocker> side;
        if (mWritable) side = std::make_unique<DualMutexLocker>(false);
        const int options = XMP_OPEN_STRICTLY | (mWritable ? XMP_OPEN_FORUPDATE : 0);
        uint32_t flags = 0;
        open = xmp_files_open(file->Get(), name.constData(), XmpOpenFileOptions(options)) &&
               fileInfo(file->Get(), &type, &flags);
        if (!open) logLastError("XMP SDK error happened when loading XMP metadata: %1");
        mHandlerFlags = flags;
    }
    QString format;
    if (open && type == XMP_FT_JPEG) format = QStringLiteral("JPEG");
    if (open && type == XMP_FT_TIFF) format = QStringLiteral("TIFF");
    if (open && type == XMP_FT_PNG) format = QStringLiteral("PNG");
    mXMPObject = newXmp();
    if (!open) {
        mWritable = false;
        return QString();
    }
    if (!xmp_files_get_xmp(file->Get(), mXMPObject->Get()))
        logLastError("XMP SDK error happened when loading XMP metadata: %1");
    mXMPFiles = std::move(file);
    // Needs mXMPFiles and mXMPObject in place, since checkIfWritable asks the open file what its
    // handler can do and answers false without them.
    if (mWritable) mWritable = checkIfWritable();
    if (mWritable) return format;
    if (!xmp_files_close(mXMPFiles->Get(), XMP_CLOSE_NOOPTION))
        logLastError("XMP SDK error happened when loading XMP metadata: %1");
    mXMPFiles.reset();
    return format;
}

bool EmbeddedXMPMetadata::checkIfWritable() {
    if (mPDFMode) return true;
    if (!isValid() || !mXMPFiles) return false;
    uint32_t type = 0;
    uint32_t flags = 0;
    if (!fileInfo(mXMPFiles->Get(), &type, &flags)) {
        logLastError("XMP SDK error happened when checking if dataset is writable: %1");
        return false;
    }
    // A handler that can add a first packet can write whether or not the file has XMP. Without
    // that, the file must hold a packet already and the handler must be able to enlarge it, as the
    // new XMP may be longer.
    if (flags & XMP_FMT_CAN_INJECT_XMP) return true;
    try {
        GXmpString scratch;
        const bool holdsXmp = xmp_files_get_xmp_xmpstring(mXMPFiles->Get(), scratch.Get(), nullptr);
        if (!holdsXmp) logLastError("XMP SDK error happened when checking if dataset is writable: %1");
        return holdsXmp && (flags & XMP_FMT_CAN_EXPAND);
    } catch (const GXmpError& e) {
        logToolkitError("XMP SDK error happened when checking if dataset is writable: %1", e.GetID());
    }
    return false;
}

void EmbeddedXMPMetadata::updateWithExtractedData(const QString& absolutePath, const QString& format) {
    QMap<QString, QVariant> data;
    if (!extractImageData(data, absolutePath, format)) return;
    if (!mXMPObject) {
        mWritable = false;
        mXMPObject = newXmp();
    }
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        mXMPObject->SetProperty(imageDataNamespace(it.key()).toStdString(), it.key().toStdString(),
                                it.value().toString().toStdString());
}

// Takes the other model's XMP in place of its own; the file changes only with finishWriting. The
// new object counts as owned even while a PDF is open, which is how writePDF knows that it has to
// put a packet into the document. On a failure the present object stays.
bool EmbeddedXMPMetadata::loadFromXMPMetadata(const XMPMetadata* other) {
    if (!other || !mWritable) return false;
    try {
        QString errorText;
        std::unique_ptr<GXmpMeta> replacement = other->getXMPObject(errorText);
        if (!replacement) return false;
        mXMPObject = OwnedXmp(std::move(replacement));
        return true;
    } catch (const GXmpError& e) {
        logToolkitError("XMP SDK error happened when replacing XMP metadata: %1", e.GetID());
    } catch (...) {
        if (ILogInterface* logger = DefaultCoreLogger())
            logger->log(Severity::Error,
                        QStringLiteral("Unknown error happened when replacing XMP metadata") +
                            GQt::CurrentExceptionCause(),
                        false);
    }
    return false;
}

void EmbeddedXMPMetadata::unloadXMP() {
    QMutexLocker hold(&mMutex);
    finishWriting(false);
    releasePDFDocument();
    mXMPObject = OwnedXmp();
    mWritable = false;
}

bool EmbeddedXMPMetadata::setString(const QString& path, PrefixMap* map, const QString& text) {
    QMutexLocker hold(&mMutex);
    return modifyXMPPath(path, XMPModifyString, map, {text}).toBool();
}

bool EmbeddedXMPMetadata::setNumber(const QString& path, PrefixMap* map, double number, int decimals) {
    QMutexLocker hold(&mMutex);
    return modifyXMPPath(path, XMPModifyNumber, map, {number, decimals}).toBool();
}

bool EmbeddedXMPMetadata::setBoolean(const QString& path, PrefixMap* map, bool value) {
    QMutexLocker hold(&mMutex);
    return modifyXMPPath(path, XMPModifyBoolean, map, {value}).toBool();
}

bool EmbeddedXMPMetadata::setDate(const QString& path, PrefixMap* map, const QDateTime& date) {
    QMutexLocker hold(&mMutex);
    return modifyXMPPath(path, XMPModifyDate, map, {date}).toBool();
}

bool EmbeddedXMPMetadata::setLocalizedText(const QString& path, PrefixMap* map, const QString& text,
                                           const QString& genericLanguage, const QString& specificLanguage) {
    QMutexLocker hold(&mMutex);
    return modifyXMPPath(path, XMPModifyLocalizedText, map, {text, genericLanguage, specificLanguage})
        .toBool();
}

bool EmbeddedXMPMetadata::setStruct(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return modifyXMPPath(path, XMPModifyStruct, map, {}).toBool();
}

bool EmbeddedXMPMetadata::setUnorderedArray(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return modifyXMPPath(path, XMPModifyUnorderedArray, map, {}).toBool();
}

bool EmbeddedXMPMetadata::setOrderedArray(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return modifyXMPPath(path, XMPModifyOrderedArray, map, {}).toBool();
}

bool EmbeddedXMPMetadata::setAlternateArray(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return modifyXMPPath(path, XMPModifyAlternateArray, map, {}).toBool();
}

void EmbeddedXMPMetadata::removeProperty(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    modifyXMPPath(path, XMPModifyRemove, map, {});
}

// The setters and the removal all change the XMP here. It checks state, arguments and path syntax,
// resolves the prefix to a namespace, fills a gap before an array index, sets or deletes, and then
// stamps the dates. False comes back for a refusal or a toolkit error, and setting counts as done
// only if the property is there afterwards. The callers hold mMutex.
QVariant EmbeddedXMPMetadata::modifyXMPPath(const QString& path, XMPModifyType type, PrefixMap* map,
                                            QList<QVariant> arguments) {
    bool result = false;
    if (path.isEmpty() || !isValid() || !isWritable()) return result;
    if (type < XMPModifyString || type > XMPModifyRemove || !argumentsFit(type, arguments)) return result;
    QString errorText;
    const std::unique_ptr<GXmpMeta> handle = getXMPObject(errorText);
    if (!handle) return result;
    try {
        if (!validateXMPLocationPath(path, false)) {
            logMessage(Severity::Warning, QStringLiteral("Invalid syntax of xmp path '%1'"), path);
            return result;
        }
        QString toolkitPath;
        const std::string ns = getSchemaNS(path, map, toolkitPath);
        if (ns.empty()) {
            logMessage(Severity::Warning,
                       QStringLiteral("Namespace prefix for xmp path '%1' can not be resolved"), path);
            return result;
        }
        // Must come before the switch: the toolkit adds an item only directly after the last one,
        // so the items before the index have to exist first.
        if (usesArrayPreparation(type) && !fillArrayUpToIndex(ns, toolkitPath, type, *handle)) return result;
        const std::string target = toolkitPath.toStdString();
        switch (type) {
            case XMPModifyString:
                handle->SetProperty(ns, target, arguments[0].toString().toStdString());
                break;
            case XMPModifyNumber:
                // Fixed notation with the given decimals: 3.14159 with 2 becomes "3.14", and 5
                // with 0 becomes "5"; an exponent never appears.
                handle->SetProperty(
                    ns, target,
                    QString::number(arguments[0].toDouble(), 'f', arguments[1].toInt()).toStdString());
                break;
            case XMPModifyBoolean:
                handle->SetProperty(ns, target, arguments[0].toBool() ? "True" : "False");
                break;
            case XMPModifyDate:
                // UTC with "Z", so that no reader takes it for local time.
                handle->SetProperty(ns, target, dateText(arguments[0].toDateTime().toUTC()));
                break;
            case XMPModifyLocalizedText:
                // The toolkit wants generic language, specific language and text, whereas the
                // setter passes the text first; hence the order 1, 2, 0.
                handle->SetLocalizedText(ns, target, arguments[1].toString().toStdString(),
                                         arguments[2].toString().toStdString(),
                                         arguments[0].toString().toStdString());
                break;
            case XMPModifyStruct:
            case XMPModifyUnorderedArray:
            case XMPModifyOrderedArray:
            case XMPModifyAlternateArray:
                handle->SetProperty(ns, target, std::string(), nodeOptions(type));
                break;
            case XMPModifyRemove:
                handle->DeleteProperty(ns, target);
                break;
        }
        result = type == XMPModifyRemove || handle->HasProperty(ns, target);
    } catch (const GXmpError& e) {
        logToolkitError("XMP SDK error happened when modifying XMP metadata: %1", e.GetID());
        return false;
    } catch (...) {
        if (ILogInterface* logger = DefaultCoreLogger())
            logger->log(Severity::Error,
                        QStringLiteral("Unknown error happened when modifying XMP metadata") +
                            GQt::CurrentExceptionCause(),
                        false);
        return false;
    }
    if (!result) return result;
    try {
        // One reading of the clock serves both properties, so they agree after an edit. It is
        // local time with its offset. A value the caller has just set for either of them is
        // replaced by this one.
        const std::string now = dateText(QDateTime::currentDateTime());
        for (const char* name : {"xmp:MetadataDate", "xmp:ModifyDate"}) {
            QString toolkitPath;
            const std::string ns = getSchemaNS(QString::fromLatin1(name), map, toolkitPath);
            handle->SetProperty(ns.empty() ? std::string(kXmpNamespace) : ns, toolkitPath.toStdString(), now);
        }
    } catch (const GXmpError& e) {
        // A failed stamp is logged, but the edit itself stands and is reported as done.
        logToolkitError("XMP SDK error happened when modifying XMP metadata: %1", e.GetID());
    }
    return result;
}

bool EmbeddedXMPMetadata::fillArrayUpToIndex(const std::string& ns, const QString& toolkitPath,
                                             XMPModifyType type, GXmpMeta& handle) {
    static const QRegularExpression indexed(
        QStringLiteral(R"(^\s*(\w*:?\w+)\s*(?:\/\*)?\s*\[\s*(\d+)\s*\]\s*$)"));
    QStringList pieces = QString(toolkitPath).remove(QStringLiteral("/*")).split(u'/');
    const QRegularExpressionMatch match = indexed.match(pieces.last());
    if (!match.hasMatch()) return true;
    bool fits = false;
    // An index too large for an int counts as 0: no item is made, and the caller goes on with the
    // path unchanged.
    const int index = match.captured(2).toInt(&fits);
    const int n = fits ? index : 0;
    pieces.removeLast();
    QString arrayPath = pieces.join(u'/');
    if (!arrayPath.isEmpty()) arrayPath += u'/';
    arrayPath += match.captured(1);
    const std::string array = arrayPath.toStdString();
    // A missing array is not created here, so it must be set beforehand with one of the array
    // setters.
    if (!handle.GetProperty(ns, array, nullptr, nullptr)) return false;
    const int count = handle.CountArrayItems(ns, array);
    // With an empty array, index 65536 still passes and makes 65535 placeholders, while 65537 is
    // refused before an item is made.
    if (n - count > kMaxPlaceholders) return false;
    for (int i = count + 1; i < n; ++i) {
        const std::string item = array + "[" + std::to_string(i) + "]";
        setPlaceholder(handle, ns, item, type);
        if (!handle.HasProperty(ns, item)) return false;
    }
    return true;
}

// Saves the edits and ends the writable state, whether the save works or not. With nothing to
// write it returns true, so a second call does nothing, and its result says nothing about the
// first. The reload flag matters only for a PDF.
bool EmbeddedXMPMetadata::finishWriting(bool reload) {
    QMutexLocker hold(&mMutex);
    if (!mWritable || !mXMPObject) return true;
    if (mPDFMode) {
        // Must be read before writePDF, which releases the document and with it an object borrowed
        // from it.
        const bool documentsOwn = !mXMPObject.IsOwned();
        const bool written = writePDF();
        mWritable = false;
        // The document's own object went with it: the saved file is read
        // again. An object of the model's own holds what was written.
        if (reload && documentsOwn) loadXMP();
        return written;
    }
    if (!mXMPFiles) return false;
    const bool written = writeBack();
    mXMPFiles.reset();
    mWritable = false;
    // The loaded object is the model's own: it already holds what was
    // written, so nothing is read again.
    (void)reload;
    return written;
}

bool EmbeddedXMPMetadata::writeBack() {
    if (mHandlerFlags & XMP_FMT_ALLOW_SAFE_UPDATE) {
        // The toolkit writes a copy in the file's folder and swaps it in; the
        // copy gets the process's default mode, so the file's own is put back.
        const std::filesystem::path file(
            ToFileSystemName(QFileInfo(mFilePath).absoluteFilePath()).toStdString());
        std::error_code error;
        // Read before the save, as the swap puts another file in this place. If the mode cannot be
        // read, it is not set afterwards either.
        const std::filesystem::file_status status = std::filesystem::status(file, error);
        if (xmp_files_put_xmp(mXMPFiles->Get(), mXMPObject->Get()) &&
            xmp_files_close(mXMPFiles->Get(), XMP_CLOSE_SAFEUPDATE)) {
            if (!error) std::filesystem::permissions(file, status.permissions(), error);
            return true;
        }
        logToolkitError("XMP SDK error happened when saving XMP metadata: %1", GXmpLastErrorID());
        return false;
    }
    // The handler updates in place: the open file is let go unwritten, and a
    // copy takes the XMP and replaces it.
    xmp_files_close(mXMPFiles->Get(), XMP_CLOSE_NOOPTION);
    mXMPFiles.reset();
    return writeThroughCopy();
}

// Writes the XMP into a staged copy and puts that in the file's place only when the copying, the
// toolkit's write and its close have all worked; after an earlier failure commit is not reached.
// The XMP comes from mXMPObject, so the original need not be open in the toolkit.
bool EmbeddedXMPMetadata::writeThroughCopy() {
    const QFileInfo info(mFilePath);
    const QString target = info.absoluteFilePath();
    // The copy is the library's whole-file save of the file: put in its
    // place with its permission bits, a link written through.
    Orvanta::WholeFileWriter copy(QFile::decodeName(ToFileSystemName(target)));
    QFile source;
    bool copied = copy.open() && BoundedFileRead::Open(target, FileBounds::kJobFile, source).isEmpty();
    // Copies in pieces of at most 65536 bytes. An empty piece before the end means a failed read
    // and ends the loop as a failure; an empty file skips the loop and counts as copied.
    while (copied && !source.atEnd()) {
        const QByteArray chunk = source.read(qMin<qint64>(source.bytesAvailable(), 1 << 16));
        copied = !chunk.isEmpty() && copy.write(chunk);
    }
    source.close();
    if (!copied) {
        // The failed step of the copy, or of reading the file.
        const QString why = copy.errorString().isEmpty() ? source.errorString() : copy.errorString();
        logMessage(Severity::Error, QStringLiteral("XMP SDK error happened when saving XMP metadata: %1"),
                   QStringLiteral("cannot copy '%1': %2").arg(target, why));
        return false;
    }
    const QByteArray copyName = QFile::encodeName(copy.stagedPath());
    bool put = false;
    try {
        // Lives only in this block, so the toolkit's file object is gone before commit puts the
        // copy in place.
        GXmpFile file;
        bool open = false;
        {
            DualMutexLocker side(false);
            open = xmp_files_open(file.Get(), copyName.constData(),
                                  XmpOpenFileOptions(XMP_OPEN_STRICTLY | XMP_OPEN_FORUPDATE));
        }
        put = open && xmp_files_put_xmp(file.Get(), mXMPObject->Get()) &&
              xmp_files_close(file.Get(), XMP_CLOSE_NOOPTION);
        if (!put) logToolkitError("XMP SDK error happened when saving XMP metadata: %1", GXmpLastErrorID());
    } catch (const GXmpError& e) {
        logToolkitError("XMP SDK error happened when saving XMP metadata: %1", e.GetID());
    }
    if (!put) return false;
    if (!copy.commit()) {
        logMessage(Severity::Error, QStringLiteral("XMP SDK error happened when saving XMP metadata: %1"),
                   QStringLiteral("cannot replace '%1': %2").arg(target, copy.errorString()));
        return false;
    }
    return true;
}

// Loads in one of two ways. For writing, the document stays open and the object is borrowed from
// it, so edits go straight into the document. For reading, the packet is taken out, the document
// closed and the packet parsed into an object of the model's own. True means the model is in PDF
// mode; on false mPDFMode is still off.
bool EmbeddedXMPMetadata::loadXmpFromPdf() {
    if (!StaticMetadataManager::isPDF(mFilePath)) return false;
    // Declared before the document and so destroyed after it: the engine is still held when the
    // document goes, also on the early returns.
    PDFEngineHold engine;
    std::unique_ptr<GODocument> document;
    GBuffer packet;
    try {
        document = std::make_unique<GODocument>(pdfPathName(mFilePath));
        if (mWritable) {
            GXmpMeta* own = getXMPfromGODocument(document.get());
            if (own == nullptr) {
                logMessage(Severity::Error, QStringLiteral("PDF library could not load XMP from PDF: %1"),
                           mFilePath);
                return false;
            }
            mXMPObject = OwnedXmp(*own);
            mPDFMode = true;
            mPDFDocument = std::move(document);
            return true;
        }
        extractXMPfromGODocument(document.get(), packet);
    } catch (const GException& e) {
        if (e.GetCode() == GAExceptionCode::kUnknownPassword) {
            logMessage(Severity::Error, QStringLiteral("Cannot process password protected PDF file: %1"),
                       mFilePath);
        } else if (ILogInterface* logger = DefaultCoreLogger()) {
            logger->log(Severity::Error,
                        QStringLiteral("PDF library error happened when loading XMP from PDF %11: %12"),
                        QList<QString>{mFilePath, GQt::ToQString(e.GetFullMessageText())}, false);
        }
        return false;
    } catch (...) {
        logMessage(Severity::Error,
                   QStringLiteral("PDF library error happened when loading XMP from PDF: %1"),
                   mFilePath + GQt::CurrentExceptionCause());
        return false;
    }
    // Closing the document needs the engine and parsing the packet does not, so the hold ends
    // between the two.
    document.reset();
    engine.unlock();
    // An empty or unreadable packet leaves this empty object, and the load still counts as done.
    mXMPObject = newXmp();
    if (packet.GetLength() > 0) {
        try {
            mXMPObject = OwnedXmp(std::make_unique<GXmpMeta>(GXmpMeta::Parse(
                std::string_view(packet.GetData(), static_cast<size_t>(packet.GetLength())))));
        } catch (const GXmpError& e) {
            logToolkitError("XMP SDK error happened when parsing XMP from PDF: %1", e.GetID());
        }
    }
    mPDFMode = true;
    return true;
}

// Drops a borrowed object before the document that owns it; the other way round it would point
// into freed memory. An object of the model's own stays and can still be read. The writable state
// ends, as there is no document left to save.
void EmbeddedXMPMetadata::releasePDFDocument() {
    if (!mPDFDocument) return;
    PDFEngineHold engine;
    if (!mXMPObject.IsOwned()) mXMPObject = OwnedXmp();
    mPDFDocument.reset();
    mWritable = false;
}

// Brings the Info entries in line, puts in a replaced packet and saves. Past the first check the
// document is released whatever happens, so one load allows one write. If saving is not allowed,
// the document is closed unsaved and the result is false.
bool EmbeddedXMPMetadata::writePDF() {
    if (!mPDFDocument) return false;
    bool saved = false;
    if (mPDFSaveAllowed) {
        std::string packet;
        bool replaced = false;
        // A borrowed object needs no packet, since its edits are in the document already.
        if (mXMPObject.IsOwned()) {
            try {
                packet = mXMPObject->Serialize();
                replaced = true;
            } catch (const GXmpError& e) {
                logToolkitError("XMP SDK error happened when saving XMP metadata: %1", e.GetID());
            }
        }
        try {
            syncXMPWithInfoDict(*mPDFDocument);
        } catch (...) {
            logMessage(Severity::Error,
                       QStringLiteral("PDF library error happened when syncing XMP metadata: %1"),
                       mFilePath + GQt::CurrentExceptionCause());
        }
        PDFEngineHold engine;
        try {
            // Comes after syncXMPWithInfoDict, whose writes change the document's own XMP; put in
            // earlier, the packet would be altered by them.
            if (replaced) putXMPintoGODocument(packet, mPDFDocument.get());
            GFileSystem::SetWritable(mPDFDocument->GetPathName(), true);
            mPDFDocument->Save(GADocSaveParams(mSaveMode));
            saved = true;
        } catch (...) {
            logMessage(Severity::Error,
                       QStringLiteral("PDF library error happened when saving XMP metadata: %1"),
                       mFilePath + GQt::CurrentExceptionCause());
        }
    }
    releasePDFDocument();
    return saved;
}

namespace {

// A text entry of the Info dictionary and where the XMP holds it.
struct InfoTextRow {
    const char* key;
    const char* path;
    enum Form { kArray, kAltText, kSimple } form;
    // Put between the items of an array, as in "red; blue"; null for the other forms, which do not
    // read it.
    const char* separator;
};

constexpr InfoTextRow kInfoTextRows[] = {
    {"Keywords", "dc:subject", InfoTextRow::kArray, "; "},
    {"Title", "dc:title", InfoTextRow::kAltText, nullptr},
    {"Author", "dc:creator", InfoTextRow::kArray, ", "},
    {"Subject", "dc:description", InfoTextRow::kAltText, nullptr},
    {"Creator", "xmp:CreatorTool", InfoTextRow::kSimple, nullptr},
    {"Producer", "pdf:Producer", InfoTextRow::kSimple, nullptr},
};

// The instant of a date as the engine's date value: its UTC fields, shown
// in the machine's zone, so the Info entry names the XMP's instant.
GDateValue engineDate(const QDateTime& date) {
    // The day may change with the zone: 00:30 at +02:00 is 22:30 of the day before, so day, month
    // and year have to come from the UTC value too.
    const QDateTime utc = date.toUTC();
    GDateValue value;
    value.Set(utc.date().day(), utc.date().month(), utc.date().year(), utc.time().hour(), utc.time().minute(),
              utc.time().second(), true);
    return value;
}

}  // namespace

// Copies the XMP's texts and dates into the Info dictionary in three steps: read everything, set
// the Info side, then set each text again through the document. A property absent from the XMP
// leaves its Info entry alone. Outside PDF mode nothing happens.
void EmbeddedXMPMetadata::syncXMPWithInfoDict(GODocument& document) {
    if (!mPDFMode) return;
    // Everything is read before the document is written: its writes change
    // its own XMP object, which may be the loaded one.
    QList<QPair<const char*, QString>> texts;
    for (const InfoTextRow& row : kInfoTextRows) {
        const QString path = QString::fromLatin1(row.path);
        switch (row.form) {
            case InfoTextRow::kArray:
                if (hasArray(path, nullptr))
                    texts.append({row.key, getConcatArray(path, QString::fromLatin1(row.separator))});
                break;
            case InfoTextRow::kAltText:
                if (hasAltTextArray(path, nullptr))
                    texts.append(
                        {row.key,
                         getLocalizedText(path, nullptr, QString(), QStringLiteral("x-default")).toString()});
                break;
            case InfoTextRow::kSimple:
                if (hasLeaf(path, nullptr)) texts.append({row.key, getString(path, nullptr).toString()});
                break;
        }
    }
    QDateTime created;
    const QString dateCreated = QStringLiteral("photoshop:DateCreated");
    const QString createDate = QStringLiteral("xmp:CreateDate");
    if (hasLeaf(dateCreated, nullptr) || hasLeaf(createDate, nullptr)) {
        // The value of photoshop:DateCreated goes first; xmp:CreateDate steps in when that is
        // missing or gives no valid date. If neither does, the creation date is not touched.
        created = getDate(dateCreated, nullptr).toDateTime();
        if (!created.isValid()) created = getDate(createDate, nullptr).toDateTime();
    }
    QDateTime modified;
    if (hasLeaf(QStringLiteral("xmp:ModifyDate"), nullptr))
        modified = getDate(QStringLiteral("xmp:ModifyDate"), nullptr).toDateTime();

    const auto engineText = [](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        return GString::FromUTF8(utf8.constData(), static_cast<int>(utf8.size()));
    };
    {
        // The block ends this hold before the loop below, which takes the engine for one entry at
        // a time.
        PDFEngineHold engine;
        document.CheckPermissions(GOPermission::kModify);
        // The Info side first, dates included: each entry set through the
        // document below puts its XMP into the catalog, and where the
        // document takes its Info side for the newer one (a file without a
        // Metadata stream), that Info side already is the loaded XMP's.
        for (const auto& [key, text] : texts) document.Info().SetInfoDictValue(GName(key), engineText(text));
        if (created.isValid()) document.GetGADoc().SetCreationDate(engineDate(created));
        if (modified.isValid()) {
            document.GetGADoc().SetModDate(engineDate(modified));
            // The save keeps this date rather than stamping its own.
            document.Info().SetExplicitModDate(true);
        }
    }
    // Then each text as an entry of the document, which brings its own XMP
    // in line with it.
    for (const auto& [key, text] : texts) {
        PDFEngineHold engine;
        document.Info().SetInfoValue(GName(key), engineText(text));
    }
}

}  // namespace MXCore
