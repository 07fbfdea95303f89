#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QDomDocument;
class QIODevice;
struct _xmlDoc;

// What one read of an XML document may hold.
struct XmlLimits {
    // How deep elements may nest; 0 for any depth, for a reader that builds
    // no tree. The document models free and copy their trees by recursion.
    int depth = 256;
    // Bytes of a document, characters of a text.
    qint64 size = qint64(512) << 20;
};

// The events of one streaming read (BoundedXml::ReadEvents), in document
// order; each answers false to stop the read there. Names and texts are
// UTF-8 and live only for the call.
class XmlEvents {
public:
    virtual ~XmlEvents() = default;
    // An element: its namespace URI (null for none) and local name, and its
    // attributes as count quintuples of local name, prefix, URI, value start
    // and value end (libxml2's SAX2 form; namespace declarations are not
    // among them).
    virtual bool StartElement(const char* uri, const char* localName, int count, const char** attributes) = 0;
    virtual bool EndElement() = 0;
    // Character data (white space included), in as many pieces as the parser
    // gives it.
    virtual bool Text(const char* text, int length) = 0;
    // A processing instruction.
    virtual bool Instruction(const char* target) = 0;
    // A comment, a CDATA section or an entity reference left unexpanded.
    virtual bool Other() = 0;
};

// The one way outside XML is read, by the Qt document model, the Qt stream
// reader and libxml2 alike: the document is refused when it is larger than
// its limit, nests deeper, or when its entity references and declared
// attribute defaults would add more text than the expansion bound allows
// (each element or other markup node a reference makes counts as 64
// characters).
// libxml2 keeps every reference unexpanded (no XML_PARSE_NOENT, and never
// XML_PARSE_HUGE), so the added text is counted, never built, before anyone
// asks for a string value. Every function may run on several threads at
// once.
class BoundedXml {
public:
    // Whatever its size, a document may add this many characters through
    // its references; a larger one up to kExpansionFactor times its size;
    // none more than kMaxExpansion.
    static constexpr qint64 kFreeExpansion = qint64(1) << 20;
    static constexpr qint64 kExpansionFactor = 10;
    static constexpr qint64 kMaxExpansion = qint64(64) << 20;

    // The characters a document of that size may add.
    static qint64 AllowedExpansion(qint64 size);

    // Why the document may not be read, or an empty text when it may. A
    // malformed document passes unless it declares a document type: the
    // parser that reads it then says what is wrong. With a document type,
    // one that libxml2 cannot read is refused, since what it adds cannot be
    // counted.
    static QString Check(const QByteArray& bytes, const XmlLimits& limits = {});
    static QString Check(const QString& text, const XmlLimits& limits = {});
    // The rest of the device into bytes, then checked; no more than a little
    // past the size limit is read.
    static QString ReadChecked(QIODevice& device, QByteArray& bytes, const XmlLimits& limits = {});

    // The Qt document model's parse of checked input; false with the reason
    // or the parser's message in *error (when given). The document is
    // cleared when the check refuses.
    static bool ParseDom(QDomDocument& document, const QByteArray& bytes, bool namespaces,
                         QString* error = nullptr, const XmlLimits& limits = {});
    static bool ParseDom(QDomDocument& document, const QString& text, bool namespaces,
                         QString* error = nullptr, const XmlLimits& limits = {});
    static bool ParseDom(QDomDocument& document, QIODevice* device, bool namespaces, QString* error = nullptr,
                         const XmlLimits& limits = {});
    // The parse of the bytes of the regular file of path, read whole through
    // the bounded open (which waits on no FIFO or device) and no larger than
    // the limit; running out of memory is a refusal as well.
    static bool ParseDomFile(QDomDocument& document, const QString& path, bool namespaces,
                             QString* error = nullptr, const XmlLimits& limits = {});

    // libxml2's parse of the bytes, with the options (entity substitution,
    // DTD loading, XInclude and XML_PARSE_HUGE are taken out); the URL names
    // the document in libxml2's messages. Null with libxml2's message or the
    // reason in *error (when given); libxml2 reports its own errors to the
    // thread's handler as well. xmlFreeDoc frees the result.
    static _xmlDoc* ParseLibxml(const QByteArray& bytes, const QByteArray& url, int options,
                                QString* error = nullptr, const XmlLimits& limits = {});
    // The same of a file's bytes, named by its path, streamed to the parser
    // through the bounded open (no FIFO or device is waited on, no file
    // larger than the limit read); compressed files are not inflated.
    // *unopened (when given) tells a file that the open refused (missing, no
    // regular file, larger than the limit) from one that did not parse.
    static _xmlDoc* ReadLibxmlFile(const QString& path, int options, QString* error = nullptr,
                                   const XmlLimits& limits = {}, bool* unopened = nullptr);
    // Why a document that libxml2 parsed from size bytes may not be kept, or
    // an empty text: for documents that another loader parsed with the same
    // options.
    static QString CheckLibxml(_xmlDoc* document, qint64 size, const XmlLimits& limits = {});

    // A streaming read of the bytes through libxml2, which builds no tree:
    // the document is refused when it is larger than its limit, nests deeper,
    // or declares a document type (what such a document adds is not
    // counted). True when the document was well-formed and every event went
    // on; else false with libxml2's message or the reason in *error (when
    // given). Nothing is reported to the thread's error handler.
    static bool ReadEvents(const QByteArray& bytes, XmlEvents& events, QString* error = nullptr,
                           const XmlLimits& limits = {});

    // libxml2 options that are never given to a parse of outside bytes.
    static int SafeOptions(int options);
};
