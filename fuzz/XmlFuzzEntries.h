#pragma once

// The bodies of the fuzz targets of the XML document model, shared with the
// test that replays their seeds. Each answers false when an invariant breaks.

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "SmallStack.h"
#include "core/xml/BoundedXml.h"
#include "core/xml/JobTicketData.h"
#include "core/xml/SDocument.h"
#include "core/xml/TextEncodings.h"

namespace vandrelfuzz {

// Every node once: children first, then the following siblings, without
// recursion.
inline bool WalkXmlTree(const SNode& root) {
    SNode current = root.firstChild();
    long visited = 0;
    while (!current.isNull()) {
        current.nodeName();
        current.nodeValue();
        current.attribute("a");
        for (const SAttribute& a : current.toElement().attributes()) a.value();
        if (++visited > (1L << 24)) return false;
        SNode next = current.firstChild();
        if (next.isNull()) {
            SNode up = current;
            next = up.nextSiblingElement();
            while (next.isNull()) {
                up = up.parentNode();
                if (up.isNull() || up == root) return true;
                next = up.nextSiblingElement();
            }
        }
        current = next;
    }
    return true;
}

// A document parsed from the bytes: walked, queried with fixed expressions
// and written; what it writes parses again.
inline bool FuzzXmlDocumentBody(const uint8_t* data, size_t size) {
    SDocument document;
    QString error;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!document.setContent(bytes, error, size % 2 == 1)) return error.size() <= 1024;
    if (!WalkXmlTree(document)) return false;
    for (const char* expression :
         {"//*", "count(//@*)", "string(/*)", "//text()", "/dn:*", "//jdf:*", "/*/@*"}) {
        document.evalToString(expression);
        document.evalToNodes(expression);
        int type = 0;
        document.evalXPathToSpecString(expression, type);
    }
    const std::unique_ptr<SMap> map(document.createDefaultMap());
    const QByteArray written = document.getContent();
    SDocument again;
    if (!again.setContent(written, error, false)) return false;
    // Edits between the two documents: copies of the other's nodes, moves
    // inside one, removal. The one that only lost a child still writes text
    // that parses; the other need not, since a name that is no qualified name
    // (which libxml2 reads with a namespace error) can get a prefix when it is
    // copied away from its default namespace.
    SElement root = document.documentElement();
    SElement otherRoot = again.documentElement();
    SNode first = otherRoot.firstChild();
    root.appendChild(otherRoot);
    if (!first.isNull()) {
        SNode target = root.firstChild();
        if (!target.isNull()) {
            root.insertBefore(first, target);
            SNode moved = root.lastChild();
            if (!moved.isNull() && moved != target) root.insertBefore(moved, target);
            otherRoot.removeAndDeleteChild(first);
        }
    }
    document.getContent();
    SDocument third;
    return third.setContent(again.getContent(), error, false);
}

// The characters a Qt tree holds (names, texts, attributes) and how deep it
// nests, walked without recursion.
inline bool DomWithin(const QDomDocument& document, qint64 characters, int depthLimit) {
    qint64 held = 0;
    int depth = 0;
    QDomNode n = document.firstChild();
    while (!n.isNull()) {
        held += n.nodeName().size() + n.nodeValue().size();
        if (n.isElement()) {
            if (depthLimit > 0 && depth + 1 > depthLimit) return false;
            const QDomNamedNodeMap attributes = n.attributes();
            for (int i = 0; i < attributes.count(); ++i)
                held += attributes.item(i).nodeName().size() + attributes.item(i).nodeValue().size();
        }
        if (held > characters) return false;
        if (n.hasChildNodes()) {
            n = n.firstChild();
            ++depth;
            continue;
        }
        while (!n.isNull() && n.nextSibling().isNull()) {
            n = n.parentNode();
            --depth;
        }
        if (!n.isNull()) n = n.nextSibling();
    }
    return true;
}

// The bytes in the one scratch file of the bounded parse's target (which
// runs on one thread at a time); empty when it cannot be written.
inline QString FileOfBytes(const QByteArray& bytes) {
    static QTemporaryDir folder;
    if (!folder.isValid()) return {};
    QFile file(folder.filePath(QStringLiteral("input.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

// A libxml2 document as it writes itself.
inline QByteArray DumpOf(xmlDoc* doc) {
    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpMemory(doc, &text, &length);
    const QByteArray dump(reinterpret_cast<const char*>(text), text ? length : 0);
    xmlFree(text);
    return dump;
}

// The bounded parse on any bytes, through each reader, from memory and from
// a file: what it lets through
// holds no more than its input and the expansion it allows, and nests no
// deeper than asked.
inline bool FuzzBoundedXmlBody(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qint64 bound = qint64(size) + BoundedXml::AllowedExpansion(qint64(size));
    for (const XmlLimits limits : {XmlLimits{}, XmlLimits{16}}) {
        QDomDocument dom;
        QString error;
        if (BoundedXml::ParseDom(dom, bytes, size % 2 == 0, &error, limits) &&
            !DomWithin(dom, bound, limits.depth))
            return false;
        const QString text = QString::fromUtf8(bytes);
        const qint64 textBound =
            qint64(text.toUtf8().size()) + BoundedXml::AllowedExpansion(text.toUtf8().size());
        if (BoundedXml::ParseDom(dom, text, size % 3 == 0, nullptr, limits) &&
            !DomWithin(dom, textBound, limits.depth))
            return false;
        const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT;
        xmlDoc* doc = BoundedXml::ParseLibxml(bytes, QByteArray(), options, &error, limits);
        // A file of the same bytes, streamed to the parser, gives the same
        // document or the same refusal.
        const QString path = FileOfBytes(bytes);
        if (path.isEmpty()) return false;
        xmlDoc* streamed = BoundedXml::ReadLibxmlFile(path, options, nullptr, limits);
        const bool same =
            (doc == nullptr) == (streamed == nullptr) && (!doc || DumpOf(doc) == DumpOf(streamed));
        if (streamed) xmlFreeDoc(streamed);
        if (!same) {
            if (doc) xmlFreeDoc(doc);
            return false;
        }
        if (!doc) continue;
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(doc));
        const qint64 length = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)).size() : 0;
        xmlFree(value);
        xmlFreeDoc(doc);
        if (length > bound) return false;
    }
    return true;
}

struct XmlFuzzRun {
    const uint8_t* data;
    size_t size;
    bool result;
};

inline void* XmlDocumentFuzzThread(void* argument) {
    auto* run = static_cast<XmlFuzzRun*>(argument);
    run->result = FuzzXmlDocumentBody(run->data, run->size);
    return nullptr;
}

inline bool FuzzXmlDocument(const uint8_t* data, size_t size) {
    XmlFuzzRun run{data, size, false};
    return RunOnSmallStack(XmlDocumentFuzzThread, &run) && run.result;
}

inline void* BoundedXmlFuzzThread(void* argument) {
    auto* run = static_cast<XmlFuzzRun*>(argument);
    run->result = FuzzBoundedXmlBody(run->data, run->size);
    return nullptr;
}

inline bool FuzzBoundedXml(const uint8_t* data, size_t size) {
    XmlFuzzRun run{data, size, false};
    return RunOnSmallStack(BoundedXmlFuzzThread, &run) && run.result;
}

// A list of variants from the bytes: a kind byte, then the value's bytes
// (texts are up to a zero byte or the end).
inline QList<QVariant> VariantsFrom(const uint8_t* data, size_t size) {
    QList<QVariant> list;
    size_t at = 0;
    auto take = [&](size_t n) {
        quint64 value = 0;
        for (size_t i = 0; i < n && at < size; ++i) value = (value << 8) | data[at++];
        return value;
    };
    while (at < size) {
        switch (data[at++] % 8) {
            case 0:
                list.append(bool(take(1) & 1));
                break;
            case 1: {
                const size_t start = at;
                while (at < size && data[at]) ++at;
                list.append(
                    QString::fromUtf8(reinterpret_cast<const char*>(data + start), qsizetype(at - start)));
                if (at < size) ++at;
                break;
            }
            case 2:
                list.append(qint64(take(8)));
                break;
            case 3:
                list.append(qint32(take(4)));
                break;
            case 4:
                list.append(quint64(take(8)));
                break;
            case 5:
                list.append(QDateTime::fromMSecsSinceEpoch(qint64(take(6)), Qt::UTC));
                break;
            case 6:
                list.append(QVariant());
                break;
            default:
                list.append(double(qint64(take(8))) / 7.0);
                break;
        }
    }
    return list;
}

// Job data read from any list: the reader takes exactly its form or
// nothing, models stay in range, and what it read serialises and reads back
// the same.
inline bool FuzzJobTicketData(const uint8_t* data, size_t size) {
    QList<QVariant> values = VariantsFrom(data, size);
    const qsizetype before = values.size();
    JobTicketData read;
    if (!read.deserialize(values)) return values.size() == before;
    if (values.size() >= before) return false;
    for (const JobTicketData::DatasetEntry& entry : read.datasets)
        if (int(entry.model) < 0 || int(entry.model) > 5) return false;
    QList<QVariant> written = read.serialize();
    if (written.size() != 5 + 3 * read.datasets.size()) return false;
    JobTicketData again;
    if (!again.deserialize(written) || !written.isEmpty()) return false;
    if (again.modified != read.modified || again.privateData != read.privateData) return false;
    if (again.hostNumber != read.hostNumber || again.stateTime.has_value() != read.stateTime.has_value())
        return false;
    if (again.datasets.size() != read.datasets.size()) return false;
    for (auto it = read.datasets.constBegin(); it != read.datasets.constEnd(); ++it) {
        const auto other = again.datasets.constFind(it.key());
        if (other == again.datasets.constEnd() || other->model != it->model ||
            other->fileName != it->fileName)
            return false;
    }
    return true;
}

// The encoding guess and the legacy encodings on any bytes.
inline bool FuzzEncodingGuess(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString detected = DecodeDetected(bytes);
    if (!HasUtf16Bom(bytes) && !HasUtf8Bom(bytes) && IsValidUtf8(bytes) &&
        detected != QString::fromUtf8(bytes))
        return false;
    if (LooksLikeMacRoman(bytes) != LooksLikeMacRoman(bytes)) return false;
    // Mac OS Roman maps every byte, one character each, and back.
    const QString roman = DecodeAppleRoman(bytes);
    if (roman.size() != bytes.size() || EncodeAppleRoman(roman) != bytes) return false;
    const QString japanese = DecodeShiftJis(bytes);
    if (japanese.size() > bytes.size()) return false;
    for (const QString& text : {detected, japanese, DecodeUtf16OrUtf8(bytes)}) {
        for (const QChar c : QString::fromUtf8(ToFileSystemName(text)))
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
        SanitizeWindowsPathComponent(text);
        ReplaceLeadingDots(text);
    }
    return true;
}

}  // namespace vandrelfuzz
