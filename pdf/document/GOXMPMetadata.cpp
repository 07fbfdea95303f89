#include "pdf/document/GOXMPMetadata.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/core/GDateValue.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/processing/GOXMPToolkit.h"

namespace GOXMPNamespaces {
const GOXMPNamespace kDC{"http://purl.org/dc/elements/1.1/", "dc:"};
const GOXMPNamespace kPDF{"http://ns.adobe.com/pdf/1.3/", "pdf:"};
const GOXMPNamespace kXMP{"http://ns.adobe.com/xap/1.0/", "xmp:"};
const GOXMPNamespace kXMPMM{"http://ns.adobe.com/xap/1.0/mm/", "xmpMM:"};
const GOXMPNamespace kPDFX{"http://www.npes.org/pdfx/ns/id/", "pdfxid:"};
const GOXMPNamespace kPDFA{"http://www.aiim.org/pdfa/ns/id/", "pdfaid:"};
const GOXMPNamespace kPDFVT{"http://www.npes.org/pdfvt/ns/id/", "pdfvtid:"};
const GOXMPNamespace kPDFE{"http://www.aiim.org/pdfe/ns/id/", "pdfe:"};
const GOXMPNamespace kPDFUA{"http://www.aiim.org/pdfua/ns/id/", "pdfuaid:"};
const GOXMPNamespace kXML{"http://www.w3.org/XML/1998/namespace", "xml:"};
}  // namespace GOXMPNamespaces

namespace {

// The toolkit's ids.
constexpr int kToolkitBadValue = 5;
constexpr int kToolkitBadSchema = 101;
constexpr int kToolkitBadXPath = 102;

// Options of the toolkit.
constexpr uint32_t kDeleteExisting = 0x20000000;
constexpr uint32_t kArrayUnordered = 0x200;
constexpr uint32_t kArrayOrdered = 0x400;
constexpr uint32_t kIterJustChildren = 0x100;
constexpr uint32_t kIterJustLeafNodes = 0x200;
constexpr uint32_t kPadding = 75;

// The result of a failed toolkit read: a bad path is the wrong form.
GOXMPReadResult Failed(const GXmpError& error) {
    return error.GetID() == kToolkitBadXPath ? kGOXMPWrongForm : kGOXMPAbsent;
}

// The toolkit's read of a simple value: copied tells whether text holds
// what it answered, as it does for an array (its empty value).
GOXMPReadResult ReadSimple(const GXmpMeta& meta, const GOXMPNamespace& ns, const char* name,
                           std::string& text, bool& copied) {
    copied = false;
    uint32_t options = 0;
    try {
        if (!meta.GetProperty(ns.uri, name, &text, &options)) return kGOXMPAbsent;
    } catch (const GXmpError& error) {
        return Failed(error);
    }
    copied = true;
    return XMP_IS_PROP_ARRAY(options) ? kGOXMPWrongForm : kGOXMPFound;
}

// A toolkit failure of a writer.
[[noreturn]] void Rethrow(const GXmpError& error) {
    const int id = error.GetID();
    throw GOSimpleException(id == kToolkitBadValue    ? GOExceptionCode::kXMPBadValue
                            : id == kToolkitBadSchema ? GOExceptionCode::kXMPUnknownSchema
                                                      : GOExceptionCode::kXMPError);
}

// Runs a toolkit write, its failure mapped.
template <class F>
void Write(F write) {
    try {
        write();
    } catch (const GXmpError& error) {
        Rethrow(error);
    }
}

GBuffer Bytes(const std::string& text) { return GBuffer(text.data(), static_cast<int>(text.size())); }

// A prefix without its colon, as the toolkit takes it.
std::string BarePrefix(const char* prefix) {
    std::string bare(prefix == nullptr ? "" : prefix);
    if (!bare.empty() && bare.back() == ':') bare.pop_back();
    return bare;
}

// A packet as a toolkit object; an empty one for a packet that does not
// parse (or that could not be written again), with parsed false. The empty
// packet is the empty object.
GXmpMeta Parse(const GBuffer& packet, bool& parsed) {
    parsed = true;
    if (packet.GetLength() == 0) return GXmpMeta();
    try {
        return GXmpMeta::ParseWritable(
            std::string_view(packet.GetData(), static_cast<size_t>(packet.GetLength())));
    } catch (const GXmpError&) {
    }
    parsed = false;
    return GXmpMeta();
}

void RegisterAll(const GArray<GOXMPNamespace>& namespaces) {
    for (int32_t i = 0; i < namespaces.GetCount(); ++i) GOXMPMetadata::RegisterNamespace(namespaces[i]);
}

// The ISO 8601 text of a date in its own zone; "Z" for a zero offset.
std::string IsoDate(const GDateValue& date) {
    int day = date.day;
    int month = date.month;
    int year = date.year;
    int hour = date.hour;
    int minute = date.minute;
    int second = date.second;
    const bool utc = date.zoneHours == 0 && date.zoneMinutes == 0;
    if (!utc)
        GDateValue::ShiftToZone(day, month, year, hour, minute, second, date.zoneSign, date.zoneHours,
                                date.zoneMinutes);
    char text[64];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                          second);
    if (utc)
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "Z");
    else
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%c%02d:%02d",
                      date.zoneSign < 0 ? '-' : '+', date.zoneHours, date.zoneMinutes);
    return text;
}

const GName kMetadata("Metadata");

// Whether packet bytes the toolkit wrote read back to the same tree without
// a parse to tell: well-formed UTF-8, no control character but the line
// feed, no character reference, entities only of the five named ones, and
// attribute values (namespace URIs among them) without a quote, an
// ampersand or an angle bracket, so that none is normalised and every
// namespace can be written again.
bool ReadsBackAsWritten(std::string_view bytes) {
    static constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    bool inTag = false;
    char quote = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            // A lead byte and its continuation bytes, shortest form only,
            // no surrogates and nothing above U+10FFFF.
            const int length = c >= 0xC2 && c <= 0xDF   ? 2
                               : c >= 0xE0 && c <= 0xEF ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
            if (length == 0 || i + static_cast<size_t>(length) > bytes.size()) return false;
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
                (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
                return false;
            for (int k = 1; k < length; ++k)
                if ((static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]) & 0xC0) != 0x80)
                    return false;
            i += static_cast<size_t>(length);
            continue;
        }
        if (c < 0x20 && (c != '\n' || quote != 0)) return false;
        if (quote != 0) {
            if (c == static_cast<unsigned char>(quote))
                quote = 0;
            else if (c == '"' || c == '\'' || c == '&' || c == '<' || c == '>')
                return false;
        } else if (inTag) {
            if (c == '"' || c == '\'')
                quote = static_cast<char>(c);
            else if (c == '>')
                inTag = false;
            else if (c == '&' || c == '<')
                return false;
        } else if (c == '<') {
            inTag = true;
        } else if (c == '&') {
            bool named = false;
            for (std::string_view entity : kEntities)
                named = named || bytes.substr(i, entity.size()) == entity;
            if (!named) return false;
        }
        ++i;
    }
    return !inTag && quote == 0;
}

bool HasSurroundingSpace(const GBuffer& value) {
    const int32_t n = value.GetLength();
    if (n == 0) return false;
    const char first = value.GetData()[0];
    const char last = value.GetData()[n - 1];
    return first == ' ' || first == '\n' || last == ' ' || last == '\n';
}

}  // namespace

std::string GOXMPUtf8(const GString& text) {
    GBuffer bytes;
    text.ConvertTo(bytes, GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

GString GOXMPFromUtf8(const std::string& text) {
    return GString::FromUTF8(text.data(), static_cast<int>(text.size()));
}

namespace {

// The toolkit is started before the object's packet is made.
std::unique_ptr<GOXMPMetadataImp> MakeImp(GOXMPMetadata* metadata) {
    GOXMPToolkit::Require();
    return GOObjectImpFactory::GetInstance()->CreateXMPMetadataImp(metadata);
}

}  // namespace

void GOXMPMetadata::InitializeToolkit() { GOXMPToolkit::Start(); }

void GOXMPMetadata::TerminateToolkit() { GOXMPToolkit::Stop(); }

GOXMPMetadata::GOXMPMetadata() : imp(MakeImp(this)) {}

GOXMPMetadata::GOXMPMetadata(const GBuffer& packet) : imp(MakeImp(this)) {
    bool parsed = false;
    meta = Parse(packet, parsed);
}

GOXMPMetadata::GOXMPMetadata(const GBuffer& packet, const GArray<GOXMPNamespace>& namespaces)
    : imp(MakeImp(this)) {
    RegisterAll(namespaces);
    bool parsed = false;
    meta = Parse(packet, parsed);
}

GOXMPMetadata::~GOXMPMetadata() = default;

bool GOXMPMetadata::IsEmpty() const {
    CheckKept();
    try {
        GXmpIterator walk(meta, "", "", kIterJustChildren);
        return !walk.Next(nullptr, nullptr, nullptr, nullptr);
    } catch (const GXmpError&) {
        return true;
    }
}

void GOXMPMetadata::Serialize(GBuffer& out) {
    CheckKept();
    Notify(kWillSerialize);
    std::string packet;
    try {
        packet = meta.Serialize(0, kPadding, "", "", 0);
    } catch (const GXmpError&) {
        throw GOSimpleException(GOExceptionCode::kXMPSerialize);
    }
    // Structures nest deeper when written than when read: a packet that
    // could not be read again is not written.
    if (GXmpNesting(packet) > kGXmpMaxNesting) throw GOSimpleException(GOExceptionCode::kXMPSerialize);
    out = Bytes(packet);
}

void GOXMPMetadata::SetPacket(const GBuffer& packet) {
    CheckKept();
    bool parsed = false;
    GXmpMeta replacement = Parse(packet, parsed);
    if (!parsed) throw GOSimpleException(GOExceptionCode::kXMPError);
    meta = std::move(replacement);
    Notify(kPacketReplaced);
}

bool GOXMPMetadata::ReadFromDocument(const GADoc& from) {
    CheckKept();
    doc = from;
    GBuffer packet;
    bool found = false;
    try {
        found = imp->ReadDocumentXMP(doc, packet);
    } catch (const GException&) {
        return false;
    }
    try {
        SetPacket(packet);
    } catch (const GException&) {
        // A damaged stream leaves the packet as it was.
    }
    return found;
}

void GOXMPMetadata::KeepWrittenAnswer(const GOXMPNamespace& ns, const char* name) {
    CheckKept();
    for (const Kept& property : kept)
        if (property.ns == &ns && std::string_view(property.name) == name) return;
    Kept property;
    property.ns = &ns;
    property.name = name;
    kept.push_back(property);
}

bool GOXMPMetadata::GetWrittenAnswer(const GAObject& entry, const GOXMPNamespace& ns, const char* name,
                                     bool date, GOXMPReadResult& result, GString& value) const {
    CheckKept();
    try {
        if (!written.IsValid() || !entry.IsValid() || !(GAObjectKey(entry) == GAObjectKey(written)))
            return false;
    } catch (const GException&) {
        // The stream written belongs to a document that is gone.
        return false;
    }
    for (const Kept& property : kept) {
        if (property.ns != &ns || std::string_view(property.name) != name) continue;
        if (!property.readsBack) return false;
        result = date ? property.date : property.text;
        if (result == kGOXMPFound) value = date ? property.dateValue : property.textValue;
        return true;
    }
    return false;
}

std::vector<GOXMPMetadata::Kept> GOXMPMetadata::KeepAnswers(const std::string& packet) const {
    std::vector<Kept> answers = kept;
    const bool clean = ReadsBackAsWritten(packet);
    for (Kept& property : answers) {
        GBuffer raw;
        const GOXMPReadResult found = GetProperty(*property.ns, property.name, raw);
        property.readsBack = clean && !(found == kGOXMPFound && HasSurroundingSpace(raw));
        if (!property.readsBack) continue;
        property.text = GetText(*property.ns, property.name, property.textValue);
        property.date = GetDate(*property.ns, property.name, property.dateValue);
    }
    return answers;
}

void GOXMPMetadata::WriteToDocument(GADoc& to) {
    CheckKept();
    doc = to;
    GBuffer packet;
    Serialize(packet);
    // The answers as serialised: observers of the write may change the
    // object afterwards. Until the new stream is in, the old answers stay
    // those of the catalog's stream.
    std::vector<Kept> answers;
    if (!kept.empty())
        answers = KeepAnswers(std::string(packet.GetData(), static_cast<size_t>(packet.GetLength())));
    written.Reset();
    imp->WriteDocumentXMP(doc, packet);
    if (!kept.empty()) {
        try {
            written = doc.GetRoot().Get(kMetadata);
            kept = std::move(answers);
        } catch (const GException&) {
            // Readers parse the stream then.
        }
    }
    Notify(kWrittenToDocument);
}

void GOXMPMetadata::RegisterNamespacesAndReparse(const GArray<GOXMPNamespace>& namespaces) {
    CheckKept();
    GBuffer packet;
    Serialize(packet);
    RegisterAll(namespaces);
    bool parsed = false;
    GXmpMeta replacement = Parse(packet, parsed);
    if (!parsed) return;
    meta = std::move(replacement);
    Notify(kPacketReplaced);
}

GOXMPReadResult GOXMPMetadata::GetProperty(const GOXMPNamespace& ns, const char* name, GBuffer& value) const {
    CheckKept();
    std::string text;
    bool copied = false;
    const GOXMPReadResult result = ReadSimple(meta, ns, name, text, copied);
    if (copied) value = Bytes(text);
    return result;
}

GOXMPReadResult GOXMPMetadata::GetText(const GOXMPNamespace& ns, const char* name, GString& value) const {
    CheckKept();
    std::string text;
    bool copied = false;
    const GOXMPReadResult result = ReadSimple(meta, ns, name, text, copied);
    if (copied) value = GOXMPFromUtf8(text);
    return result;
}

GOXMPReadResult GOXMPMetadata::GetDate(const GOXMPNamespace& ns, const char* name, GString& value) const {
    CheckKept();
    GBuffer text;
    const GOXMPReadResult exists = GetProperty(ns, name, text);
    if (exists != kGOXMPFound) return exists;
    if (text.GetLength() == 0) return kGOXMPAbsent;
    XmpDateTime date{};
    try {
        if (!meta.GetPropertyDate(ns.uri, name, &date)) return kGOXMPAbsent;
    } catch (const GXmpError& error) {
        return Failed(error);
    }
    char out[96];
    const int zoneHour = date.tzSign == 0 ? 0 : date.tzHour;
    const int zoneMinute = date.tzSign == 0 ? 0 : date.tzMinute;
    int n = std::snprintf(out, sizeof out, "D:%04d%02d%02d%02d%02d%02d", date.year, date.month, date.day,
                          date.hour, date.minute, date.second);
    if (zoneHour < 1 && zoneMinute < 1)
        std::snprintf(out + n, sizeof out - static_cast<size_t>(n), "Z");
    else
        std::snprintf(out + n, sizeof out - static_cast<size_t>(n), "%c%02d'%02d'",
                      date.tzSign < 0 ? '-' : '+', zoneHour, zoneMinute);
    value = GString(out);
    return kGOXMPFound;
}

GOXMPReadResult GOXMPMetadata::GetLangAltDefault(const GOXMPNamespace& ns, const char* name,
                                                 GString& value) const {
    CheckKept();
    std::string text;
    uint32_t options = 0;
    try {
        if (!meta.GetProperty(ns.uri, name, nullptr, &options)) return kGOXMPAbsent;
        // Indexing a simple value is a bad path.
        if (!XMP_IS_PROP_ARRAY(options)) return kGOXMPWrongForm;
        if (!meta.GetArrayItem(ns.uri, name, 1, &text)) return kGOXMPAbsent;
    } catch (const GXmpError& error) {
        return Failed(error);
    }
    value = GOXMPFromUtf8(text);
    return kGOXMPFound;
}

GOXMPReadResult GOXMPMetadata::GetBag(const GOXMPNamespace& ns, const char* name,
                                      GArray<GString>& items) const {
    CheckKept();
    return GetArray(ns, name, false, items);
}

GOXMPReadResult GOXMPMetadata::GetSeq(const GOXMPNamespace& ns, const char* name,
                                      GArray<GString>& items) const {
    CheckKept();
    return GetArray(ns, name, true, items);
}

GOXMPReadResult GOXMPMetadata::GetArray(const GOXMPNamespace& ns, const char* name, bool ordered,
                                        GArray<GString>& items) const {
    items.SetSize(0);
    try {
        uint32_t options = 0;
        if (!meta.GetProperty(ns.uri, name, nullptr, &options)) return kGOXMPAbsent;
        if (!XMP_IS_PROP_ARRAY(options) || XMP_IS_ARRAY_ORDERED(options) != ordered) return kGOXMPWrongForm;
        std::string text;
        for (int32_t index = 1; meta.GetArrayItem(ns.uri, name, index, &text); ++index)
            items.Append(GOXMPFromUtf8(text));
    } catch (const GXmpError& error) {
        return Failed(error);
    }
    return items.IsEmpty() ? kGOXMPAbsent : kGOXMPFound;
}

void GOXMPMetadata::SetText(const GOXMPNamespace& ns, const char* name, const GString& value) {
    CheckKept();
    Write([&] { meta.SetProperty(ns.uri, name, GOXMPUtf8(value), kDeleteExisting); });
}

void GOXMPMetadata::SetText(const GOXMPNamespace& ns, const char* name, const GBuffer& value) {
    CheckKept();
    const std::string text(value.GetData(), static_cast<size_t>(value.GetLength()));
    Write([&] { meta.SetProperty(ns.uri, name, text, kDeleteExisting); });
}

void GOXMPMetadata::SetDate(const GOXMPNamespace& ns, const char* name, const GString& pdfDate) {
    CheckKept();
    // The current time, shown in UTC.
    GDateValue date(true);
    date.zoneSign = 1;
    date.zoneHours = 0;
    date.zoneMinutes = 0;
    if (!pdfDate.IsEmpty()) {
        GBuffer text;
        pdfDate.ConvertTo(text, GEncoding::GetUTF8());
        if (date.FromPDFString(text) == 0) throw GOSimpleException(GOExceptionCode::kInvalidInfoString);
    }
    // The text keeps its zone ("Z" for UTC), which a toolkit date would drop.
    Write([&] { meta.SetProperty(ns.uri, name, IsoDate(date), kDeleteExisting); });
}

void GOXMPMetadata::SetLangAltDefault(const GOXMPNamespace& ns, const char* name, const GString& value) {
    CheckKept();
    Write([&] {
        meta.DeleteProperty(ns.uri, name);
        meta.SetLocalizedText(ns.uri, name, "", "x-default", GOXMPUtf8(value));
    });
}

void GOXMPMetadata::SetBag(const GOXMPNamespace& ns, const char* name, const GArray<GString>& items) {
    CheckKept();
    SetArray(ns, name, items, kArrayUnordered);
}

void GOXMPMetadata::SetSeq(const GOXMPNamespace& ns, const char* name, const GArray<GString>& items) {
    CheckKept();
    SetArray(ns, name, items, kArrayOrdered);
}

void GOXMPMetadata::SetArray(const GOXMPNamespace& ns, const char* name, const GArray<GString>& items,
                             uint32_t form) {
    Write([&] {
        meta.DeleteProperty(ns.uri, name);
        for (int32_t i = 0; i < items.GetCount(); ++i)
            meta.AppendArrayItem(ns.uri, name, form, GOXMPUtf8(items[i]));
    });
}

bool GOXMPMetadata::DeleteProperty(const GOXMPNamespace& ns, const char* name) {
    CheckKept();
    try {
        meta.DeleteProperty(ns.uri, name);
        return true;
    } catch (const GXmpError&) {
        return false;
    }
}

bool GOXMPMetadata::DoesPropertyExist(const GOXMPNamespace& ns, const char* name) const {
    CheckKept();
    try {
        return meta.HasProperty(ns.uri, name);
    } catch (const GXmpError&) {
        return false;
    }
}

bool GOXMPMetadata::GetNamespacePrefix(const char* uri, GBuffer& prefix) {
    GOXMPToolkit::Require();
    std::string text;
    if (!GXmpNamespacePrefix(uri, &text)) return false;
    prefix = Bytes(text);
    return true;
}

bool GOXMPMetadata::GetNamespaceURI(const char* prefix, GBuffer& uri) {
    GOXMPToolkit::Require();
    std::string text;
    if (!GXmpPrefixNamespace(BarePrefix(prefix), &text)) return false;
    uri = Bytes(text);
    return true;
}

bool GOXMPMetadata::RegisterNamespace(const char* uri, const char* prefix) {
    GOXMPToolkit::Require();
    const std::string suggested = BarePrefix(prefix);
    try {
        return GXmpRegisterNamespace(uri, suggested) == suggested + ":";
    } catch (const GXmpError& error) {
        throw GOSimpleException(error.GetID() == kToolkitBadValue ? GOExceptionCode::kXMPBadValue
                                                                  : GOExceptionCode::kXMPError);
    }
}

// ---------------------------------------------------------------------------

// The toolkit walk, shared by copies of an iterator, with its own handle on
// the tree it walks (declared first, so that it goes last).
struct GOXMPPropertyIterator::Walk {
    Walk(const GXmpMeta& walked, const std::string& ns, uint32_t options)
        : tree(walked.Share()), iterator(tree, ns, "", options) {}

    GXmpMeta tree;
    GXmpIterator iterator;
};

GOXMPPropertyIterator::GOXMPPropertyIterator(GOXMPMetadata& meta, const GBuffer& ns, bool childrenOnly)
    : ns(ns), childrenOnly(childrenOnly) {
    const std::string uri(ns.GetData(), static_cast<size_t>(ns.GetLength()));
    Start(meta, uri.c_str(), childrenOnly ? kIterJustChildren : kIterJustLeafNodes);
}

GOXMPPropertyIterator::GOXMPPropertyIterator(GOXMPMetadata& meta, const char* ns)
    : GOXMPPropertyIterator(meta, GBuffer(ns == nullptr ? "" : ns), false) {}

GOXMPPropertyIterator::GOXMPPropertyIterator(GOXMPMetadata& meta, bool topLevelOnly)
    : topLevelOnly(topLevelOnly) {
    Start(meta, "", topLevelOnly ? 0 : kIterJustLeafNodes);
}

void GOXMPPropertyIterator::Start(GOXMPMetadata& walked, const char* uri, uint32_t options) {
    meta = &walked;
    try {
        walk = std::make_shared<Walk>(walked.meta, uri, options);
    } catch (const GXmpError& error) {
        Rethrow(error);
    }
    Advance();
}

namespace {

// The property name of a path's first step: "dc:creator[2]/..." gives
// "creator"; empty without a prefixed first step.
std::string TopLevelName(const std::string& path) {
    const std::string first = path.substr(0, path.find('/'));
    const size_t colon = first.find(':');
    if (colon == std::string::npos || first.find(':', colon + 1) != std::string::npos) return "";
    const std::string name = first.substr(colon + 1);
    return name.substr(0, name.find('['));
}

}  // namespace

void GOXMPPropertyIterator::Advance() {
    std::string nodeNs;
    std::string nodePath;
    std::string nodeValue;
    for (;;) {
        bool next = false;
        try {
            next = walk && walk->iterator.Next(&nodeNs, &nodePath, &nodeValue, nullptr);
        } catch (const GXmpError&) {
            next = false;
        }
        if (!next) {
            entry.reset();
            walk.reset();
            return;
        }
        const GBuffer uri = Bytes(nodeNs);
        if (!topLevelOnly) {
            entry = GOXMPPropertyEntry{uri, Bytes(nodePath), Bytes(nodeValue)};
            return;
        }
        const GBuffer name = Bytes(TopLevelName(nodePath));
        if (!entry || !(entry->ns == uri) || !(entry->path == name)) {
            entry = GOXMPPropertyEntry{uri, name, Bytes(nodeValue)};
            return;
        }
    }
}

GOXMPPropertyIterator& GOXMPPropertyIterator::operator++() {
    Advance();
    return *this;
}

GOXMPPropertyIterator GOXMPPropertyIterator::operator++(int) {
    GOXMPPropertyIterator before(*this);
    Advance();
    return before;
}

bool GOXMPPropertyIterator::operator==(const GOXMPPropertyIterator& other) const {
    if (AtEnd() || other.AtEnd()) return AtEnd() && other.AtEnd();
    return meta == other.meta && ns == other.ns && childrenOnly == other.childrenOnly &&
           topLevelOnly == other.topLevelOnly && entry->ns == other.entry->ns &&
           entry->path == other.entry->path && entry->value == other.entry->value;
}

const GOXMPPropertyIterator& GOXMPPropertyIterator::End() {
    static const GOXMPPropertyIterator end;
    return end;
}
