#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRefCount.h"
#include "base/core/GString.h"
#include "base/core/GSubjectT.h"
#include "base/core/GXmpToolkit.h"
#include "pdf/content/GOReleasable.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GOXMPMetadataImp;

// An XMP namespace: its URI and its prefix (with the colon).
struct GOXMPNamespace {
    const char* uri;
    const char* prefix;
};

namespace GOXMPNamespaces {
extern const GOXMPNamespace kDC;
extern const GOXMPNamespace kPDF;
extern const GOXMPNamespace kXMP;
extern const GOXMPNamespace kXMPMM;
extern const GOXMPNamespace kPDFX;
extern const GOXMPNamespace kPDFA;
extern const GOXMPNamespace kPDFVT;
extern const GOXMPNamespace kPDFE;
extern const GOXMPNamespace kPDFUA;
extern const GOXMPNamespace kXML;
}  // namespace GOXMPNamespaces

// A text as the UTF-8 bytes the toolkit takes, and such bytes as a text.
std::string GOXMPUtf8(const GString& text);
GString GOXMPFromUtf8(const std::string& text);

// What a read of an XMP property found.
enum GOXMPReadResult : int32_t {
    kGOXMPFound = 0,
    // No such property (or an empty date, an array without items, a toolkit
    // error other than a bad path).
    kGOXMPAbsent = 1,
    // The property has a form the read cannot take, or the path is bad.
    kGOXMPWrongForm = 2,
};

// One parsed XMP packet, read and written through the XMP toolkit, and the
// packet of a document's catalog Metadata stream. Observers hear aspect 10
// when the packet was replaced, 11 just before it is serialised (they may
// still change it) and 12 when it has been written into a document. Used by
// one thread at a time; the toolkit's namespace registry is process-wide.
//
// The object factory keeps a document's shared object until the document is
// released, as at every save. A host that keeps it beyond that holds it in a
// GRef: it is then released, and every operation on it but GetDocument
// fails with the object layer's 1000102.
class GOXMPMetadata : public GSubjectT<>, public GRefCount, public GOReleasable {
public:
    static constexpr int32_t kPacketReplaced = 10;
    static constexpr int32_t kWillSerialize = 11;
    static constexpr int32_t kWrittenToDocument = 12;

    // The toolkit's start on the engine's behalf: the toolkit, then the
    // namespaces "pdfvtid:", "xml:", "pdfe:" and "pdfuaid:" (GOXMPToolkit
    // ::Start); 1119501 when a step fails, with the toolkit stopped again.
    // The first XMP object calls it while the engine is started; nothing
    // when the toolkit is started already.
    static void InitializeToolkit();
    // The matching stop; 1119502 when the toolkit's stop fails. The
    // engine's stop calls it first; nothing when not started.
    static void TerminateToolkit();

    // An empty packet.
    GOXMPMetadata();
    // A packet that SetPacket would refuse gives an empty object.
    explicit GOXMPMetadata(const GBuffer& packet);
    // Registers every namespace first (1119500 or 1119504 when the toolkit
    // refuses one), then parses as above.
    GOXMPMetadata(const GBuffer& packet, const GArray<GOXMPNamespace>& namespaces);
    ~GOXMPMetadata() override;
    GOXMPMetadata(const GOXMPMetadata&) = delete;
    GOXMPMetadata& operator=(const GOXMPMetadata&) = delete;

    // The toolkit object; never empty.
    GXmpMeta& GetMeta() {
        CheckKept();
        return meta;
    }
    const GXmpMeta& GetMeta() const {
        CheckKept();
        return meta;
    }
    // True when the object holds no property.
    bool IsEmpty() const;

    // Notifies aspect 11, then writes the packet with its wrapper and 75
    // bytes of padding. A toolkit failure, or a packet nested deeper than
    // SetPacket reads, is 1119505; an observer's exception passes as raised.
    void Serialize(GBuffer& out);
    // Replaces the packet and notifies aspect 10. A packet that does not
    // parse, one nested deeper than 512 elements, or one with a namespace
    // URI the toolkit cannot write back (a quote, "&", "<", ">" or a control
    // character), raises 1119500 and keeps the old one; an empty packet
    // gives an empty object.
    void SetPacket(const GBuffer& packet);
    // Reads the document's Metadata stream into the object: true when there
    // is one. A stream that cannot be read leaves the packet as it was
    // (false); one that does not parse leaves it as well (true).
    bool ReadFromDocument(const GADoc& doc);
    // Serialises (aspect 11), puts the packet into the catalog's Metadata
    // stream and notifies aspect 12. A failure of any step passes to the
    // caller and skips the later steps.
    void WriteToDocument(GADoc& doc);
    // The document last read from or written to.
    const GADoc& GetDocument() const { return doc; }
    // A simple property, no alias, whose answers WriteToDocument keeps (ns
    // and name are kept by reference: they outlive the object).
    void KeepWrittenAnswer(const GOXMPNamespace& ns, const char* name);
    // What GetText (date false) or GetDate (date true) of a kept property
    // answers on the parse of the packet last written, without that parse:
    // false unless entry is the stream of that write and the packet's bytes
    // read back as written (valid UTF-8, no control character but the line
    // feed, no character reference, no quote, ampersand or angle bracket in
    // an attribute value) with the value free of surrounding white space.
    bool GetWrittenAnswer(const GAObject& entry, const GOXMPNamespace& ns, const char* name, bool date,
                          GOXMPReadResult& result, GString& value) const;
    // Serialises (aspect 11), registers the namespaces and parses the packet
    // again; the new object replaces the old one (aspect 10).
    void RegisterNamespacesAndReparse(const GArray<GOXMPNamespace>& namespaces);

    // The simple value: found, absent, or wrong form for an array (whose
    // empty value is copied out) or a bad path (value left as it was).
    GOXMPReadResult GetProperty(const GOXMPNamespace& ns, const char* name, GBuffer& value) const;
    GOXMPReadResult GetText(const GOXMPNamespace& ns, const char* name, GString& value) const;
    // A date as a PDF date text; a date without zone reads as UTC.
    GOXMPReadResult GetDate(const GOXMPNamespace& ns, const char* name, GString& value) const;
    // Item 1 of a language alternative, whatever its language.
    GOXMPReadResult GetLangAltDefault(const GOXMPNamespace& ns, const char* name, GString& value) const;
    // The items of an unordered (bag) or ordered (seq) array; the other form
    // is the wrong form. The list is emptied first; after a failure while
    // the items are read, those read so far stay.
    GOXMPReadResult GetBag(const GOXMPNamespace& ns, const char* name, GArray<GString>& items) const;
    GOXMPReadResult GetSeq(const GOXMPNamespace& ns, const char* name, GArray<GString>& items) const;

    // The writers replace what the property held. Toolkit failures raise
    // 1119504 (bad value), 1119503 (unknown schema) or 1119500.
    void SetText(const GOXMPNamespace& ns, const char* name, const GString& value);
    // value is UTF-8.
    void SetText(const GOXMPNamespace& ns, const char* name, const GBuffer& value);
    // A PDF date text ("D:..."), written as an ISO 8601 date and time in its
    // own zone, "Z" for UTC; the empty text writes the current UTC time. A
    // text that is no PDF date raises 1119004 and changes nothing.
    void SetDate(const GOXMPNamespace& ns, const char* name, const GString& pdfDate);
    // One item with the language "x-default"; other languages go.
    void SetLangAltDefault(const GOXMPNamespace& ns, const char* name, const GString& value);
    void SetBag(const GOXMPNamespace& ns, const char* name, const GArray<GString>& items);
    void SetSeq(const GOXMPNamespace& ns, const char* name, const GArray<GString>& items);
    // False when the toolkit failed.
    bool DeleteProperty(const GOXMPNamespace& ns, const char* name);
    bool DoesPropertyExist(const GOXMPNamespace& ns, const char* name) const;

    // The registered prefix (with its colon) of a URI; false when unknown.
    static bool GetNamespacePrefix(const char* uri, GBuffer& prefix);
    // The URI of a prefix (with or without its colon); false when unknown.
    static bool GetNamespaceURI(const char* prefix, GBuffer& uri);
    // Registers uri with prefix as the suggested prefix; false when the
    // toolkit kept another prefix for it. A toolkit failure raises 1119504
    // for a bad value, else 1119500.
    static bool RegisterNamespace(const char* uri, const char* prefix);
    static bool RegisterNamespace(const GOXMPNamespace& ns) { return RegisterNamespace(ns.uri, ns.prefix); }

private:
    friend class GOXMPPropertyIterator;
    GOXMPReadResult GetArray(const GOXMPNamespace& ns, const char* name, bool ordered,
                             GArray<GString>& items) const;
    void SetArray(const GOXMPNamespace& ns, const char* name, const GArray<GString>& items, uint32_t form);
    // The answers of a kept property as the object was serialised.
    struct Kept {
        const GOXMPNamespace* ns = nullptr;
        const char* name = "";
        bool readsBack = false;
        GOXMPReadResult text = kGOXMPAbsent;
        GString textValue;
        GOXMPReadResult date = kGOXMPAbsent;
        GString dateValue;
    };
    std::vector<Kept> KeepAnswers(const std::string& packet) const;

    std::unique_ptr<GOXMPMetadataImp> imp;
    GXmpMeta meta;
    GADoc doc;
    std::vector<Kept> kept;
    // The catalog entry of the last write (invalid while none holds).
    GAObject written;
};

// One node of a walk: its namespace URI, its path (or its name for a walk
// over top-level properties) and its value.
struct GOXMPPropertyEntry {
    GBuffer ns;
    GBuffer path;
    GBuffer value;
};

// A forward walk over the properties of an XMP object. The walk holds its
// own reference to the toolkit tree, so a packet replaced meanwhile does not
// end it; it sees the tree it started on. Copies share the walk.
class GOXMPPropertyIterator {
public:
    // The end.
    GOXMPPropertyIterator() = default;
    // The nodes of one namespace (all with an empty one): the immediate
    // children with childrenOnly, else the leaf nodes.
    GOXMPPropertyIterator(GOXMPMetadata& meta, const GBuffer& ns, bool childrenOnly);
    GOXMPPropertyIterator(GOXMPMetadata& meta, const char* ns);
    // Every namespace: with topLevelOnly each namespace (with an empty name)
    // and each top-level property once, by name; else the leaf nodes.
    GOXMPPropertyIterator(GOXMPMetadata& meta, bool topLevelOnly);
    GOXMPPropertyIterator(const GOXMPPropertyIterator& other) = default;
    GOXMPPropertyIterator& operator=(const GOXMPPropertyIterator& other) = default;
    ~GOXMPPropertyIterator() = default;

    GOXMPPropertyIterator& operator++();
    GOXMPPropertyIterator operator++(int);
    const GOXMPPropertyEntry& operator*() const { return *entry; }
    GOXMPPropertyEntry& operator*() { return *entry; }
    const GOXMPPropertyEntry* operator->() const { return &*entry; }

    bool AtEnd() const { return !entry; }
    bool operator==(const GOXMPPropertyIterator& other) const;
    bool operator!=(const GOXMPPropertyIterator& other) const { return !(*this == other); }

    // The one end iterator.
    static const GOXMPPropertyIterator& End();

private:
    struct Walk;
    void Start(GOXMPMetadata& meta, const char* ns, uint32_t options);
    void Advance();

    std::optional<GOXMPPropertyEntry> entry;
    std::shared_ptr<Walk> walk;
    const GOXMPMetadata* meta = nullptr;
    GBuffer ns;
    bool childrenOnly = false;
    bool topLevelOnly = false;
};
