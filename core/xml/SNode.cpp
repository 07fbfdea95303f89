/*
 * Gives Qt-style handles on libxml2 nodes for walking, reading and editing a tree. A handle holds
 * a bare pointer and its destructor frees nothing, so copies name the same node and must not be
 * used once the tree has freed it. Child lookups pass through shared filters that leave out
 * unsupported kinds. Edits copy nodes that come from another document, link them, and then
 * reconcile namespaces so that the added subtree refers to declarations in its new tree. Prefixes
 * used on detached elements travel in pendingNamespaces until the element is added.
 */
#include "core/xml/SNode.h"

#include <libxml/tree.h>

#include <QStringList>

#include "core/runtime/services/BaseLogManager.h"
#include "core/xml/SDocument.h"
#include "core/xml/XmlText.h"

using namespace xmltext;

namespace {

// CDATA sections, processing instructions and entity references are among the kinds left out.
bool IsSupported(const xmlNode* n) {
    return n->type == XML_ELEMENT_NODE || n->type == XML_TEXT_NODE || n->type == XML_COMMENT_NODE ||
           n->type == XML_DOCUMENT_NODE;
}

// Also drops text made of whitespace only. In an indented <a> that holds one <b/>, the line breaks
// around b are text nodes of their own, and only b is listed.
bool IsListedChild(xmlNode* n) { return IsSupported(n) && !xmlIsBlankNode(n); }

// Names match without regard to case, which is looser than XML's own rule: "Item" finds "item".
bool SameTag(xmlNode* n, const QString& tag) {
    return QualifiedName(n).compare(tag, Qt::CaseInsensitive) == 0;
}

// Children are reached only through element and document nodes; the other
// kinds hold their text there, or another layout altogether.
xmlNode* Children(xmlNode* n) {
    return n && (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE) ? n->children : nullptr;
}

// Whether a is b or one of b's ancestors.
bool IsSelfOrAncestor(const xmlNode* a, const xmlNode* b) {
    // The edit methods ask this before linking, because a node placed inside its own subtree would
    // close a loop that no walk of the tree could leave.
    for (const xmlNode* n = b; n; n = n->parent)
        if (n == a) return true;
    return false;
}

// A copy of a node of another document, for this one.
xmlNode* CopyInto(xmlNode* n, xmlDoc* doc) { return xmlDocCopyNode(n, doc, 1); }

}  // namespace

SMap::~SMap() = default;

void SMap::put(const QString& prefix, const QString& uri) { map.insert(prefix, uri); }

// The earlier entry is removed first, so that one uri is left under the prefix.
void SMap::change(const QString& prefix, const QString& uri) {
    map.remove(prefix);
    map.insert(prefix, uri);
}

// An unknown prefix gives a null text; contains tells it apart from a prefix stored with an empty
// uri.
QString SMap::get(const QString& prefix) const {
    auto found = map.constFind(prefix);
    return found == map.constEnd() ? QString() : *found;
}

bool SMap::contains(const QString& prefix) const { return map.contains(prefix); }

SNode::SNode(_xmlNode* node) : node(node) {}

// A QObject cannot be copied, so the bases are built anew and the copy has no QObject parent. Both
// handles name the same node, and an edit through one shows in the other.
SNode::SNode(const SNode& other)
    : QObject(),
      MXCore::LibXmlLogRedirecter(),
      node(other.node),
      pendingNamespaces(other.pendingNamespaces) {}

SNode& SNode::operator=(const SNode& other) {
    node = other.node;
    pendingNamespaces = other.pendingNamespaces;
    return *this;
}

SNode::~SNode() = default;

// Frees the node with its whole subtree. This handle, its copies and handles to nodes below keep
// the old address and must not be used afterwards.
void SNode::free() {
    if (!node) return;
    // Out of its tree first, so that the document does not free it again.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Kinds outside this list, such as CDATA sections, come out as a null SNode, so callers see them
// as absent.
SNode SNode::createNewNode(_xmlNode* other) const {
    if (!other) return SNode();
    switch (other->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
        case XML_TEXT_NODE:
        case XML_COMMENT_NODE:
        case XML_DOCUMENT_NODE:
            return SNode(other);
        default:
            return SNode();
    }
}

// The kind is not checked here; the attribute methods of SElement check it themselves and do
// nothing on other nodes.
SElement SNode::toElement() const { return SElement(node); }

SNode SNode::firstChild() const {
    for (xmlNode* c = Children(node); c; c = c->next)
        if (IsListedChild(c)) return createNewNode(c);
    return SNode();
}

// Whitespace-only text counts here, unlike in firstChild: when a line break follows the only child
// <b/>, firstChild gives b and lastChild gives the line break.
SNode SNode::lastChild() const {
    xmlNode* c = Children(node);
    xmlNode* last = nullptr;
    for (; c; c = c->next)
        if (IsSupported(c)) last = c;
    return createNewNode(last);
}

// Uses the same test as firstChild, so it is true exactly when firstChild finds a node.
bool SNode::hasChildNodes() const {
    for (xmlNode* c = Children(node); c; c = c->next)
        if (IsListedChild(c)) return true;
    return false;
}

// The parent of the root element is the document node, which comes back as an SNode of type
// "Document".
SNode SNode::parentNode() const { return node ? createNewNode(node->parent) : SNode(); }

// An empty tag takes every listed child. The search covers direct children, not deeper levels.
QList<SNode> SNode::childNodes(const QString& tag) const {
    QList<SNode> list;
    for (xmlNode* c = Children(node); c; c = c->next)
        if (IsListedChild(c) && (tag.isEmpty() || SameTag(c, tag))) list.append(createNewNode(c));
    return list;
}

// Same result as childNodes: descendants below the direct children are not searched.
QList<SNode> SNode::elementsByTagName(const QString& tag) const { return childNodes(tag); }

SNode SNode::firstChildElement(const QString& tag) const {
    SNode candidate = firstChild();
    while (!candidate.isNull()) {
        if (SameTag(candidate.node, tag)) return candidate;
        candidate = candidate.nextSiblingElement();
    }
    // Reached with a null candidate, which is the answer for no match.
    return candidate;
}

SNode SNode::lastChildElement(const QString& tag) const {
    SNode candidate = lastChild();
    while (!candidate.isNull()) {
        if (SameTag(candidate.node, tag)) return candidate;
        candidate = candidate.previousSiblingElement();
    }
    return candidate;
}

// With a tag it skips ahead to the next sibling of that name; with an empty one it takes the very
// next sibling of whatever kind, even blank text. From b in <b/>, line break, <c/>, the tag "c"
// gives c and an empty tag gives the line break.
SNode SNode::nextSiblingElement(const QString& tag) const {
    if (!node) return SNode();
    for (xmlNode* s = node->next; s; s = s->next)
        if (tag.isEmpty() || SameTag(s, tag)) return SNode(s);
    return SNode();
}

SNode SNode::previousSiblingElement(const QString& tag) const {
    if (!node) return SNode();
    for (xmlNode* s = node->prev; s; s = s->prev)
        if (tag.isEmpty() || SameTag(s, tag)) return SNode(s);
    return SNode();
}

QList<SNode> SNode::nodeAncestry() const {
    QList<SNode> list;
    for (xmlNode* n = node; n;) {
        // Prepending puts the topmost node first and this one last: from c in /a/b/c the list is
        // a, b, c.
        list.prepend(createNewNode(n));
        xmlNode* parent = n->parent;
        // Stops below the document node, which is not part of the list. In a detached subtree the
        // walk ends at the node without a parent.
        if (!parent || parent == reinterpret_cast<xmlNode*>(n->doc)) break;
        n = parent;
    }
    return list;
}

QString SNode::nodeName() const { return QualifiedName(node); }

QString SNode::localName() const { return node ? Text(node->name) : QString(); }

QString SNode::nodePrefix() const {
    const xmlNs* ns = NamespaceOf(node);
    return ns ? Text(ns->prefix) : QString();
}

// The path is an XPath to this node, with a position where siblings share the name, as in /a/b[2].
QString SNode::nodePath() const { return node ? TakeText(xmlGetNodePath(node)) : QString(); }

int SNode::lineNumber() const { return node ? int(xmlGetLineNo(node)) : -1; }

QString SNode::getNodeType() const {
    // A null node is treated as an attribute so that it falls to the default branch without being
    // read; real attributes are "Unknown" as well.
    switch (node ? node->type : XML_ATTRIBUTE_NODE) {
        case XML_ELEMENT_NODE:
            return QStringLiteral("Element");
        case XML_TEXT_NODE:
            return QStringLiteral("Text");
        case XML_COMMENT_NODE:
            return QStringLiteral("Comment");
        case XML_DOCUMENT_NODE:
            return QStringLiteral("Document");
        default:
            return QStringLiteral("Unknown");
    }
}

bool SNode::isElement() const { return getNodeType() == QLatin1String("Element"); }

// libxml2 counts CDATA sections as text here, although getNodeType calls them "Unknown".
bool SNode::isText() const { return node && xmlNodeIsText(node); }

bool SNode::isCharacterData() const { return isText(); }

QString SNode::nodeValue() const {
    if (!node) return QString();
    switch (node->type) {
        case XML_ATTRIBUTE_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
            return TakeText(xmlNodeGetContent(node));
        case XML_ELEMENT_NODE:
        case XML_DOCUMENT_NODE: {
            // An element's value is its first child if that is text, not the joined text of the
            // subtree: <a>x<b/>y</a> gives "x", and <a><b/>x</a> gives a null text.
            xmlNode* first = node->children;
            if (first && (first->type == XML_TEXT_NODE || first->type == XML_CDATA_SECTION_NODE))
                return TakeText(xmlNodeGetContent(first));
            return QString();
        }
        default:
            return QString();
    }
}

QString SNode::value() const { return nodeValue(); }

// On an element this replaces all its content: child elements are freed too, so handles to them
// must not be used afterwards.
void SNode::setData(const QString& text) {
    if (!node) return;
    const QByteArray bytes = text.toUtf8();
    if (node->type != XML_ELEMENT_NODE) {
        xmlNodeSetContent(node, Xml(bytes));
        return;
    }
    // An element's content is read as markup; the text goes in as one text
    // node instead, so that "&" and "<" stay what they are.
    xmlNodeSetContent(node, nullptr);
    // Empty text leaves the element with no children at all instead of an empty text node.
    if (!bytes.isEmpty()) xmlAddChild(node, xmlNewDocText(node->doc, Xml(bytes)));
}

// Works through a temporary SElement on the same node. No map is passed, so a prefixed name such
// as "p:x" cannot be resolved and nothing is set.
void SNode::setAttribute(const QString& name, const QString& value) {
    SElement(node).addAttribute(name, nullptr, value);
}

void SNode::setAttribute(const QString& name, int value) { setAttribute(name, QString::number(value, 10)); }

void SNode::removeAttribute(const QString& name) { SElement(node).removeAttribute(name, nullptr); }

// Prefixed names give a null text here, as there is no map to resolve them.
QString SNode::attribute(const QString& name) const {
    return SElement(node).getAttributeValue(name, nullptr);
}

// Moves a node within its document or takes a detached one. For a node of another document a copy
// goes in, and child still names the original in its old tree.
void SNode::appendChild(SNode& child) {
    if (!node || !child.node || IsSelfOrAncestor(child.node, node)) return;
    for (auto it = child.pendingNamespaces.constBegin(); it != child.pendingNamespaces.constEnd(); ++it) {
        const QByteArray prefix = it.key().toUtf8();
        const QByteArray uri = it.value().toUtf8();
        // A declaration is added unless the prefix already means the same uri at this parent. If
        // "p" is u1 here and the child needs u2, the child gets its own declaration for u2.
        xmlNs* inScope = xmlSearchNs(node->doc, node, Xml(prefix));
        if (!inScope || Text(inScope->href) != it.value()) xmlNewNs(child.node, Xml(uri), Xml(prefix));
    }
    xmlNode* added = child.node;
    if (child.node->doc && child.node->doc != node->doc) {
        // Only this node is copied, not its following siblings.
        added = CopyInto(child.node, node->doc);
        if (!added) return;
    } else if (child.node->parent) {
        xmlUnlinkNode(child.node);
    }
    // The returned node counts, not the one passed in: libxml2 merges an added text into a text
    // that is already last and frees the added one. After appending text, child may therefore name
    // a freed node and should not be used.
    xmlNode* result = xmlAddChild(node, added);
    // Namespaces the new subtree uses point at declarations in scope in this
    // tree, not at records of the document object that made them.
    if (result && result->type == XML_ELEMENT_NODE && result->doc) xmlReconciliateNs(result->doc, result);
}

void SNode::insertBefore(SNode& newChild, SNode& refChild) {
    if (!node || !newChild.node || !refChild.node) return;
    // A differing document is only logged; the insertion goes on, because the place is set by
    // refChild alone.
    if (node->doc != refChild.node->doc)
        LogToDefault(
            MXCore::Severity::Warning,
            QStringLiteral("Cannot insert a new child node: the reference node has a wrong parent document"));
    xmlNode* added = newChild.node;
    if (newChild.node->doc && newChild.node->doc != node->doc) {
        LogToDefault(MXCore::Severity::Error,
                     QStringLiteral("Unexpected usage of the insertBefore method: the new "
                                    "child node has a wrong parent document"));
        // The copy is made for the document of refChild, since that is the tree it is linked into.
        added = CopyInto(newChild.node, refChild.node->doc);
        if (!added) return;
    }
    if (IsSelfOrAncestor(added, refChild.node)) return;
    // Unlinks the node from its former place by itself, and may merge text into a neighbouring
    // text node, hence the use of the returned node.
    xmlNode* result = xmlAddPrevSibling(refChild.node, added);
    if (result && result->type == XML_ELEMENT_NODE && result->doc) xmlReconciliateNs(result->doc, result);
}

// The child is unlinked but not freed, even after the warning about the document. The caller must
// add it again somewhere or free it.
SNode SNode::removeChild(SNode& child) {
    // A null parent has no children to give up.
    if (!node) return SNode();
    if (child.node) {
        if (node->doc != child.node->doc)
            LogToDefault(
                MXCore::Severity::Warning,
                QStringLiteral("Cannot remove the child node: the node has a wrong parent document"));
        xmlUnlinkNode(child.node);
    }
    return child;
}

void SNode::removeAndDeleteChild(SNode& child) {
    if (!child.node || !node) return;
    // Unlinking comes first, so that no sibling or parent keeps a pointer to the freed node. The
    // handle passed in still holds the old address and must not be used again.
    removeChild(child);
    xmlFreeNode(child.node);
}

// With a parent present, oldChild is returned whether or not the exchange took place, so the
// return value does not tell success.
SNode SNode::replaceChild(SNode& newChild, SNode& oldChild) {
    if (!node) return SNode();
    if (newChild.node && oldChild.node) {
        if (node->doc != oldChild.node->doc) {
            LogToDefault(
                MXCore::Severity::Warning,
                QStringLiteral("Cannot replace the child node: the old node has a wrong parent document"));
        } else {
            xmlNode* added = newChild.node;
            if (newChild.node->doc && newChild.node->doc != node->doc) {
                LogToDefault(MXCore::Severity::Error,
                             QStringLiteral("Unexpected usage of the replaceChild method: "
                                            "the new child node has a wrong parent document"));
                added = CopyInto(newChild.node, node->doc);
            }
            // Refuses a node replacing itself, and an ancestor of the old node, which would end up
            // inside its own subtree.
            if (added && added != oldChild.node && !IsSelfOrAncestor(added, oldChild.node)) {
                // The new node is taken out of its former place; the old one is left unlinked and
                // unfreed, for the caller to deal with.
                xmlReplaceNode(oldChild.node, added);
                if (added->type == XML_ELEMENT_NODE && added->doc) xmlReconciliateNs(added->doc, added);
            }
        }
    }
    return oldChild;
}

SElement::~SElement() = default;

// The prefix is resolved through the map, not through the document: with "p" mapped to u, "p:id"
// also finds an attribute written q:id if q stands for u there. A missing attribute, an unknown
// prefix or a second colon gives a null text.
QString SElement::getAttributeValue(const QString& name, SMap* map) const {
    if (!node || node->type != XML_ELEMENT_NODE) return QString();
    const QStringList parts = name.split(u':');
    if (parts.size() == 1) return TakeText(xmlGetProp(node, Xml(name.toUtf8())));
    if (parts.size() == 2 && map && map->contains(parts[0]))
        return TakeText(xmlGetNsProp(node, Xml(parts[1].toUtf8()), Xml(map->get(parts[0]).toUtf8())));
    return QString();
}

void SElement::addAttribute(const QString& name, SMap* map, const QString& value) {
    if (!node || node->type != XML_ELEMENT_NODE) return;
    const QStringList parts = name.split(u':');
    const QByteArray bytes = value.toUtf8();
    if (parts.size() == 1) {
        xmlSetProp(node, Xml(name.toUtf8()), Xml(bytes));
        return;
    }
    if (parts.size() != 2 || !map || !map->contains(parts[0])) return;
    const QByteArray prefix = parts[0].toUtf8();
    const QString uri = map->get(parts[0]);
    // An attached element can be given the declaration at once. A prefix already in scope keeps
    // its meaning, and the map's uri is then not used.
    if (node->parent) {
        if (!xmlSearchNs(node->doc, node, Xml(prefix))) xmlNewNs(node, Xml(uri.toUtf8()), Xml(prefix));
    } else {
        // A detached element cannot see the scope it will stand in, so the prefix is noted on this
        // handle for the later adding. Until it is declared, xmlSetProp finds no namespace and
        // stores the attribute under its full name, such as "p:x".
        pendingNamespaces.insert(parts[0], uri);
    }
    xmlSetProp(node, Xml(name.toUtf8()), Xml(bytes));
}

void SElement::addAttribute(SAttribute* attribute) {
    if (!node || node->type != XML_ELEMENT_NODE || !attribute) return;
    // A real libxml2 attribute is copied with its namespace. Any other node, handled further down,
    // lends its name and its trimmed text as the value.
    if (attribute->attr) {
        xmlAttr* a = attribute->attr;
        xmlNs* ns = nullptr;
        if (a->ns && a->ns->href) {
            // Looked up by uri, as the prefix may differ in this tree; a declaration is added when
            // none is in scope.
            ns = xmlSearchNsByHref(node->doc, node, a->ns->href);
            if (!ns) ns = xmlNewNs(node, a->ns->href, a->ns->prefix);
        }
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
        xmlSetNsProp(node, ns, a->name, value);
        // The content string belongs to the caller, and xmlSetNsProp has made its own copy by now.
        xmlFree(value);
        return;
    }
    if (!attribute->node) return;
    const QString value = TakeText(xmlNodeGetContent(attribute->node)).trimmed();
    xmlDoc* doc = attribute->node->doc;
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    SMap map;
    // The prefix is resolved by the declarations of the document the node comes from, not of this
    // element's one.
    if (root) SDocument::collectNamespaces(root, &map);
    const xmlNs* own = NamespaceOf(node);
    const bool prefixed = own && own->prefix && *own->prefix;
    // The prefix is kept only when this element has one itself: a node p:x becomes "p:x" on <q:e>
    // but plain "x" on <e>.
    addAttribute(prefixed ? attribute->getQualifiedName() : attribute->localName(), root ? &map : nullptr,
                 value);
}

void SElement::removeAttribute(const QString& name, SMap* map) {
    if (!node || node->type != XML_ELEMENT_NODE) return;
    const QStringList parts = name.split(u':');
    if (parts.size() == 1) {
        xmlUnsetProp(node, Xml(name.toUtf8()));
        return;
    }
    if (parts.size() != 2 || !map || !map->contains(parts[0])) return;
    // The uri from the map must be in scope at this element; otherwise nothing is removed.
    xmlNs* ns = xmlSearchNsByHref(node->doc, node, Xml(map->get(parts[0]).toUtf8()));
    if (ns) xmlUnsetNsProp(node, ns, Xml(parts[1].toUtf8()));
}

QList<SAttribute> SElement::attributes() const {
    QList<SAttribute> list;
    if (!node || node->type != XML_ELEMENT_NODE) return list;
    // Namespace declarations are not among these, as libxml2 keeps them in a separate list. The
    // handles point at the live attributes and end with them.
    for (xmlAttr* a = node->properties; a; a = a->next) list.append(SAttribute(a));
    return list;
}

QString SElement::localName() const { return SNode::localName(); }

QString SElement::namespaceURI() const {
    const xmlNs* ns = NamespaceOf(node);
    return ns ? Text(ns->href) : QString();
}

QString SElement::prefix() const { return nodePrefix(); }

QString SElement::getQualifiedName() const { return QualifiedName(node); }

SText::~SText() = default;

// Strict about the kind: a CDATA section gives a null text, although isText accepts it.
QString SText::value() const {
    return node && node->type == XML_TEXT_NODE ? TakeText(xmlNodeGetContent(node)) : QString();
}

SComment::~SComment() = default;

QString SComment::value() const {
    return node && node->type == XML_COMMENT_NODE ? TakeText(xmlNodeGetContent(node)) : QString();
}

// The node of the base class stays null, so the methods redefined below work from attr.
SAttribute::SAttribute(_xmlAttr* attribute) : SNode(nullptr), attr(attribute) {}

// Accepts other kinds of node too; attr then stays null, and names and text are taken from the
// node.
SAttribute::SAttribute(_xmlNode* node)
    : SNode(node),
      attr(node && node->type == XML_ATTRIBUTE_NODE ? reinterpret_cast<xmlAttr*>(node) : nullptr) {}

SAttribute::SAttribute(const SAttribute& other) : SNode(other.node), attr(other.attr) {}

SAttribute& SAttribute::operator=(const SAttribute& other) {
    attr = other.attr;
    return *this;
}

SAttribute::~SAttribute() = default;

// Looks at attr alone, so an object made from a node of another kind counts as null even though it
// still has a name and a value.
bool SAttribute::isNull() const { return !attr || !attr->name || !*attr->name; }

QString SAttribute::localName() const {
    if (attr) return Text(attr->name);
    return node ? Text(node->name) : QString();
}

QString SAttribute::getBaseName() const { return localName(); }

namespace {

// The attribute's own namespace comes first; the node is asked when there is no attribute or it
// has no namespace.
const xmlNs* NamespaceOfAttribute(const SAttribute& a) {
    if (a.attr && a.attr->ns) return a.attr->ns;
    return NamespaceOf(a.node);
}

}  // namespace

QString SAttribute::getQualifiedName() const {
    const xmlNs* ns = NamespaceOfAttribute(*this);
    // A namespace without a prefix adds nothing: "x" with prefix "p" becomes "p:x", otherwise it
    // stays "x".
    if (ns && ns->prefix && *ns->prefix) return Text(ns->prefix) + u':' + localName();
    return localName();
}

QString SAttribute::namespaceURI() const {
    const xmlNs* ns = NamespaceOfAttribute(*this);
    return ns ? Text(ns->href) : QString();
}

QString SAttribute::prefix() const {
    const xmlNs* ns = NamespaceOfAttribute(*this);
    return ns ? Text(ns->prefix) : QString();
}

SNode SAttribute::parentNode() const {
    if (attr) return createNewNode(attr->parent);
    return node ? createNewNode(node->parent) : SNode();
}

QString SAttribute::value() const {
    // An attached attribute is read through its parent by name, with the uri when it has one, so
    // that p:x and a plain x on one element are told apart. A detached attribute falls back to the
    // node's value.
    if (attr && attr->parent) {
        if (attr->ns && attr->ns->href)
            return TakeText(xmlGetNsProp(attr->parent, attr->name, attr->ns->href));
        return TakeText(xmlGetProp(attr->parent, attr->name));
    }
    return nodeValue();
}

// Needs a parent, because the value is set through the element. libxml2 finds the existing
// attribute by name and namespace and changes its value in place, so attr stays valid.
void SAttribute::setValue(const QString& value) {
    if (!attr || !attr->parent) return;
    const QByteArray bytes = value.toUtf8();
    if (attr->ns)
        xmlSetNsProp(attr->parent, attr->ns, attr->name, Xml(bytes));
    else
        xmlSetProp(attr->parent, attr->name, Xml(bytes));
}
