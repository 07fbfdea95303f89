#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/logging/LibXmlLogRedirecter.h"

struct _xmlNode;
struct _xmlAttr;
struct _xmlXPathObject;

class SAttribute;
class SDocument;
class SElement;

// A namespace prefix map: prefix to URI, ordered by prefix, compared with
// case. Copies share their content until one changes.
class VANDREL_EXPORT SMap : public QObject {
    Q_OBJECT
public:
    SMap() = default;
    ~SMap() override;

    void put(const QString& prefix, const QString& uri);
    void change(const QString& prefix, const QString& uri);
    // A null text when the prefix has no entry.
    QString get(const QString& prefix) const;
    bool contains(const QString& prefix) const;
    const QMap<QString, QString>& entries() const { return map; }

private:
    QMap<QString, QString> map;
};

// A value-like wrapper of a libxml2 node; it never owns the node. Null
// wrappers answer null, empty or false and change nothing. While a wrapper
// lives, libxml2's errors on its thread go to the log; a wrapper is made and
// destroyed on one thread.
class VANDREL_EXPORT SNode : public QObject, public MXCore::LibXmlLogRedirecter {
    Q_OBJECT
public:
    explicit SNode(_xmlNode* node = nullptr);
    SNode(const SNode& other);
    SNode& operator=(const SNode& other);
    ~SNode() override;

    bool operator==(const SNode& other) const { return node == other.node; }
    bool operator!=(const SNode& other) const { return node != other.node; }
    bool isNull() const { return node == nullptr; }
    // Frees the node and its subtree; no wrapper of them may be used after.
    void free();
    // The wrapper of an element, attribute, text, comment or document node;
    // a null wrapper for every other kind.
    SNode createNewNode(_xmlNode* other) const;
    SElement toElement() const;

    // Navigation over element, text, comment and document children; tags
    // compare without regard to case.
    SNode firstChild() const;
    SNode lastChild() const;
    bool hasChildNodes() const;
    SNode parentNode() const;
    QList<SNode> childNodes(const QString& tag = QString()) const;
    QList<SNode> elementsByTagName(const QString& tag) const;
    SNode firstChildElement(const QString& tag = QString()) const;
    SNode lastChildElement(const QString& tag = QString()) const;
    SNode nextSiblingElement(const QString& tag = QString()) const;
    SNode previousSiblingElement(const QString& tag = QString()) const;
    // From the outermost ancestor below the document down to this node.
    QList<SNode> nodeAncestry() const;
    // A document object that does not own the node's document.
    SDocument getOwnerDocument() const;

    QString nodeName() const;
    QString localName() const;
    QString nodePrefix() const;
    QString nodePath() const;
    int lineNumber() const;
    // "Element", "Text", "Comment", "Document" or "Unknown".
    QString getNodeType() const;
    bool isElement() const;
    bool isText() const;
    bool isCharacterData() const;
    QString nodeValue() const;

    virtual QString value() const;
    // The node's content becomes the text, as it stands.
    virtual void setData(const QString& text);
    virtual void setAttribute(const QString& name, const QString& value);
    virtual void setAttribute(const QString& name, int value);
    virtual void removeAttribute(const QString& name);
    // A null text when there is no such attribute; no namespace handling.
    QString attribute(const QString& name) const;

    // Tree edits, on the parent. A child from another document is copied
    // into this one; a node is never made a child of itself or of its own
    // descendants. Edits on a null parent change nothing and return null.
    void appendChild(SNode& child);
    void insertBefore(SNode& newChild, SNode& refChild);
    // Unlinks the child, which then stands in no tree until it is added
    // again; removeAndDeleteChild frees it as well.
    SNode removeChild(SNode& child);
    void removeAndDeleteChild(SNode& child);
    SNode replaceChild(SNode& newChild, SNode& oldChild);

    // XPath; a map argument that is an SMap names the prefixes, else a
    // document uses its own declarations. The result is a new libxml2
    // object (xmlXPathFreeObject); null on failure.
    _xmlXPathObject* evaluateXPath(const QString& expression, QObject* map = nullptr) const;
    QList<SNode> evalToNodes(const QString& expression, QObject* map = nullptr) const;
    SNode evalToNode(const QString& expression, QObject* map = nullptr) const;
    QString evalToString(const QString& expression, QObject* map = nullptr) const;
    double evalToNumber(const QString& expression, QObject* map = nullptr) const;
    bool evalToBoolean(const QString& expression, QObject* map = nullptr) const;
    // Appends attribute nodes to the attributes, every other node to nodes.
    void evaluateXPathToNodes(const QString& expression, QList<SNode>& nodes,
                              QList<SAttribute>& attributes) const;
    // A one-line description of the result; the type is the result's kind.
    QString evalXPathToSpecString(const QString& expression, int& type) const;

    _xmlNode* node = nullptr;
    // Namespace declarations that a node made without a parent still needs;
    // appendChild and SDocument::setDocumentElement declare them.
    QMap<QString, QString> pendingNamespaces;
};

// An element, with namespace-aware attribute access: "prefix:local" names
// look the prefix up in the map.
class VANDREL_EXPORT SElement : public SNode {
    Q_OBJECT
public:
    explicit SElement(_xmlNode* node = nullptr) : SNode(node) {}
    SElement(const SElement& other) = default;
    SElement& operator=(const SElement& other) = default;
    ~SElement() override;

    QString getAttributeValue(const QString& name, SMap* map) const;
    void addAttribute(const QString& name, SMap* map, const QString& value);
    // Sets this element's attribute of that name to the other's value.
    void addAttribute(SAttribute* attribute);
    using SNode::removeAttribute;
    void removeAttribute(const QString& name, SMap* map);
    QList<SAttribute> attributes() const;
    QString localName() const;
    QString namespaceURI() const;
    QString prefix() const;
    QString getQualifiedName() const;
};

class VANDREL_EXPORT SText : public SNode {
    Q_OBJECT
public:
    explicit SText(_xmlNode* node = nullptr) : SNode(node) {}
    SText(const SText& other) = default;
    ~SText() override;
    QString value() const override;
};

class VANDREL_EXPORT SComment : public SNode {
    Q_OBJECT
public:
    explicit SComment(_xmlNode* node = nullptr) : SNode(node) {}
    SComment(const SComment& other) = default;
    ~SComment() override;
    QString value() const override;
};

// An attribute: attr when it stands for one, else the node it was made from.
class VANDREL_EXPORT SAttribute : public SNode {
    Q_OBJECT
public:
    explicit SAttribute(_xmlAttr* attribute = nullptr);
    explicit SAttribute(_xmlNode* node);
    SAttribute(const SAttribute& other);
    // Takes the other's attribute only.
    SAttribute& operator=(const SAttribute& other);
    ~SAttribute() override;

    bool operator==(const SAttribute& other) const { return attr == other.attr; }
    bool operator!=(const SAttribute& other) const { return attr != other.attr; }
    bool isNull() const;
    QString localName() const;
    QString getBaseName() const;
    QString getQualifiedName() const;
    QString namespaceURI() const;
    QString prefix() const;
    SNode parentNode() const;
    QString value() const override;
    void setValue(const QString& value);

    _xmlAttr* attr = nullptr;
};
