#pragma once

#include <QVariant>
#include <memory>

#include "core/metadata/Metadata.h"
#include "core/xml/SDocument.h"

struct _xmlXPathContext;

namespace MXCore {

// What evalXPath answers.
enum EvalType : int { EvalString = 0, EvalNumber = 1, EvalBoolean = 2 };

// An XML file parsed on demand and kept until unloaded, answering XPath.
class VANDREL_EXPORT LIBXMLMetadata : public Metadata {
public:
    explicit LIBXMLMetadata(const QString& path);
    ~LIBXMLMetadata() override;

    QByteArray getDatasetAsByteArray(QString& errorText) override;
    // Loads and unloads again; the document is unloaded afterwards.
    bool isValid() override;
    virtual bool load();
    virtual void unload();
    virtual bool isLoaded() const;

    // The expression's value as a text, a double or 1/0; invalid on any
    // failure. Without a map the file's own declarations name the prefixes.
    QVariant evalXPath(const QString& expression, EvalType type, PrefixMap* map);
    QString evalToString(const QString& expression, PrefixMap* map);
    double evalToNumber(const QString& expression, PrefixMap* map);
    bool evalToBoolean(const QString& expression, PrefixMap* map);

protected:
    // Frees an XPath context (xmlXPathFreeContext).
    struct ContextFree {
        void operator()(_xmlXPathContext* context) const;
    };
    using Context = std::unique_ptr<_xmlXPathContext, ContextFree>;

    // An XPath context on the loaded document with the map's prefixes
    // registered; null, after a report, on failure.
    Context prepareContext(PrefixMap* map, const QString& operation);

    SDocument::ParsedDocument mDocument;
};

class VANDREL_EXPORT XMLMetadata : public LIBXMLMetadata {
public:
    using LIBXMLMetadata::LIBXMLMetadata;
    MetadataType getType() const override;
};

// A JDF ticket: location paths that select exactly one node.
class VANDREL_EXPORT JDFMetadata : public LIBXMLMetadata {
public:
    using LIBXMLMetadata::LIBXMLMetadata;
    MetadataType getType() const override;
    PrefixMap* createDefaultMap() override;
    // The file's declarations; "jdf" is the JDF schema namespace unless the
    // file names it.
    PrefixMap* createDefaultMapPrivate() override;

    // The string value of the one node the path selects; a null text
    // otherwise.
    QVariant evalXLocPath(const QString& path, PrefixMap* map);
    QVariant getString(const QString& path, PrefixMap* map);
    // "INF" and "-INF" give the integers 1000000 and -1000000.
    QVariant getNumber(const QString& path, PrefixMap* map);
    QVariant getBoolean(const QString& path, PrefixMap* map);
    // Dates with a zone offset are read at that offset; without one in
    // local time.
    QVariant getDate(const QString& path, PrefixMap* map);
};

}  // namespace MXCore
