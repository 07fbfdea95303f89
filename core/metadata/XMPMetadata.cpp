#include "core/metadata/XMPMetadata.h"

#include <QMap>
#include <exception>

#include "base/core/GXmpToolkit.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/platform/BoundedFileRead.h"

namespace MXCore {

namespace {

// The namespaces of the published XMP, IPTC, Dublin Core, EXIF and W3C
// schemas, all of them among the toolkit's standard ones; "xap" and "xmp"
// name the same.
const struct {
    const char* prefix;
    const char* uri;
} kBuiltInNamespaces[] = {
    {"Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"},
    {"album", "http://ns.adobe.com/album/1.0/"},
    {"aux", "http://ns.adobe.com/exif/1.0/aux/"},
    {"bmsp", "http://ns.adobe.com/StockPhoto/1.0/"},
    {"crs", "http://ns.adobe.com/camera-raw-settings/1.0/"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"exif", "http://ns.adobe.com/exif/1.0/"},
    {"exifEX", "http://cipa.jp/exif/1.0/"},
    {"iX", "http://ns.adobe.com/iX/1.0/"},
    {"jp2k", "http://ns.adobe.com/jp2k/1.0/"},
    {"jpeg", "http://ns.adobe.com/jpeg/1.0/"},
    {"pdf", "http://ns.adobe.com/pdf/1.3/"},
    {"photoshop", "http://ns.adobe.com/photoshop/1.0/"},
    {"png", "http://ns.adobe.com/png/1.0/"},
    {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
    {"stDim", "http://ns.adobe.com/xap/1.0/sType/Dimensions#"},
    {"stEvt", "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#"},
    {"stFNT", "http://ns.adobe.com/xap/1.0/sType/Font#"},
    {"stJob", "http://ns.adobe.com/xap/1.0/sType/Job#"},
    {"stMfs", "http://ns.adobe.com/xap/1.0/sType/ManifestItem#"},
    {"stRef", "http://ns.adobe.com/xap/1.0/sType/ResourceRef#"},
    {"stVer", "http://ns.adobe.com/xap/1.0/sType/Version#"},
    {"tiff", "http://ns.adobe.com/tiff/1.0/"},
    {"x", "adobe:ns:meta/"},
    {"xap", "http://ns.adobe.com/xap/1.0/"},
    {"xapBJ", "http://ns.adobe.com/xap/1.0/bj/"},
    {"xapG", "http://ns.adobe.com/xap/1.0/g/"},
    {"xapGImg", "http://ns.adobe.com/xap/1.0/g/img/"},
    {"xapMM", "http://ns.adobe.com/xap/1.0/mm/"},
    {"xapRights", "http://ns.adobe.com/xap/1.0/rights/"},
    {"xapT", "http://ns.adobe.com/xap/1.0/t/"},
    {"xapTPg", "http://ns.adobe.com/xap/1.0/t/pg/"},
    {"xml", "http://www.w3.org/XML/1998/namespace"},
    {"xmpidq", "http://ns.adobe.com/xmp/Identifier/qual/1.0/"},
    {"xmp", "http://ns.adobe.com/xap/1.0/"},
};

void LogError(const QString& message, const QList<QString>& arguments) {
    if (ILogInterface* logger = DefaultCoreLogger()) logger->log(Severity::Error, message, arguments, false);
}

bool IsNameChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
           c == QLatin1Char('-') || c == QLatin1Char('.');
}

// The path with the prefix of each step and of each selector's field or
// qualifier replaced through the table; names elsewhere and quoted selector
// values are kept as they are. "xml" is the toolkit's own and never
// replaced.
QString RewritePrefixes(const QString& path, const QMap<QString, QString>& translation) {
    if (translation.isEmpty()) return path;
    QString out;
    out.reserve(path.size());
    const qsizetype n = path.size();
    qsizetype i = 0;
    bool expectName = true;
    bool inSelector = false;
    while (i < n) {
        const QChar c = path.at(i);
        if (expectName) {
            if (c.isSpace() || c == QLatin1Char('?') || c == QLatin1Char('@')) {
                out += c;
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < n && IsNameChar(path.at(end))) ++end;
            const QString token = path.mid(i, end - i);
            const auto found = translation.constFind(token);
            if (end < n && path.at(end) == QLatin1Char(':') && found != translation.constEnd() &&
                token != QLatin1String("xml"))
                out += found.value();
            else
                out += token;
            i = end;
            expectName = false;
            continue;
        }
        if (!inSelector && c == QLatin1Char('/')) {
            expectName = true;
        } else if (!inSelector && c == QLatin1Char('[')) {
            inSelector = true;
            expectName = true;
        } else if (inSelector && c == QLatin1Char(']')) {
            inSelector = false;
        } else if (inSelector && (c == QLatin1Char('\'') || c == QLatin1Char('"'))) {
            const qsizetype close = path.indexOf(c, i + 1);
            const qsizetype stop = close < 0 ? n : close + 1;
            out += QStringView(path).mid(i, stop - i);
            i = stop;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

XMPMetadata::XMPMetadata(const QString& path) : Metadata(path) {}

XMPMetadata::~XMPMetadata() = default;

MetadataType XMPMetadata::getType() const { return MetadataType::XMP; }

std::unique_ptr<GXmpMeta> XMPMetadata::getXMPObject(QString& errorText) const {
    errorText.clear();
    QByteArray bytes;
    PBoundedFile::Status status = PBoundedFile::Status::kOk;
    BoundedFileRead::Read(mPath, FileBounds::kDataset, bytes, &status);
    if (status == PBoundedFile::Status::kUnreadable || status == PBoundedFile::Status::kOutOfMemory) {
        errorText = QStringLiteral("Failed to read data from the dataset file");
        LogError(QStringLiteral("Failed to read data from the dataset file '%1'"), {mPath});
        return nullptr;
    }
    if (status != PBoundedFile::Status::kOk) {
        errorText = QStringLiteral("Failed to open the dataset file");
        LogError(QStringLiteral("Failed to open the dataset file '%1'"), {mPath});
        return nullptr;
    }
    try {
        return std::make_unique<GXmpMeta>(
            GXmpMeta::ParseWritable(std::string_view(bytes.constData(), bytes.size())));
    } catch (const GXmpError& error) {
        // The toolkit gives no message, only its id.
        errorText = QStringLiteral("XMP SDK error occurred when reading XMP metadata");
        LogError(QStringLiteral("XMP SDK error happened when reading XMP metadata: %1"),
                 {QStringLiteral("error code '%1'").arg(error.GetID())});
    } catch (const std::exception&) {
        errorText = QStringLiteral("Unknown error occurred when reading XMP metadata from the dataset file");
        LogError(
            QStringLiteral("Unknown error occurred when reading XMP metadata from the dataset file '%1'"),
            {mPath});
    }
    return nullptr;
}

QByteArray XMPMetadata::getDatasetAsByteArray(QString& errorText) {
    QMutexLocker hold(&mMutex);
    const std::unique_ptr<GXmpMeta> meta = getXMPObject(errorText);
    if (!meta) return QByteArray();
    try {
        const std::string packet = meta->Serialize();
        return QByteArray(packet.data(), qsizetype(packet.size()));
    } catch (const GXmpError& error) {
        errorText = QStringLiteral("XMP SDK error occurred when writing XMP metadata");
        LogError(QStringLiteral("XMP SDK error happened when writing XMP metadata: %1"),
                 {QStringLiteral("error code '%1'").arg(error.GetID())});
    } catch (const std::exception&) {
        errorText = QStringLiteral("Unknown error occurred when writing XMP metadata");
        LogError(QStringLiteral("Unknown error occurred when writing XMP metadata of the dataset file '%1'"),
                 {mPath});
    }
    return QByteArray();
}

PrefixMap* XMPMetadata::createDefaultMap() {
    QMutexLocker hold(&mMutex);
    return createDefaultMapPrivate();
}

PrefixMap* XMPMetadata::createDefaultMapPrivate() {
    PrefixMap* map = Metadata::createDefaultMapPrivate();
    fillNSMap(map);
    return map;
}

bool XMPMetadata::isValid() {
    return evalXMPPath(QStringLiteral("Validate"), XMPEvalValid, nullptr, {}).toBool();
}

void XMPMetadata::fillNSMap(PrefixMap* map) {
    if (!map) return;
    for (const auto& row : kBuiltInNamespaces) {
        const QString prefix = QString::fromLatin1(row.prefix);
        if (!map->isKnown(prefix)) map->put(prefix, QString::fromLatin1(row.uri));
    }
}

std::string XMPMetadata::getSchemaNS(const QString& path, PrefixMap* map, QString& toolkitPath) {
    std::unique_ptr<PrefixMap> made;
    if (!map) {
        made.reset(createDefaultMapPrivate());
        map = made.get();
    }
    // Namespaces as declared: "xml" and "urn:" forms resolve only so.
    QMap<QString, QString> translation;
    const QMap<QString, QString>& entries = map->entries();
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        if (entry.key().isEmpty() || entry.value().isEmpty()) continue;
        const std::string registered =
            GXmpRegisterNamespace(entry.value().toStdString(), entry.key().toStdString());
        QString kept = QString::fromStdString(registered);
        if (kept.endsWith(QLatin1Char(':'))) kept.chop(1);
        if (kept != entry.key()) translation.insert(entry.key(), kept);
    }
    toolkitPath = RewritePrefixes(path, translation);
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? path : path.left(colon);
    return entries.value(prefix).toStdString();
}

}  // namespace MXCore
