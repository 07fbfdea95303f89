#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "base/core/GMaybeOwned.h"
#include "core/runtime/VandrelExport.h"
#include "core/runtime/services/SavableXmlDocument.h"
#include "core/xml/SNode.h"

struct _xmlDoc;
struct _xmlNs;

// One libxml2 document, owned or borrowed. Every parse is the bounded one
// (BoundedXml): it never reads an external DTD or entity and never uses the
// network; entities stay references.
class VANDREL_EXPORT SDocument : public SNode, public MXCore::SavableXmlDocument {
    Q_OBJECT
public:
    // Owns a new empty document (version "1.0").
    SDocument();
    // Takes the document, owned when owns is set, else borrowed.
    SDocument(_xmlDoc* doc, bool owns);
    // Parses the file; blank text nodes are dropped when removeBlanks is set.
    SDocument(const QString& path, bool removeBlanks);
    SDocument(const SDocument&) = delete;
    SDocument& operator=(const SDocument&) = delete;
    ~SDocument() override;

    // Frees an owned document; a borrowed one stays.
    void unload();
    bool load(const QString& path);
    // Parses the bytes; on failure errorMessage gets up to 1024 characters
    // of the parser's message, or the bound the bytes broke. With reformat
    // the text is indented and read again.
    bool setContent(const QByteArray& xml, QString& errorMessage, bool reformat);
    // Parses the regular file of path, of at most maxBytes, streamed through
    // the bounded open; blank text nodes are dropped. On failure
    // errorMessage says why, as setContent does, or why the file cannot be
    // read, and *unopened (when given) whether the open refused the file.
    bool setContentFromFile(const QString& path, qint64 maxBytes, QString& errorMessage,
                            bool* unopened = nullptr);
    // The document in UTF-8, indented, with its declaration; empty without
    // a document.
    QByteArray getContent();
    // Writes getContent to a new file beside the target and renames it over
    // the target once every byte is written and the file closed; the old file
    // stays when anything fails. A link is written through, a device or pipe
    // written into. The flags have no effect; a failed write puts its step
    // and the system's text in cause. The core file handler's saveDomElement
    // takes it as a SavableXmlDocument pointer, which is not the SDocument
    // pointer itself.
    bool save(const QString& path, int flags, QString* cause = nullptr) override;

    SElement documentElement() const;
    SElement getDocumentElement() const;
    void setDocumentElement(SNode& element);
    // Only elements and comments may stand at the top level.
    bool checkTopLevelNode(SNode& node);
    void appendChild(SNode& node);
    void insertBefore(SNode& newChild, SNode& refChild);
    SNode replaceChild(SNode& newChild, SNode& oldChild);

    // Nodes that belong to no document until added to one. A prefixed name
    // needs its prefix in the map.
    SElement createElement(const QString& name, SMap* map);
    SText createText(const QString& text);
    SComment createComment(const QString& text);
    _xmlNode* cloneNode(SNode& node, bool deep);

    // Applies a stylesheet file to an XML file and writes the result file;
    // false, after logging, when any step fails. Neither the stylesheet nor
    // the input is given the network, external entities or a DTD, and the
    // transform may write nothing but its output, a file renamed into place
    // once whole.
    static bool transform(const QString& inputPath, const QString& stylesheetPath, const QString& outputPath);
    // A new document that owns the result of the stylesheet document on
    // this one; null on failure.
    SDocument* createTransform(QObject* stylesheet);

    // Adds the namespace declarations from the node on (its subtree, then
    // its following siblings) to the map; a default namespace gets the
    // prefixes "default_marlox_ns", "dn" and "jdf".
    static void collectNamespaces(_xmlNode* node, SMap* map);
    // A new map of the root element's namespaces; null without a root
    // element.
    SMap* createDefaultMap() const;
    SMap* createEmptyMap() const;
    // The string value of the expression on the parsed bytes; empty on any
    // failure.
    static QString EvaluateXPath(const QByteArray& xml, const QString& expression);
    // Frees a libxml2 document (xmlFreeDoc).
    struct DocumentFree {
        void operator()(_xmlDoc* document) const;
    };
    using ParsedDocument = std::unique_ptr<_xmlDoc, DocumentFree>;

    // The parsed file, with the safe options of every parse here; null when
    // it cannot be read, is larger than maxBytes or does not parse.
    static ParsedDocument parseFile(const QString& path, bool removeBlanks);
    static ParsedDocument parseFile(const QString& path, bool removeBlanks, qint64 maxBytes);

    _xmlNode* cachedRootElement() const { return rootElement; }

private:
    void take(GMaybeOwned<_xmlDoc, DocumentFree> document);

    GMaybeOwned<_xmlDoc, DocumentFree> doc;
    _xmlNode* rootElement = nullptr;
    QList<_xmlNs*> createdNamespaces;
};
