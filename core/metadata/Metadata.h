#pragma once

#include <QByteArray>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/logging/LibXmlLogRedirecter.h"
#include "core/runtime/services/BaseMetadataManager.h"

class QDomDocument;
struct _xmlNode;

namespace MXCore {

// Namespace prefixes of path expressions: prefix to URI, ordered by prefix
// with case. Copies share the map until one changes; an entry with an empty
// URI counts as absent.
class VANDREL_EXPORT PrefixMap {
public:
    PrefixMap() = default;
    explicit PrefixMap(const QMap<QString, QString>& entries) : map(entries) {}

    void put(const QString& prefix, const QString& uri) { map.insert(prefix, uri); }
    // An empty text when the prefix has no entry.
    QString get(const QString& prefix) { return map.value(prefix); }
    // Whether the prefix has a non-empty URI.
    bool isKnown(const QString& prefix) const { return !map.value(prefix).isEmpty(); }
    const QMap<QString, QString>& entries() const { return map; }

private:
    QMap<QString, QString> map;
};

// The model name of a dataset type; empty for a number without one.
VANDREL_EXPORT QString metadataTypeToModel(MetadataType type);
// "XML", "JDF", "XMP", "Opaque", "KP2" and "JSON", compared exactly; any
// other text is Opaque.
VANDREL_EXPORT MetadataType metadataTypeFromModel(const QString& model);
// 0 to 5 as they are; any other number is Opaque.
VANDREL_EXPORT MetadataType metadataTypeFromNumber(int number);

// A metadata dataset of a job: a file of one model. Accessors that read the
// dataset hold the object's recursive lock. While the object lives, libxml2
// errors on the thread that made it are logged.
class VANDREL_EXPORT Metadata : private LibXmlLogRedirecter {
public:
    // A new model for the file; null for the certification type and
    // numbers without a model.
    static Metadata* Create(MetadataType type, const QString& path);

    explicit Metadata(const QString& path);
    // An unlinked dataset's file is removed, but only when it lies in the
    // datasets folder.
    ~Metadata() override;
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;

    virtual MetadataType getType() const = 0;
    // Writes the document as the dataset file; the caller keeps it.
    virtual bool attachQDomDocument(QDomDocument* document);
    virtual QByteArray getDatasetAsByteArray(QString& errorText) = 0;
    virtual QString getPath() const;
    // A new map, as every map handed out here.
    virtual PrefixMap* createDefaultMap();
    virtual bool isEmbedded();
    virtual bool isWritable();
    virtual bool isValid() = 0;
    // The namespaces declared in the dataset file; takes no lock.
    virtual PrefixMap* createDefaultMapPrivate();

    QString getModel() const;
    bool hasValidData();
    PrefixMap* createEmptyMap();
    // Adds the declarations of the node, its following siblings and all
    // their descendants; the first declaration of a prefix wins. A default
    // namespace goes under "default_marlox_ns" and "dn" for XML, and also
    // "jdf" for JDF.
    void collectNamespaces(_xmlNode* node, PrefixMap* map);
    void setLinked(bool linked);
    bool isLinked() const;

protected:
    QString mPath;
    bool mLinked = true;
    QRecursiveMutex mMutex;
};

// Whether the path names an entry directly inside the datasets folder,
// links resolved; false without a folder.
VANDREL_EXPORT bool isInsideDatasetsFolder(const QString& path, const QString& folder);

}  // namespace MXCore
