/*
 * Loads, builds, edits, saves and transforms libxml2 trees. Loading sets up the libraries through
 * InitOnce, parses through BoundedXml and hands the tree to take(), which keeps the document, the
 * base class's node pointer and the cached root in step. Edits at the top level go to the SNode
 * methods and then read the root again, since the first element may have changed. Both transforms
 * compile a stylesheet with Compile and run it in a Transform, whose context has to be gone before
 * the stylesheet and the input are freed.
 */
#include "core/xml/SDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QStringList>
#include <mutex>

#include "base/filehandler/WholeFileWriter.h"
#include "core/xml/BoundedXml.h"
#include "core/xml/TextEncodings.h"
#include "core/xml/XmlText.h"

using namespace xmltext;

namespace {

// Every parse is the bounded one: no network; entities stay references and
// no external DTD is read.
constexpr int kSafe = XML_PARSE_NONET;
// Whitespace-only text nodes are dropped at parsing, so the indentation of a file does not turn up
// as children.
constexpr int kNoBlanks = XML_PARSE_NOBLANKS;

// Declared ahead because ReadFile calls it, while its body needs SafeLoader, which is defined
// after ReadFile.
void InitOnce();

// The network ban is added here, so callers pass just the options that differ. The caller owns the
// returned document; null means that the file could not be read or parsed.
xmlDoc* ReadFile(const QString& path, int options) {
    InitOnce();
    return BoundedXml::ReadLibxmlFile(path, options | kSafe);
}

// What a stylesheet loads (imports, includes, document()) is read with the
// same options, and held to the same bounds: libxslt's own loader asks for
// entity substitution and the external DTD.
xsltDocLoaderFunc gLibxsltLoader = nullptr;

// libxslt calls this for the documents that a stylesheet pulls in. The library's loader does the
// parsing with the options narrowed, and the bounds are checked afterwards on the finished tree;
// null tells libxslt that the load failed.
xmlDoc* SafeLoader(const xmlChar* uri, xmlDict* dict, int options, void* context, xsltLoadType type) {
    xmlDoc* doc = gLibxsltLoader(uri, dict, BoundedXml::SafeOptions(options) | kSafe, context, type);
    if (!doc) return nullptr;
    const QString refusal = BoundedXml::CheckLibxml(doc, -1);
    if (refusal.isEmpty()) return doc;
    LogToDefault(MXCore::Severity::Error,
                 QStringLiteral("Refused XML document %1: %2").arg(Text(uri), refusal));
    // A refused tree never reaches libxslt, so nobody else would free it.
    xmlFreeDoc(doc);
    return nullptr;
}

// Once per process, before any thread parses or transforms: the global
// set-up of libxml2 and libxslt is not safe against concurrent first use.
void InitOnce() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until it ends, so none goes on with half of
    // the set-up done.
    std::call_once(once, [] {
        xmlInitParser();
        xsltInit();
        xsltInitGlobals();
        // Saved before the next line replaces it: xsltSetLoaderFunc overwrites this same global,
        // and reading it later would give SafeLoader, which would then call itself without end.
        gLibxsltLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(&SafeLoader);
    });
}

// The network and every write but the result's are refused; stylesheets
// may read local files (imports, document()).
struct Transform {
    // The preferences are attached to this one context, not set process-wide, so other libxslt
    // users in the process keep theirs. A failed context stays null and is reported by apply.
    explicit Transform(xsltStylesheet* style, xmlDoc* input) {
        prefs = xsltNewSecurityPrefs();
        for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(prefs, option, xsltSecurityForbid);
        context = xsltNewTransformContext(style, input);
        if (context) xsltSetCtxtSecurityPrefs(prefs, context);
    }
    // The context refers to the preferences but does not own them, so it goes first and they are
    // freed separately.
    ~Transform() {
        if (context) xsltFreeTransformContext(context);
        xsltFreeSecurityPrefs(prefs);
    }
    // A copy would free the same context and preferences twice.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // Expects the same stylesheet and input that the constructor got, because the context was
    // built for them. The caller owns the result.
    xmlDoc* apply(xsltStylesheet* style, xmlDoc* input) {
        if (!context) return nullptr;
        xmlDoc* result = xsltApplyStylesheetUser(style, input, nullptr, nullptr, nullptr, context);
        // libxslt can return a partly built tree after an error, so a non-null result is not
        // enough; the state decides, and the partial tree is thrown away.
        if (result && context->state == XSLT_STATE_ERROR) {
            xmlFreeDoc(result);
            return nullptr;
        }
        return result;
    }

    xsltSecurityPrefs* prefs = nullptr;
    xsltTransformContext* context = nullptr;
};

// Write callback for the output buffer in getContent, with the target array as its context.
// Returning the full length tells libxml2 that every byte was taken.
int AppendOutput(void* context, const char* bytes, int length) {
    static_cast<QByteArray*>(context)->append(bytes, length);
    return length;
}

// A stylesheet from a document that it takes over; the document is freed
// when it does not compile.
xsltStylesheet* Compile(xmlDoc* styleDoc) {
    // Null is let through, so the result of a failed read or copy can be passed in directly and
    // comes out as a failed compile.
    if (!styleDoc) return nullptr;
    xsltStylesheet* style = xsltParseStylesheetDoc(styleDoc);
    if (!style) xmlFreeDoc(styleDoc);
    return style;
}

GMaybeOwned<xmlDoc, SDocument::DocumentFree> Owned(xmlDoc* document) {
    return GMaybeOwned<xmlDoc, SDocument::DocumentFree>::Adopt(document);
}

}  // namespace

void SDocument::DocumentFree::operator()(_xmlDoc* document) const { xmlFreeDoc(document); }

// The new document has no root element, so the cached root stays null until one is added.
SDocument::SDocument() { take(Owned(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")))); }

// A null document is logged whether or not it was to be owned, and leaves an object without a
// document.
SDocument::SDocument(_xmlDoc* document, bool owns) {
    if (owns)
        take(Owned(document));
    else if (document)
        take(GMaybeOwned<_xmlDoc, DocumentFree>(*document));
    if (!document) LogToDefault(MXCore::Severity::Error, QStringLiteral("Invalid XML document"));
}

SDocument::SDocument(const QString& path, bool removeBlanks) {
    take(Owned(ReadFile(path, removeBlanks ? kNoBlanks : 0)));
    if (!doc) LogToDefault(MXCore::Severity::Error, QStringLiteral("Invalid XML document: %1"), path);
}

// Namespace records from createElement hang on no element's declaration list, so xmlFreeDoc does
// not reach them. They are freed after an owned tree, whose elements may still point at them.
SDocument::~SDocument() {
    unload();
    for (xmlNs* ns : createdNamespaces) xmlFreeNs(ns);
}

// The document itself also serves as node: libxml2 documents begin with the same fields as nodes,
// so the inherited SNode methods can work on it as the parent of the top-level nodes.
void SDocument::take(GMaybeOwned<_xmlDoc, DocumentFree> document) {
    doc = std::move(document);
    node = reinterpret_cast<xmlNode*>(doc.Get());
    rootElement = doc ? xmlDocGetRootElement(doc.Get()) : nullptr;
}

// Taking an empty holder clears node and rootElement too, so neither is left pointing into the
// freed tree.
void SDocument::unload() {
    if (!doc.IsOwned()) return;
    take(GMaybeOwned<_xmlDoc, DocumentFree>());
}

// The result borrows the tree, so it can go out of scope without freeing it, but it must not be
// used after the tree is gone. A node without a document gives an empty SDocument and a log entry.
SDocument SNode::getOwnerDocument() const {
    if (!node || !node->doc) return SDocument(nullptr, false);
    return SDocument(node->doc, false);
}

// The owned document is dropped before the path is looked at, so a failed load does not bring the
// former content back.
bool SDocument::load(const QString& path) {
    unload();
    if (path.isEmpty()) return false;
    take(Owned(ReadFile(path, kNoBlanks)));
    if (!doc) LogToDefault(MXCore::Severity::Error, QStringLiteral("Failed to open XML file: %1"), path);
    return doc.Get() != nullptr;
}

bool SDocument::setContent(const QByteArray& xml, QString& errorMessage, bool reformat) {
    unload();
    // Empty input fails without writing to errorMessage, so the caller may find its earlier text
    // there.
    if (xml.isEmpty()) return false;
    InitOnce();
    xmlDoc* parsed = BoundedXml::ParseLibxml(xml, QByteArray(), kNoBlanks | kSafe, &errorMessage);
    if (parsed && reformat) {
        xmlChar* text = nullptr;
        int size = 0;
        xmlDocDumpFormatMemory(parsed, &text, &size, 1);
        xmlFreeDoc(parsed);
        parsed = text ? BoundedXml::ParseLibxml(QByteArray(reinterpret_cast<const char*>(text), size),
                                                QByteArray(), kNoBlanks | kSafe, &errorMessage)
                      : nullptr;
        xmlFree(text);
    }
    take(Owned(parsed));
    return doc.Get() != nullptr;
}

bool SDocument::setContentFromFile(const QString& path, qint64 maxBytes, QString& errorMessage,
                                   bool* unopened) {
    // Reset before the early return, so the caller reads a defined value even for an empty path,
    // where errorMessage is left alone.
    if (unopened) *unopened = false;
    unload();
    if (path.isEmpty()) return false;
    InitOnce();
    // Only the size bound is the caller's; the other limits keep their defaults.
    XmlLimits limits;
    limits.size = maxBytes;
    take(Owned(BoundedXml::ReadLibxmlFile(path, kNoBlanks | kSafe, &errorMessage, limits, unopened)));
    return doc.Get() != nullptr;
}

QByteArray SDocument::getContent() {
    if (!doc) return QByteArray();
    // Only elements made here with a prefix can use a namespace that is
    // declared nowhere in the tree: parsed trees are whole, and edits declare
    // what the nodes they add use.
    if (rootElement && !createdNamespaces.isEmpty()) xmlReconciliateNs(doc.Get(), rootElement);
    // Written straight into the array, without libxml2's own buffer and a
    // copy of it.
    QByteArray content;
    // No close callback is needed, as the array has nothing to close. The array must outlive the
    // buffer, which writes into it until the save has finished.
    xmlOutputBuffer* out =
        xmlOutputBufferCreateIO(&AppendOutput, nullptr, &content, xmlFindCharEncodingHandler("UTF-8"));
    // xmlSaveFormatFileTo closes and frees the buffer on success and on failure, so there is no
    // clean-up here. Bytes appended before a failure are dropped with the local array.
    if (!out || xmlSaveFormatFileTo(out, doc.Get(), "UTF-8", 1) < 0) return QByteArray();
    return content;
}

// Without a document it returns false and leaves cause untouched; cause is filled only when the
// write fails.
bool SDocument::save(const QString& path, int, QString* cause) {
    if (!doc) return false;
    const QByteArray content = getContent();
    QString error;
    if (Orvanta::WholeFileWriter::WriteFile(path, content, &error)) return true;
    if (cause) *cause = error;
    return false;
}

// Read from the tree at each call and not from the cached root.
SElement SDocument::documentElement() const {
    return SElement(doc ? xmlDocGetRootElement(doc.Get()) : nullptr);
}

SElement SDocument::getDocumentElement() const { return documentElement(); }

void SDocument::setDocumentElement(SNode& element) {
    if (!element.node) return;
    // Prefixes that createElement or addAttribute noted are declared on the element before it may
    // be copied below, so that the copy carries them too.
    for (auto it = element.pendingNamespaces.constBegin(); it != element.pendingNamespaces.constEnd(); ++it)
        xmlNewNs(element.node, Xml(it.value().toUtf8()), Xml(it.key().toUtf8()));
    xmlNode* root = element.node;
    if (root->doc && root->doc != doc.Get()) {
        LogToDefault(MXCore::Severity::Error,
                     QStringLiteral("Unexpected usage of the setDocumentElement method: the "
                                    "new document element has a wrong parent document"));
        // A copy: a node moved between documents would keep pointers into
        // the other one.
        root = doc ? xmlDocCopyNode(root, doc.Get(), 1) : nullptr;
        if (!root) return;
    }
    rootElement = root;
    if (!doc || root->type != XML_ELEMENT_NODE) return;
    // A previous root is unlinked and no longer goes with the document.
    xmlDocSetRootElement(doc.Get(), root);
    // An element from createElement still points at a namespace record outside the tree. This
    // repoints it to the declaration with the same uri now in scope, such as the one just made
    // from the pending prefixes.
    xmlReconciliateNs(doc.Get(), root);
}

// Works on the type name, so a text node, an attribute or a null node is refused and logged before
// the tree is touched.
bool SDocument::checkTopLevelNode(SNode& candidate) {
    if (candidate.isNull()) {
        LogToDefault(MXCore::Severity::Error, QStringLiteral("Invalid node: %1"), true);
        return false;
    }
    const QString type = candidate.getNodeType();
    if (type != QLatin1String("Comment") && type != QLatin1String("Element")) {
        LogToDefault(MXCore::Severity::Error,
                     QStringLiteral("Top level node must be either element or comment: %1"), true);
        return false;
    }
    return true;
}

void SDocument::appendChild(SNode& child) {
    if (!checkTopLevelNode(child)) return;
    SNode::appendChild(child);
    // The first element child counts as root: an appended comment leaves it as it was, while an
    // element added to an empty document becomes it.
    rootElement = doc ? xmlDocGetRootElement(doc.Get()) : nullptr;
}

void SDocument::insertBefore(SNode& newChild, SNode& refChild) {
    if (!checkTopLevelNode(newChild)) return;
    SNode::insertBefore(newChild, refChild);
    // An element put before the present root becomes the first element and so the new root.
    rootElement = doc ? xmlDocGetRootElement(doc.Get()) : nullptr;
}

// A refused node gives a null SNode. Otherwise the old node comes back unlinked but not freed, and
// the cached root is read again so that it does not keep naming a node outside the tree.
SNode SDocument::replaceChild(SNode& newChild, SNode& oldChild) {
    if (!checkTopLevelNode(newChild)) return SNode();
    SNode old = SNode::replaceChild(newChild, oldChild);
    rootElement = doc ? xmlDocGetRootElement(doc.Get()) : nullptr;
    return old;
}

// A name without a colon needs no map. "p:item" splits into "p" and "item" and needs "p" in the
// map; "a:b:c" has three parts and gives a null element.
SElement SDocument::createElement(const QString& name, SMap* map) {
    const QStringList parts = name.split(u':');
    if (parts.size() == 1) return SElement(xmlNewNode(nullptr, Xml(name.toUtf8())));
    if (parts.size() != 2 || !map || !map->contains(parts[0])) return SElement();
    const QString uri = map->get(parts[0]);
    xmlNode* element = xmlNewNode(nullptr, Xml(parts[1].toUtf8()));
    if (!element) return SElement();
    // Made without an owning element, so the record is not a declaration in any tree;
    // createdNamespaces keeps it until the destructor frees it.
    xmlNs* ns = xmlNewNs(nullptr, Xml(uri.toUtf8()), Xml(parts[0].toUtf8()));
    if (ns) {
        xmlSetNs(element, ns);
        createdNamespaces.append(ns);
    }
    SElement result(element);
    // The handle carries the prefix until appendChild or setDocumentElement declares it, so the
    // element should be added through this handle or a copy of it.
    result.pendingNamespaces.insert(parts[0], uri);
    return result;
}

// The text is taken literally, not as markup: "&" is stored as it is and escaped on writing.
// libxml2 copies the bytes, so the temporary may end with the statement.
SText SDocument::createText(const QString& text) { return SText(xmlNewText(Xml(text.toUtf8()))); }

SComment SDocument::createComment(const QString& text) { return SComment(xmlNewComment(Xml(text.toUtf8()))); }

_xmlNode* SDocument::cloneNode(SNode& original, bool deep) {
    // Mode 1 copies the whole subtree, mode 2 the node with its attributes and namespaces but no
    // children: a shallow copy of <a x="1"><b/></a> is <a x="1"/>. The copy belongs to the caller
    // until it is added to a tree.
    return original.node ? xmlCopyNode(original.node, deep ? 1 : 2) : nullptr;
}

bool SDocument::transform(const QString& inputPath, const QString& stylesheetPath,
                          const QString& outputPath) {
    InitOnce();
    MXCore::LibXmlLogRedirecter errors;
    // CDATA sections become plain text nodes. Blank nodes are kept, unlike in the input, because
    // dropping them would lose the space in <xsl:text> </xsl:text>.
    xsltStylesheet* style = Compile(ReadFile(stylesheetPath, XML_PARSE_NOCDATA));
    if (!style) {
        LogToDefault(MXCore::Severity::Error, QStringLiteral("Cannot parse stylesheet file: %1"),
                     stylesheetPath);
        return false;
    }
    xmlDoc* input = ReadFile(inputPath, kNoBlanks);
    if (!input) {
        LogToDefault(MXCore::Severity::Error, QStringLiteral("Cannot parse input XML file: %1"), inputPath);
        xsltFreeStylesheet(style);
        return false;
    }
    bool ok = false;
    {
        // The inner block ends the context before the input and the stylesheet, which it refers
        // to, are freed below.
        Transform run(style, input);
        xmlDoc* result = run.apply(style, input);
        if (!result) {
            LogToDefault(MXCore::Severity::Error, QStringLiteral("Error when applying stylesheet: %1"),
                         stylesheetPath);
        } else {
            // Written by the library's own save: libxml2 opens its output
            // file without close-on-exec.
            xmlChar* text = nullptr;
            int length = 0;
            // The stylesheet is passed along because its xsl:output decides the method and the
            // encoding. A result without any nodes succeeds with a null text, and an empty file is
            // then written.
            ok = xsltSaveResultToString(&text, &length, result, style) == 0;
            if (ok) {
                // No copy: text lives until the file is written.
                const QByteArray bytes =
                    QByteArray::fromRawData(reinterpret_cast<const char*>(text), text ? length : 0);
                ok = Orvanta::WholeFileWriter::WriteFile(outputPath, bytes);
            }
            if (text) xmlFree(text);
            if (!ok)
                LogToDefault(MXCore::Severity::Error, QStringLiteral("Cannot save output file: %1"),
                             outputPath);
            xmlFreeDoc(result);
        }
    }
    xmlFreeDoc(input);
    xsltFreeStylesheet(style);
    return ok;
}

SDocument* SDocument::createTransform(QObject* stylesheet) {
    auto* source = qobject_cast<SDocument*>(stylesheet);
    if (!source) return nullptr;
    InitOnce();
    // Compiling takes over the document and alters it, so a deep copy is used and the source
    // document stays usable.
    xsltStylesheet* style = Compile(source->doc ? xmlCopyDoc(source->doc.Get(), 1) : nullptr);
    if (!style) {
        LogToDefault(MXCore::Severity::Error,
                     QStringLiteral("Failed to apply stylesheet: the stylesheet is invalid"));
        return nullptr;
    }
    if (!doc) {
        LogToDefault(MXCore::Severity::Error,
                     QStringLiteral("Failed to apply stylesheet: the XML file is invalid"));
        xsltFreeStylesheet(style);
        return nullptr;
    }
    xmlDoc* result = nullptr;
    {
        Transform run(style, doc.Get());
        result = run.apply(style, doc.Get());
    }
    xsltFreeStylesheet(style);
    if (!result) {
        LogToDefault(MXCore::Severity::Error, QStringLiteral("Error when applying stylesheet"));
        return nullptr;
    }
    // Ownership of the result passes to the new object, which the caller must delete.
    return new SDocument(result, true);
}

void SDocument::collectNamespaces(_xmlNode* start, SMap* map) {
    if (!start || !map) return;
    static const QString kDefaultPrefixes[] = {QStringLiteral("default_marlox_ns"), QStringLiteral("dn"),
                                               QStringLiteral("jdf")};
    // The first declaration of a prefix wins, except that "jdf", in any case, takes each later
    // one. With xmlns="u1" on the root and xmlns:jdf="u2" below it, "dn" stays u1 while "jdf" goes
    // from u1 to u2.
    xmltext::ForEachNamespaceDeclaration(start, [map](const QString& prefix, const QString& uri) {
        if (prefix.isEmpty()) {
            for (const QString& key : kDefaultPrefixes)
                if (!map->contains(key) || map->get(key).isEmpty()) map->put(key, uri);
        } else if (!map->contains(prefix) || prefix.toLower() == QLatin1String("jdf")) {
            map->put(prefix, uri);
        }
    });
}

// Works from the cached root. The caller deletes the returned map.
SMap* SDocument::createDefaultMap() const {
    if (!rootElement) return nullptr;
    auto* map = new SMap;
    collectNamespaces(rootElement, map);
    return map;
}

SMap* SDocument::createEmptyMap() const { return new SMap; }

SDocument::ParsedDocument SDocument::parseFile(const QString& path, bool removeBlanks) {
    return parseFile(path, removeBlanks, XmlLimits().size);
}

// The result is tied to no SDocument; its holder frees it. No error text is asked for, so null is
// the only sign of failure.
SDocument::ParsedDocument SDocument::parseFile(const QString& path, bool removeBlanks, qint64 maxBytes) {
    InitOnce();
    XmlLimits limits;
    limits.size = maxBytes;
    return ParsedDocument(
        BoundedXml::ReadLibxmlFile(path, (removeBlanks ? kNoBlanks : 0) | kSafe, nullptr, limits));
}

// The temporary document lives until the string value has been built, so nothing of the tree
// outlives the call.
QString SDocument::EvaluateXPath(const QByteArray& xml, const QString& expression) {
    SDocument document;
    QString error;
    if (!document.setContent(xml, error, false)) return QString();
    return document.evalToString(expression);
}
