#include "core/metadata/Metadata.h"

#include <libxml/tree.h>

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

#include "core/metadata/DatasetTypes.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "core/xml/SDocument.h"
#include "core/xml/XmlText.h"

namespace MXCore {

namespace {

void PutFirst(PrefixMap* map, const QString& prefix, const QString& uri) {
    if (!map->isKnown(prefix)) map->put(prefix, uri);
}

}  // namespace

QString metadataTypeToModel(MetadataType type) {
    switch (type) {
        case MetadataType::XML:
            return QStringLiteral("XML");
        case MetadataType::JDF:
            return QStringLiteral("JDF");
        case MetadataType::XMP:
            return QStringLiteral("XMP");
        case MetadataType::Opaque:
            return QStringLiteral("Opaque");
        case MetadataType::Certification:
            return QStringLiteral("KP2");
        case MetadataType::JSON:
            return QStringLiteral("JSON");
    }
    return QString();
}

MetadataType metadataTypeFromModel(const QString& model) {
    return static_cast<MetadataType>(datasetTypeOfModelName(model));
}

MetadataType metadataTypeFromNumber(int number) {
    return number >= 0 && number <= 5 ? static_cast<MetadataType>(number) : MetadataType::Opaque;
}

bool isInsideDatasetsFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) return false;
    const QFileInfo entry(path);
    // The entry itself may be missing or a link; its folder must be the
    // datasets folder, and a link must resolve inside it too.
    if (QFileInfo(entry.absolutePath()).canonicalFilePath() != root) return false;
    const QString name = entry.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (entry.isSymLink()) {
        const QString target = entry.canonicalFilePath();
        if (target.isEmpty() || QFileInfo(target).absolutePath() != root) return false;
    }
    return true;
}

Metadata::Metadata(const QString& path) : mPath(path) {}

Metadata::~Metadata() {
    if (mLinked || mPath.isEmpty()) return;
    ILogInterface* logger = DefaultCoreLogger();
    const QString folder =
        BaseMetadataManager::instance() ? BaseMetadataManager::instance()->getDatasetFolder() : QString();
    const bool removed = isInsideDatasetsFolder(mPath, folder) && BaseFileHandler::GetInstance() &&
                         BaseFileHandler::GetInstance()->remove(mPath);
    if (!logger) return;
    if (removed)
        logger->log(Severity::Info, QStringLiteral("Removed unlinked dataset '%1'"), QList<QString>{mPath},
                    false);
    else
        logger->log(Severity::Warning, QStringLiteral("Failed to remove unlinked dataset '%1'"),
                    QList<QString>{mPath}, false);
}

bool Metadata::attachQDomDocument(QDomDocument* document) {
    QMutexLocker hold(&mMutex);
    const QString operation = QStringLiteral("attachQDomDocument");
    if (mPath.isEmpty()) {
        _log_assert(QStringLiteral("Empty dataset file name"), operation);
        return false;
    }
    if (!document) {
        _log_assert(QStringLiteral("Failed save file: ") + mPath, operation);
        return false;
    }
    return BaseFileHandler::SaveOrLog(document, mPath, XmlDocQtDomNode, operation);
}

QString Metadata::getPath() const { return mPath; }

PrefixMap* Metadata::createDefaultMap() {
    QMutexLocker hold(&mMutex);
    return createDefaultMapPrivate();
}

bool Metadata::isEmbedded() { return false; }

bool Metadata::isWritable() { return false; }

PrefixMap* Metadata::createDefaultMapPrivate() {
    auto* map = new PrefixMap;
    const QString operation = QStringLiteral("createDefaultMapPrivate");
    if (mPath.isEmpty()) {
        _log_assert(QStringLiteral("Empty dataset file name"), operation);
        return map;
    }
    const SDocument::ParsedDocument document = SDocument::parseFile(mPath, true, FileBounds::kDataset);
    if (!document) {
        _log_assert(QStringLiteral("Failed open xml file: ") + mPath, operation);
        return map;
    }
    collectNamespaces(xmlDocGetRootElement(document.get()), map);
    return map;
}

QString Metadata::getModel() const { return metadataTypeToModel(getType()); }

bool Metadata::hasValidData() {
    QMutexLocker hold(&mMutex);
    return isValid();
}

PrefixMap* Metadata::createEmptyMap() {
    QMutexLocker hold(&mMutex);
    return new PrefixMap;
}

void Metadata::collectNamespaces(_xmlNode* start, PrefixMap* map) {
    if (!start || !map) return;
    const MetadataType type = getType();
    xmltext::ForEachNamespaceDeclaration(start, [&](const QString& prefix, const QString& uri) {
        if (!prefix.isEmpty()) {
            PutFirst(map, prefix, uri);
        } else if (type == MetadataType::XML || type == MetadataType::JDF) {
            PutFirst(map, QStringLiteral("default_marlox_ns"), uri);
            PutFirst(map, QStringLiteral("dn"), uri);
            if (type == MetadataType::JDF) PutFirst(map, QStringLiteral("jdf"), uri);
        }
    });
}

void Metadata::setLinked(bool linked) { mLinked = linked; }

bool Metadata::isLinked() const { return mLinked; }

}  // namespace MXCore
