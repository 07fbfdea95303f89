#include "core/xml/BoundedXml.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QSet>
#include <QStringConverter>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "base/platform/PBoundedFile.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/xml/TextEncodings.h"

namespace {

// libxml2 itself refuses references nested deeper than 40 in what it
// expands; what it never expanded is followed no deeper either.
constexpr int kMaxEntityNesting = 40;

// A node that a reference makes in a Qt tree costs some hundred times what
// one character of text does. Counted as this many characters, the nodes
// that references make stay fewer than the document could hold written out
// ("<x/>" is four bytes; the expansion factor is ten).
constexpr quint64 kNodeWeight = 64;

// No options that read more than the bytes given, or that lift libxml2's
// own bounds.
constexpr int kUnsafeOptions = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID |
                               XML_PARSE_XINCLUDE | XML_PARSE_HUGE;

void InitParser() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

QString TooLarge(qint64 size) { return QStringLiteral("the document is larger than %1 bytes").arg(size); }

QString TooDeep(int depth) { return QStringLiteral("the elements nest deeper than %1 levels").arg(depth); }

QString TooMuchExpansion(qint64 allowed) {
    return QStringLiteral("the entity references expand the document by more than %1 characters")
        .arg(allowed);
}

quint64 Length(const xmlChar* text) {
    return text ? quint64(std::strlen(reinterpret_cast<const char*>(text))) : 0;
}

// Counts what a parsed document would grow by if its references were
// expanded: each reference counts the whole text of its entity, that
// entity's own references expanded in turn, and kNodeWeight for each markup
// node in it; each element counts the default attributes its declarations
// give it (the Qt parsers add them). The sums stop growing past the cap, so
// that nothing wraps. Also counts the document's own text, for documents
// whose byte size is not known.
class ExpansionMeter {
public:
    ExpansionMeter(xmlDoc* doc, quint64 cap) : doc(doc), cap(cap) { CollectDefaults(); }

    struct Result {
        quint64 added = 0;
        quint64 own = 0;
        bool tooDeep = false;
    };

    Result MeasureDocument(int depthLimit) {
        Result result;
        Walk walk;
        walk.depthLimit = depthLimit;
        walk.tooDeep = &result.tooDeep;
        walk.own = &result.own;
        result.added = Added(doc->children, walk);
        return result;
    }

private:
    void Add(quint64& sum, quint64 value) const { sum = std::min(cap, sum + std::min(cap, value)); }

    // Every attribute declaration with a default, by the qualified element
    // name it is declared for.
    void CollectDefaults() {
        if (!doc->intSubset) return;
        for (xmlNode* n = doc->intSubset->children; n; n = n->next) {
            if (n->type != XML_ATTRIBUTE_DECL) continue;
            auto* declaration = reinterpret_cast<xmlAttribute*>(n);
            if (!declaration->defaultValue || !declaration->elem) continue;
            quint64 size = 0;
            Add(size, Length(declaration->name) + Length(declaration->prefix) + 1);
            Add(size, Length(declaration->defaultValue));
            Add(size, ReferencesIn(declaration->defaultValue, 0));
            Add(defaults[QByteArray(reinterpret_cast<const char*>(declaration->elem))], size);
        }
    }

    quint64 DefaultsOf(const xmlNode* element) const {
        if (defaults.isEmpty()) return 0;
        QByteArray name;
        if (element->ns && element->ns->prefix)
            name = QByteArray(reinterpret_cast<const char*>(element->ns->prefix)) + ':';
        name += reinterpret_cast<const char*>(element->name);
        return defaults.value(name);
    }

    xmlEntity* EntityOf(const xmlNode* reference) const {
        if (reference->children && reference->children->type == XML_ENTITY_DECL)
            return reinterpret_cast<xmlEntity*>(reference->children);
        return reference->name ? xmlGetDocEntity(doc, reference->name) : nullptr;
    }

    // The text one reference to the entity stands for. External entities
    // are never loaded and stand for nothing.
    quint64 EntityText(xmlEntity* entity, int nesting) {
        if (!entity ||
            (entity->etype != XML_INTERNAL_GENERAL_ENTITY && entity->etype != XML_INTERNAL_PREDEFINED_ENTITY))
            return 0;
        const auto known = sizes.constFind(entity);
        if (known != sizes.constEnd()) return *known;
        // A loop, or a chain too long to follow, is counted as too much.
        if (nesting >= kMaxEntityNesting || open.contains(entity)) return cap;
        open.insert(entity);
        quint64 size = 0;
        Add(size, quint64(std::max(entity->length, 0)));
        // Its parsed content holds its references as nodes; content that
        // was never parsed is searched for them.
        if (entity->children)
            Add(size, Added(entity->children, Walk{nesting + 1, 0, nullptr, nullptr, kNodeWeight}));
        else
            Add(size, ReferencesIn(entity->content, nesting + 1));
        open.remove(entity);
        sizes.insert(entity, size);
        return size;
    }

    // The texts of the references "&name;" in an entity's replacement text
    // or an attribute default; character references were replaced when the
    // declaration was read.
    quint64 ReferencesIn(const xmlChar* text, int nesting) {
        quint64 sum = 0;
        if (!text) return sum;
        for (const xmlChar* at = text; *at && sum < cap; ++at) {
            if (*at != '&' || at[1] == '#') continue;
            const xmlChar* end = at + 1;
            while (*end && *end != ';' && *end != '&' && *end != '<') ++end;
            if (*end != ';') continue;
            const QByteArray name(reinterpret_cast<const char*>(at + 1), qsizetype(end - at - 1));
            Add(sum, EntityText(xmlGetDocEntity(doc, reinterpret_cast<const xmlChar*>(name.constData())),
                                nesting));
            at = end;
        }
        return sum;
    }

    // How one walk over a list of nodes counts: from which entity nesting,
    // how deep elements may go, where the document's own text is summed, and
    // what each markup node weighs (the nodes an entity makes: elements,
    // attributes, comments, instructions and CDATA sections).
    struct Walk {
        int nesting = 0;
        int depthLimit = 0;
        bool* tooDeep = nullptr;
        quint64* own = nullptr;
        quint64 perNode = 0;
    };

    // What the references and elements from first on, and everything below
    // them, add; one pass without recursion over the tree (entities recurse,
    // at most kMaxEntityNesting deep). The DTD is not entered.
    quint64 Added(xmlNode* first, const Walk& walk) {
        quint64 sum = 0;
        int depth = 1;
        for (xmlNode* n = first; n && sum < cap;) {
            switch (n->type) {
                case XML_ENTITY_REF_NODE:
                    Add(sum, EntityText(EntityOf(n), walk.nesting));
                    break;
                case XML_ELEMENT_NODE:
                    if (walk.depthLimit > 0 && depth > walk.depthLimit) {
                        if (walk.tooDeep) *walk.tooDeep = true;
                        return sum;
                    }
                    if (walk.own) Add(*walk.own, Length(n->name));
                    Add(sum, DefaultsOf(n) + walk.perNode);
                    for (xmlAttr* attribute = n->properties; attribute; attribute = attribute->next) {
                        Add(sum, walk.perNode);
                        if (walk.own) Add(*walk.own, Length(attribute->name));
                        for (xmlNode* part = attribute->children; part; part = part->next) {
                            if (part->type == XML_ENTITY_REF_NODE)
                                Add(sum, EntityText(EntityOf(part), walk.nesting));
                            else if (walk.own)
                                Add(*walk.own, Length(part->content));
                        }
                    }
                    break;
                case XML_CDATA_SECTION_NODE:
                case XML_COMMENT_NODE:
                case XML_PI_NODE:
                    Add(sum, walk.perNode);
                    [[fallthrough]];
                case XML_TEXT_NODE:
                    if (walk.own) Add(*walk.own, Length(n->content));
                    break;
                default:
                    break;
            }
            if (n->type == XML_ELEMENT_NODE && n->children) {
                n = n->children;
                ++depth;
                continue;
            }
            while (!n->next) {
                n = n->parent;
                if (--depth == 0 || !n) return sum;
            }
            n = n->next;
        }
        return sum;
    }

    xmlDoc* doc;
    const quint64 cap;
    QHash<QByteArray, quint64> defaults;
    QHash<const xmlEntity*, quint64> sizes;
    QSet<const xmlEntity*> open;
};

void DropError(void*, xmlError*) {}

// A refusal of the bounded parse goes where libxml2's own errors go: to the
// thread's structured handler.
void Report(const QString& reason, const char* url, int domain, int code) {
    const xmlStructuredErrorFunc handler = xmlStructuredError;
    if (!handler) return;
    QByteArray message = reason.toUtf8() + '\n';
    QByteArray file(url ? url : "");
    xmlError error{};
    error.domain = domain;
    error.code = code;
    error.message = message.data();
    error.level = XML_ERR_FATAL;
    error.file = url ? file.data() : nullptr;
    handler(xmlStructuredErrorContext, &error);
}

struct FreeContext {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The bytes of a bounded file as libxml2 asks for them; the bound is the
// file's.
int ReadBounded(void* context, char* buffer, int length) {
    const int64_t got = static_cast<PBoundedFile*>(context)->Read(buffer, length);
    return got < 0 ? -1 : int(got);
}

int KeepOpen(void*) { return 0; }

// libxml2's parse of the bytes, or of the file when it is given, checked;
// quiet keeps libxml2's reports from the thread's handler (a parse that only
// checks for another parser).
xmlDoc* ParseChecked(const char* data, qint64 size, PBoundedFile* file, const char* url, const char* encoding,
                     int options, bool quiet, const XmlLimits& limits, QString* error) {
    auto fail = [error](const QString& reason) -> xmlDoc* {
        if (error) *error = reason;
        return nullptr;
    };
    auto refuse = [&](const QString& reason, int code) -> xmlDoc* {
        if (!quiet) Report(reason, url, XML_FROM_PARSER, code);
        return fail(reason);
    };
    if (size > limits.size) return refuse(TooLarge(limits.size), XML_ERR_INTERNAL_ERROR);
    if (size > INT_MAX) return refuse(TooLarge(INT_MAX), XML_ERR_INTERNAL_ERROR);
    InitParser();
    std::unique_ptr<xmlParserCtxt, FreeContext> context(xmlNewParserCtxt());
    if (!context) return fail(QStringLiteral("out of memory"));
    if (quiet && context->sax) context->sax->serror = &DropError;
    const int safe = BoundedXml::SafeOptions(options);
    xmlDoc* doc = file ? xmlCtxtReadIO(context.get(), &ReadBounded, &KeepOpen, file, url, encoding, safe)
                       : xmlCtxtReadMemory(context.get(), data, int(size), url, encoding, safe);
    if (file && file->GetStatus() == PBoundedFile::Status::kTooLarge) {
        if (doc) xmlFreeDoc(doc);
        return refuse(TooLarge(limits.size), XML_ERR_INTERNAL_ERROR);
    }
    if (!doc) {
        // libxml2 stops at 256 levels of its own.
        if (limits.depth > 0 && context->nameNr > limits.depth)
            return refuse(TooDeep(limits.depth), XML_ERR_INTERNAL_ERROR);
        if (file && file->GetStatus() != PBoundedFile::Status::kOk)
            return fail(QStringLiteral("the file is ") +
                        QString::fromLatin1(PBoundedFile::Describe(file->GetStatus())));
        const char* message = context->lastError.message;
        return fail(message ? QString::fromUtf8(message).trimmed().left(1024)
                            : QStringLiteral("the document cannot be parsed"));
    }
    const QString reason = BoundedXml::CheckLibxml(doc, file ? file->GetBytesRead() : size, limits);
    if (reason.isEmpty()) return doc;
    xmlFreeDoc(doc);
    return refuse(reason, XML_ERR_ENTITY_LOOP);
}

// Whether a document type declaration stands in the bytes, in any encoding
// the Qt parsers read: ASCII-compatible, UTF-16 or UTF-32 in either order.
bool HasDoctype(const QByteArray& bytes) {
    static const QList<QByteArray> forms = [] {
        QList<QByteArray> list;
        for (QStringConverter::Encoding encoding :
             {QStringConverter::Utf8, QStringConverter::Utf16LE, QStringConverter::Utf16BE,
              QStringConverter::Utf32LE, QStringConverter::Utf32BE})
            list.append(QStringEncoder(encoding).encode(QStringLiteral("<!DOCTYPE")));
        return list;
    }();
    return std::any_of(forms.begin(), forms.end(),
                       [&bytes](const QByteArray& form) { return bytes.contains(form); });
}

// Entities and attribute defaults exist only with a document type; without
// one there is nothing to count.
QString CheckExpansion(const QByteArray& bytes, const char* encoding, int options, const XmlLimits& limits) {
    QString reason;
    xmlDoc* doc = ParseChecked(bytes.constData(), bytes.size(), nullptr, nullptr, encoding,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | options, true,
                               limits, &reason);
    if (doc) xmlFreeDoc(doc);
    return reason;
}

QString DepthOf(QXmlStreamReader& reader, int limit) {
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > limit) return TooDeep(limit);
        if (token == QXmlStreamReader::EndElement) --depth;
    }
    return {};
}

// The rest of the device into bytes; false, reading no more than one chunk
// past it, when that is more than limit.
bool ReadAtMost(QIODevice& device, qint64 limit, QByteArray& bytes) {
    if (!device.isSequential()) {
        if (device.size() - device.pos() > limit) return false;
        bytes = device.readAll();
        return bytes.size() <= limit;
    }
    char chunk[16 * 1024];
    while (bytes.size() <= limit) {
        const qint64 got = device.read(chunk, qint64(sizeof chunk));
        if (got <= 0) break;
        bytes.append(chunk, qsizetype(got));
    }
    return bytes.size() <= limit;
}

bool Refuse(QDomDocument& document, QString* error, const QString& reason) {
    document = QDomDocument();
    if (error) *error = reason;
    return false;
}

// A control character XML allows nowhere (all below 0x20 but tab, line feed
// and carriage return). The Qt document model takes some of them inside
// processing instructions and then writes a text that no parser reads back.
bool IsForbiddenControl(uint code) { return code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D; }

QString ForbiddenControl(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsForbiddenControl(text[i].unicode()))
            return QStringLiteral("the document holds the control character 0x%1")
                .arg(text[i].unicode(), 2, 16, QLatin1Char('0'));
    }
    return {};
}

// Bytes in an encoding of 16 or 32 bits hold zero bytes of their own; the
// parser checks those.
QString ForbiddenControl(const QByteArray& bytes) {
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE) || b0 == 0 || b1 == 0) return {};
    }
    for (const char c : bytes) {
        if (IsForbiddenControl(static_cast<unsigned char>(c)))
            return QStringLiteral("the document holds the control character 0x%1")
                .arg(uint(static_cast<unsigned char>(c)), 2, 16, QLatin1Char('0'));
    }
    return {};
}

// The Qt document model takes a processing instruction whose target it
// refuses once the instruction is written with data ("<?a\uFFFD?>" reads, but
// "<?a\uFFFD ?>" does not), so every instruction is read back alone. The walk
// keeps no stack of its own.
QString InstructionsReadBack(const QDomDocument& document) {
    QDomNode node = document.firstChild();
    while (!node.isNull()) {
        if (node.isProcessingInstruction()) {
            const QDomProcessingInstruction instruction = node.toProcessingInstruction();
            QXmlStreamReader reader(QStringLiteral("<?") + instruction.target() + QLatin1Char(' ') +
                                    instruction.data() + QStringLiteral("?><r/>"));
            while (!reader.atEnd()) reader.readNext();
            if (reader.hasError())
                return QStringLiteral("the processing instruction %1 cannot be written back")
                    .arg(instruction.target());
        }
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node.nextSibling().isNull()) node = node.parentNode();
        if (!node.isNull()) node = node.nextSibling();
    }
    return {};
}

// The Qt document model's parse of bytes or a text, once they pass.
template <typename Input>
bool DomOf(QDomDocument& document, const Input& input, bool namespaces, QString* error,
           const XmlLimits& limits) {
    QString reason = BoundedXml::Check(input, limits);
    if (reason.isEmpty()) reason = ForbiddenControl(input);
    if (!reason.isEmpty()) return Refuse(document, error, reason);
    if (!document.setContent(input, namespaces, error)) return false;
    reason = InstructionsReadBack(document);
    if (!reason.isEmpty()) return Refuse(document, error, reason);
    return true;
}

}  // namespace

namespace {

// The state of one streaming read, which libxml2 hands to every callback.
struct EventRead {
    XmlEvents* events = nullptr;
    xmlParserCtxt* context = nullptr;
    int depth = 0;
    int depthLimit = 0;
    bool stopped = false;
    QString reason;
};

EventRead& ReadOf(void* user) { return *static_cast<EventRead*>(user); }

void Stop(EventRead& read, bool goOn) {
    if (goOn || read.stopped) return;
    read.stopped = true;
    xmlStopParser(read.context);
}

void OnStart(void* user, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
             int count, int, const xmlChar** attributes) {
    EventRead& read = ReadOf(user);
    if (read.stopped) return;
    if (read.depthLimit > 0 && ++read.depth > read.depthLimit) {
        read.reason = TooDeep(read.depthLimit);
        Stop(read, false);
        return;
    }
    Stop(read, read.events->StartElement(reinterpret_cast<const char*>(uri),
                                         reinterpret_cast<const char*>(localName), count,
                                         reinterpret_cast<const char**>(attributes)));
}

void OnEnd(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    EventRead& read = ReadOf(user);
    if (read.stopped) return;
    --read.depth;
    Stop(read, read.events->EndElement());
}

void OnText(void* user, const xmlChar* text, int length) {
    EventRead& read = ReadOf(user);
    if (!read.stopped) Stop(read, read.events->Text(reinterpret_cast<const char*>(text), length));
}

void OnInstruction(void* user, const xmlChar* target, const xmlChar*) {
    EventRead& read = ReadOf(user);
    if (!read.stopped) Stop(read, read.events->Instruction(reinterpret_cast<const char*>(target)));
}

void OnOther(void* user, const xmlChar*) {
    EventRead& read = ReadOf(user);
    if (!read.stopped) Stop(read, read.events->Other());
}

void OnCData(void* user, const xmlChar* text, int) { OnOther(user, text); }

xmlEntity* OnEntity(void* user, const xmlChar* name) {
    // The predefined ones only; any other reference is an event of its own.
    xmlEntity* predefined = xmlGetPredefinedEntity(name);
    if (!predefined) OnOther(user, name);
    return predefined;
}

}  // namespace

bool BoundedXml::ReadEvents(const QByteArray& bytes, XmlEvents& events, QString* error,
                            const XmlLimits& limits) {
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (bytes.size() > limits.size) return fail(TooLarge(limits.size));
    if (bytes.size() > INT_MAX) return fail(TooLarge(INT_MAX));
    if (HasDoctype(bytes)) return fail(QStringLiteral("the document declares a document type"));
    InitParser();
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = &OnStart;
    handler.endElementNs = &OnEnd;
    handler.characters = &OnText;
    handler.ignorableWhitespace = &OnText;
    handler.processingInstruction = &OnInstruction;
    handler.comment = &OnOther;
    handler.cdataBlock = &OnCData;
    handler.reference = &OnOther;
    handler.getEntity = &OnEntity;
    handler.serror = &DropError;
    EventRead read;
    read.events = &events;
    read.depthLimit = limits.depth;
    // The push parser copies the handler and passes read to each callback.
    std::unique_ptr<xmlParserCtxt, FreeContext> context(
        xmlCreatePushParserCtxt(&handler, &read, nullptr, 0, nullptr));
    if (!context) return fail(QStringLiteral("out of memory"));
    read.context = context.get();
    xmlCtxtUseOptions(context.get(), SafeOptions(XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // In pieces: libxml2 looks no further ahead than 10 MB at once.
    constexpr qint64 kPiece = qint64(1) << 20;
    qint64 at = 0;
    do {
        const qint64 piece = std::min(kPiece, qint64(bytes.size()) - at);
        const bool last = at + piece == bytes.size();
        if (xmlParseChunk(context.get(), bytes.constData() + at, int(piece), last ? 1 : 0) != 0) break;
        at += piece;
    } while (at < bytes.size() && !read.stopped);
    if (!read.reason.isEmpty()) return fail(read.reason);
    if (read.stopped) return fail(QStringLiteral("the read was stopped"));
    if (at < bytes.size() && context->wellFormed)
        return fail(QStringLiteral("the document cannot be parsed"));
    if (!context->wellFormed || !context->nsWellFormed) {
        const char* message = context->lastError.message;
        return fail(message ? QString::fromUtf8(message).trimmed().left(1024)
                            : QStringLiteral("the document cannot be parsed"));
    }
    return true;
}

qint64 BoundedXml::AllowedExpansion(qint64 size) {
    const qint64 scaled = size > kMaxExpansion / kExpansionFactor ? kMaxExpansion : size * kExpansionFactor;
    return std::min(kMaxExpansion, std::max(kFreeExpansion, scaled));
}

int BoundedXml::SafeOptions(int options) { return options & ~kUnsafeOptions; }

QString BoundedXml::CheckLibxml(_xmlDoc* document, qint64 size, const XmlLimits& limits) {
    if (!document) return {};
    // One past the largest allowance: a sum that reaches it is too much
    // whatever the size.
    ExpansionMeter meter(document, quint64(kMaxExpansion) + 1);
    const ExpansionMeter::Result result = meter.MeasureDocument(limits.depth);
    if (result.tooDeep) return TooDeep(limits.depth);
    const qint64 base = size >= 0 ? size : qint64(result.own);
    const qint64 allowed = AllowedExpansion(base);
    if (result.added > quint64(allowed)) return TooMuchExpansion(allowed);
    return {};
}

QString BoundedXml::Check(const QByteArray& bytes, const XmlLimits& limits) {
    if (bytes.size() > limits.size) return TooLarge(limits.size);
    if (HasDoctype(bytes)) {
        const QString reason = CheckExpansion(bytes, nullptr, 0, limits);
        if (!reason.isEmpty()) return reason;
    }
    if (limits.depth <= 0) return {};
    QXmlStreamReader reader(bytes);
    return DepthOf(reader, limits.depth);
}

QString BoundedXml::Check(const QString& text, const XmlLimits& limits) {
    if (text.size() > limits.size) return TooLarge(limits.size);
    // A text has no byte encoding: libxml2 reads its UTF-8 form whatever its
    // declaration says, as the Qt parsers read the text itself.
    if (text.contains(QLatin1StringView("<!DOCTYPE"))) {
        const QString reason = CheckExpansion(text.toUtf8(), "UTF-8", XML_PARSE_IGNORE_ENC, limits);
        if (!reason.isEmpty()) return reason;
    }
    if (limits.depth <= 0) return {};
    QXmlStreamReader reader(text);
    return DepthOf(reader, limits.depth);
}

QString BoundedXml::ReadChecked(QIODevice& device, QByteArray& bytes, const XmlLimits& limits) {
    bytes.clear();
    if (!device.isReadable()) return QStringLiteral("the document cannot be read");
    if (!ReadAtMost(device, limits.size, bytes)) {
        bytes.clear();
        return TooLarge(limits.size);
    }
    return Check(bytes, limits);
}

bool BoundedXml::ParseDom(QDomDocument& document, const QByteArray& bytes, bool namespaces, QString* error,
                          const XmlLimits& limits) {
    return DomOf(document, bytes, namespaces, error, limits);
}

bool BoundedXml::ParseDom(QDomDocument& document, const QString& text, bool namespaces, QString* error,
                          const XmlLimits& limits) {
    return DomOf(document, text, namespaces, error, limits);
}

bool BoundedXml::ParseDom(QDomDocument& document, QIODevice* device, bool namespaces, QString* error,
                          const XmlLimits& limits) {
    QByteArray bytes;
    const QString reason = device ? ReadChecked(*device, bytes, limits) : QStringLiteral("no document");
    if (!reason.isEmpty()) return Refuse(document, error, reason);
    return document.setContent(bytes, namespaces, error);
}

_xmlDoc* BoundedXml::ParseLibxml(const QByteArray& bytes, const QByteArray& url, int options, QString* error,
                                 const XmlLimits& limits) {
    return ParseChecked(bytes.constData(), bytes.size(), nullptr, url.isEmpty() ? nullptr : url.constData(),
                        nullptr, options, false, limits, error);
}

_xmlDoc* BoundedXml::ReadLibxmlFile(const QString& path, int options, QString* error, const XmlLimits& limits,
                                    bool* unopened) {
    if (unopened) *unopened = false;
    const QByteArray url = ToFileSystemName(path);
    if (path.startsWith(u':')) {
        // A resource of the program, already in memory.
        QByteArray bytes;
        if (BoundedFileRead::Read(path, limits.size, bytes).isEmpty())
            return ParseLibxml(bytes, url, options, error, limits);
    }
    const QByteArray native = QFile::encodeName(path);
    PBoundedFile file;
    const PBoundedFile::Status status =
        file.Open(std::string_view(native.constData(), size_t(native.size())), limits.size);
    if (status != PBoundedFile::Status::kOk) {
        const bool large = status == PBoundedFile::Status::kTooLarge;
        const QString reason = large ? TooLarge(limits.size) : QStringLiteral("the file cannot be read");
        Report(reason, url.constData(), large ? XML_FROM_PARSER : XML_FROM_IO,
               large ? XML_ERR_INTERNAL_ERROR : XML_IO_LOAD_ERROR);
        if (error) *error = reason;
        if (unopened) *unopened = true;
        return nullptr;
    }
    // Streamed: the bytes pass to the parser a chunk at a time.
    return ParseChecked(nullptr, 0, &file, url.constData(), nullptr, options, false, limits, error);
}

bool BoundedXml::ParseDomFile(QDomDocument& document, const QString& path, bool namespaces, QString* error,
                              const XmlLimits& limits) {
    try {
        QByteArray bytes;
        const QString reason = BoundedFileRead::Read(path, limits.size, bytes);
        if (!reason.isEmpty())
            return Refuse(document, error, QStringLiteral("the file cannot be read: ") + reason);
        return DomOf(document, bytes, namespaces, error, limits);
    } catch (const std::bad_alloc&) {
        return Refuse(document, error, QStringLiteral("out of memory"));
    }
}
