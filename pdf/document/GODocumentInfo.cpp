/*
 * Reads and writes document information that a PDF can hold twice, in the Info dictionary and in
 * an XMP packet, and keeps the two in step. A table maps Info keys to XMP properties, and a
 * comparison of dates decides which side wins where they differ. Readers mostly use a private
 * parse of the catalog's packet, while setters change the XMP object shared through the object
 * factory and then write it to the document. That write signals back into Update, which stamps the
 * metadata date and synchronises both sides before the packet is made.
 */
#include "pdf/document/GODocumentInfo.h"

#include <exception>
#include <string>

#include "base/core/GDateValue.h"
#include "pdf/content/GOReleasable.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

using namespace GODocumentKey;
namespace ns = GOXMPNamespaces;

// Row order counts where a key has two rows: ReadRows takes the first one found, so pdf:Keywords
// goes before dc:subject. The table must fill kGOInfoXMPMappingCount entries, because the loops
// dereference the key pointer of each one and a missing row would leave it null.
const GOInfoXMPMapping kMappings[kGOInfoXMPMappingCount] = {
    {&kCreationDate, &ns::kXMP, "CreateDate", kGOXMPDate},
    {&kSubject, &ns::kDC, "description", kGOXMPLangAlt},
    {&kAuthor, &ns::kDC, "creator", kGOXMPSeq},
    {&kCreator, &ns::kXMP, "CreatorTool", kGOXMPText},
    {&kKeywords, &ns::kPDF, "Keywords", kGOXMPText},
    {&kKeywords, &ns::kDC, "subject", kGOXMPBag},
    {&kProducer, &ns::kPDF, "Producer", kGOXMPText},
    {&kModDate, &ns::kXMP, "ModifyDate", kGOXMPDate},
    {&kTitle, &ns::kDC, "title", kGOXMPLangAlt},
    {&kCopyright, &ns::kPDF, "Copyright", kGOXMPText},
    {&kMetadataDate, &ns::kXMP, "MetadataDate", kGOXMPDate},
    {&kGTSPDFXVersion, &ns::kPDFX, "GTS_PDFXVersion", kGOXMPText},
    {&kRev, &ns::kPDFX, "rev", kGOXMPText},
    {&kPDFAVersion, &ns::kPDFA, "part", kGOXMPText},
    {&kPDFAConformance, &ns::kPDFA, "conformance", kGOXMPText},
    {&kGTSPDFVTVersion, &ns::kPDFVT, "GTS_PDFVTVersion", kGOXMPText},
    {&kGTSPDFVTModDate, &ns::kPDFVT, "GTS_PDFVTModDate", kGOXMPDate},
    {&kISOPDFEVersion, &ns::kPDFE, "ISO_PDFEVersion", kGOXMPText},
    {&kPDFUAVersion, &ns::kPDFUA, "part", kGOXMPText},
};

// Gives one row's value as a list whatever its kind: a text, date or language alternative becomes
// a list of one item, while an ordered or unordered list is filled by the XMP object itself.
GOXMPReadResult ReadRow(const GOXMPMetadata& meta, const GOInfoXMPMapping& row, GArray<GString>& items) {
    GString text;
    GOXMPReadResult result = kGOXMPWrongForm;
    switch (row.kind) {
        case kGOXMPDate:
            result = meta.GetDate(*row.ns, row.property, text);
            break;
        case kGOXMPLangAlt:
            result = meta.GetLangAltDefault(*row.ns, row.property, text);
            break;
        case kGOXMPSeq:
            return meta.GetSeq(*row.ns, row.property, items);
        case kGOXMPBag:
            return meta.GetBag(*row.ns, row.property, items);
        case kGOXMPText:
            result = meta.GetText(*row.ns, row.property, text);
            break;
    }
    // Emptied before the result is looked at, so a failed read of a single value leaves no items
    // of an earlier row behind.
    items.SetSize(0);
    if (result == kGOXMPFound) items.Append(text);
    return result;
}

// Tries the rows of a key until one is found. With pdf:Keywords absent and dc:subject present, the
// items come from dc:subject and kind says bag. When no row is found, the result is that of the
// last row tried; a key without a row gives absent and leaves kind as the caller set it.
GOXMPReadResult ReadRows(const GOXMPMetadata& meta, const GName& key, GArray<GString>& items,
                         GOXMPValueKind& kind) {
    GOXMPReadResult result = kGOXMPAbsent;
    items.SetSize(0);
    for (const GOInfoXMPMapping& row : kMappings) {
        if (!(*row.key == key)) continue;
        result = ReadRow(meta, row, items);
        kind = row.kind;
        if (result == kGOXMPFound) break;
    }
    return result;
}

// Backspace, tab, line feed, vertical tab, carriage return and space; a form feed (0x0C) is not in
// the range.
bool IsTrimmed(char c) { return (c >= 0x08 && c <= 0x0B) || c == 0x0D || c == 0x20; }

const GOInfoXMPMapping& MetadataDateRow() {
    for (const GOInfoXMPMapping& row : kMappings)
        if (*row.key == kMetadataDate) return row;
    // The table has a MetadataDate row, so the loop returns first; this line gives the function a
    // result on the remaining path.
    return kMappings[0];
}

}  // namespace

const GOInfoXMPMapping* GOInfoXMPMappings() { return kMappings; }

// Splits at commas and semicolons outside quotes, and a doubled quote inside a quoted item stands
// for one quote. The text a,"b;c","d""e" gives a, then b;c, then d"e. Blanks and empty items stay
// in; CleanInfoList takes them out.
void SplitInfoList(const GString& text, GArray<GString>& items) {
    items.SetSize(0);
    const std::string bytes = GOXMPUtf8(text);
    std::string item;
    bool quoted = false;
    bool afterQuote = false;
    // The separators and quotes are ASCII, which no UTF-8 sequence holds.
    for (char c : bytes) {
        if (c == '"') {
            // The second of two quotes in a row is kept as a character. For d""e inside quotes,
            // the first quote closes the item, and the second adds the quote and opens it again.
            if (afterQuote) item += '"';
            quoted = !quoted;
            afterQuote = !afterQuote;
        } else if ((c == ',' || c == ';') && !quoted) {
            // A quote that closed the item does not run on into the next.
            items.Append(GOXMPFromUtf8(item));
            item.clear();
            afterQuote = false;
        } else {
            item += c;
            afterQuote = false;
        }
    }
    // The last item has no separator after it. An empty text therefore gives one empty item, not
    // an empty list.
    items.Append(GOXMPFromUtf8(item));
}

void CleanInfoList(GArray<GString>& items) {
    // Runs from the end so that RemoveAt does not shift items still to be visited. The list {" a
    // ", "  ", "b"} becomes {"a", "b"}.
    for (int32_t i = items.GetCount(); i-- > 0;) {
        std::string item = GOXMPUtf8(items[i]);
        size_t begin = 0;
        size_t end = item.size();
        while (begin < end && IsTrimmed(item[begin])) ++begin;
        while (end > begin && IsTrimmed(item[end - 1])) --end;
        if (begin == end) {
            items.RemoveAt(i);
            continue;
        }
        if (begin > 0 || end < item.size()) items[i] = GOXMPFromUtf8(item.substr(begin, end - begin));
    }
}

// Anything but these two spellings, an empty text included, counts as unknown.
GOTrapped TrappedFromText(const GBuffer& text) {
    if (text == GBuffer("True")) return kGOTrappedTrue;
    if (text == GBuffer("False")) return kGOTrappedFalse;
    return kGOTrappedUnknown;
}

GBuffer TrappedToText(GOTrapped state) {
    if (state == kGOTrappedTrue) return GBuffer("True");
    if (state == kGOTrappedFalse) return GBuffer("False");
    // The unknown state has no text of its own; the trapped setters remove the entry when they get
    // an empty one.
    return GBuffer();
}

// The counterpart of SplitInfoList: an item holding a comma, semicolon or quote is put in quotes
// with its own quotes doubled. The list {a, b;c, d"e} becomes a,"b;c","d""e". An empty list gives
// an empty text.
GString JoinInfoList(const GArray<GString>& items) {
    std::string out;
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        const std::string item = GOXMPUtf8(items[i]);
        if (i > 0) out += ',';
        // A semicolon separates too when split again.
        if (item.find_first_of(",;\"") == std::string::npos) {
            out += item;
            continue;
        }
        out += '"';
        for (char c : item) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return GString::FromUTF8(out.data(), static_cast<int>(out.size()));
}

GOXMPReadResult GetXMPValueAsText(const GOXMPMetadata& meta, const GName& key, GString& text) {
    GArray<GString> items;
    GOXMPValueKind kind = kGOXMPText;
    const GOXMPReadResult result = ReadRows(meta, key, items, kind);
    // The caller's text is left untouched here, so a value set beforehand survives a failed read.
    if (result != kGOXMPFound) return result;
    text = kind == kGOXMPSeq || kind == kGOXMPBag ? JoinInfoList(items) : items[0];
    return result;
}

GOXMPReadResult GetXMPValueAsList(const GOXMPMetadata& meta, const GName& key, GArray<GString>& items) {
    GOXMPValueKind kind = kGOXMPText;
    const GOXMPReadResult result = ReadRows(meta, key, items, kind);
    // Of the single-value kinds only plain text is split. A date or a language alternative stays
    // one item, so a description with commas in it is not cut up.
    if (result == kGOXMPFound && kind == kGOXMPText) {
        // A copy, because SplitInfoList empties the list it fills before it reads the text.
        const GString text = items[0];
        SplitInfoList(text, items);
    }
    return result;
}

void SetXMPValueFromText(GOXMPMetadata& meta, const GOInfoXMPMapping& row, const GString& text) {
    // Done before the write, so that the property's namespace is known when the value goes in.
    GOXMPMetadata::RegisterNamespace(*row.ns);
    switch (row.kind) {
        case kGOXMPDate:
            meta.SetDate(*row.ns, row.property, text);
            return;
        case kGOXMPLangAlt:
            meta.SetLangAltDefault(*row.ns, row.property, text);
            return;
        case kGOXMPSeq:
        case kGOXMPBag: {
            GArray<GString> items;
            // Split but not cleaned. SetXMPInfoValue cleans the lists for Author and Keywords
            // itself and does not come through here for them.
            SplitInfoList(text, items);
            if (row.kind == kGOXMPSeq)
                meta.SetSeq(*row.ns, row.property, items);
            else
                meta.SetBag(*row.ns, row.property, items);
            return;
        }
        case kGOXMPText:
            meta.SetText(*row.ns, row.property, text);
            return;
    }
}

// Writes a list in the form the row asks for. Dates and language alternatives take the first item
// and ignore the rest, and an empty list deletes them; a text row gets the joined list, which for
// an empty list is an empty text rather than a deletion.
void SetXMPValueFromList(GOXMPMetadata& meta, const GOInfoXMPMapping& row, const GArray<GString>& items) {
    GOXMPMetadata::RegisterNamespace(*row.ns);
    switch (row.kind) {
        case kGOXMPDate:
        case kGOXMPLangAlt:
            if (items.IsEmpty()) {
                meta.DeleteProperty(*row.ns, row.property);
                return;
            }
            SetXMPValueFromText(meta, row, items[0]);
            return;
        case kGOXMPSeq:
            meta.SetSeq(*row.ns, row.property, items);
            return;
        case kGOXMPBag:
            meta.SetBag(*row.ns, row.property, items);
            return;
        case kGOXMPText:
            meta.SetText(*row.ns, row.property, JoinInfoList(items));
            return;
    }
}

// ---------------------------------------------------------------------------
// The document's information on both sides.

namespace {

// Runs one write of the synchronisation pass; a tolerant pass goes on after
// a failure.
template <class F>
void Attempt(bool tolerant, F write) {
    if (!tolerant) {
        write();
        return;
    }
    // Only a GException is swallowed; any other exception leaves the pass even when it is
    // tolerant.
    try {
        write();
    } catch (const GException&) {
    }
}

// The Info text is the list as the setters write it.
bool InStep(const GString& info, const GArray<GString>& list) {
    // The Info text is split and cleaned before the comparison, so "A; B" is in step with {A, B}.
    // Order counts: "B, A" is not.
    GArray<GString> split;
    SplitInfoList(info, split);
    CleanInfoList(split);
    if (split.GetCount() != list.GetCount()) return false;
    for (int32_t i = 0; i < split.GetCount(); ++i)
        if (!(split[i] == list[i])) return false;
    return true;
}

// The dates the arbitration compares, each read over the floor date of
// 1 January 1980, noon local time. Making the floor asks the C library for
// the local zone, so it is made only for a text it shows through: one that
// does not read, or one without a zone of its own.
class ArbitrationDates {
public:
    const GDateValue& Floor() {
        if (!made) {
            floor.SetDate(1, 1, 1980, false);
            made = true;
        }
        return floor;
    }

    void Read(const GString& text, GDateValue& date) {
        const GBuffer bytes(GOXMPUtf8(text).c_str());
        // A text that reads the same under two zones carries its own.
        GDateValue east;
        GDateValue west;
        west.zoneSign = -1;
        west.zoneHours = 1;
        if (east.FromPDFString(bytes) != 0 && west.FromPDFString(bytes) != 0 && SameDate(east, west)) {
            date = east;
            return;
        }
        // The floor goes in first, so that parts the text does not supply, the zone among them,
        // come from it.
        date = Floor();
        date.FromPDFString(bytes);
    }

    // Whether a date lies after (1) or before (-1) the floor in every zone
    // (local noon is within 25 hours of UTC noon), or near it (0).
    static int SideOfFloor(const GDateValue& date) {
        // Local noon on 1 January 1980 lies between 11:00 on 31 December and 13:00 on 2 January in
        // UTC. Both bounds are outside that span, so a date past either one is decided without the
        // local zone; 2 January 1980, for instance, gives 0 and needs the real floor.
        static const GDateValue kAfter(3, 1, 1980, 0, 0, 0, 1, 0, 0);
        static const GDateValue kBefore(30, 12, 1979, 0, 0, 0, 1, 0, 0);
        if (date.Compare(kAfter) >= 0) return 1;
        if (date.Compare(kBefore) < 0) return -1;
        return 0;
    }

private:
    static bool SameDate(const GDateValue& a, const GDateValue& b) {
        // The zone fields are compared besides the dates, because the test in Read turns on
        // whether the text replaced the zone.
        return a == b && a.zoneSign == b.zoneSign && a.zoneHours == b.zoneHours &&
               a.zoneMinutes == b.zoneMinutes;
    }

    GDateValue floor;
    bool made = false;
};

// The Author rows as a list, an unordered creator list counted as found.
GOXMPReadResult ReadAuthors(const GOXMPMetadata& meta, GArray<GString>& list) {
    GOXMPValueKind kind = kGOXMPSeq;
    GOXMPReadResult result = ReadRows(meta, kAuthor, list, kind);
    // Only the wrong form leads on to the bag: a creator list stored unordered counts as found if
    // it has items, and stays the wrong form if it is empty.
    if (result != kGOXMPWrongForm) return result;
    meta.GetBag(GOXMPNamespaces::kDC, "creator", list);
    return list.IsEmpty() ? kGOXMPWrongForm : kGOXMPFound;
}

// Two handles of one object.
bool SameObject(const GAObject& a, const GAObject& b) {
    // Two invalid handles are not the same object, so a catalog without Metadata does not match a
    // forgotten stream.
    return a.IsValid() && b.IsValid() && GAObjectKey(a) == GAObjectKey(b);
}

}  // namespace

GODocumentInfo::GODocumentInfo(GODocument& document, GADoc& doc) : document(document), doc(doc) {}

GODocumentInfo::~GODocumentInfo() { ForgetParsed(); }

// Parses the packet in the catalog into a private object, apart from the one the factory shares,
// so changes not yet written do not show here. The parse is kept as long as the catalog entry is
// the same object; new data inside that same stream is noticed after ForgetParsed.
GOXMPMetadata* GODocumentInfo::GetParsedXMPMetadata() {
    const GAObject entry = doc.GetRoot().Get(kMetadata);
    // A damaged packet stays unparsed (null) while the catalog keeps it.
    if (SameObject(entry, xmpStream)) return parsedXMP.Get();
    ForgetParsed();
    if (entry.GetType() != kGAStreamType) return nullptr;
    GBuffer packet;
    GAStream(entry).GetData(packet);
    GRef<GOXMPMetadata> parsed = GMakeRef<GOXMPMetadata>();
    try {
        parsed->SetPacket(packet);
    } catch (const GOSimpleException&) {
        // The stream is remembered although it failed to parse, so later calls return null at once
        // instead of parsing the same packet again.
        xmpStream = entry;
        return nullptr;
    }
    parsedXMP = std::move(parsed);
    xmpStream = entry;
    return parsedXMP.Get();
}

GOXMPReadResult GODocumentInfo::GetXMPInfoValue(const GName& key, GString& text) {
    const GOXMPMetadata* meta = GetParsedXMPMetadata();
    if (meta == nullptr) return kGOXMPAbsent;
    if (!(key == kAuthor)) return GetXMPValueAsText(*meta, key, text);
    // Authors are an ordered list; an unordered one is read too.
    GArray<GString> authors;
    const GOXMPReadResult result = meta->GetSeq(GOXMPNamespaces::kDC, "creator", authors);
    // The bag fills the text, but the result stays the wrong form. GetInfoValue relies on that:
    // such a value does not win over Info by authority alone.
    if (result == kGOXMPWrongForm) meta->GetBag(GOXMPNamespaces::kDC, "creator", authors);
    text = JoinInfoList(authors);
    return result;
}

// Asks the XMP side alone, without the Info dictionary and without the authority; the text is
// empty when nothing is read.
GString GODocumentInfo::GetInfoString(const GName& key) {
    GString text;
    GetXMPInfoValue(key, text);
    return text;
}

// Tries to answer from what the shared XMP object noted when it last wrote its packet, which
// spares a parse. False means that the caller must read the parsed packet; it says nothing about
// whether the property exists.
bool GODocumentInfo::GetWrittenXMPInfoValue(const GName& key, GOXMPReadResult& result, GString& text) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    const GOXMPMetadata* meta = factory == nullptr ? nullptr : factory->GetXMPMetadata(doc, false, false);
    if (meta == nullptr) return false;
    const GAObject entry = doc.GetRoot().Get(kMetadata);
    // This stream has been through the parser already, so the ordinary read costs no new parse.
    if (SameObject(entry, xmpStream)) return false;
    const GOInfoXMPMapping* row = nullptr;
    for (int i = 0; i < kGOInfoXMPMappingCount; ++i) {
        const GOInfoXMPMapping& candidate = GOInfoXMPMappings()[i];
        if (!(*candidate.key == key)) continue;
        // A key with two rows, such as Keywords, has no single written answer.
        if (row != nullptr) return false;
        row = &candidate;
    }
    if (row == nullptr || (row->kind != kGOXMPDate && row->kind != kGOXMPText)) return false;
    return meta->GetWrittenAnswer(entry, *row->ns, row->property, row->kind == kGOXMPDate, result, text);
}

bool GODocumentInfo::IsPDFVT() {
    GString version;
    GOXMPReadResult result = kGOXMPAbsent;
    if (!GetWrittenXMPInfoValue(kGTSPDFVTVersion, result, version))
        result = GetXMPInfoValue(kGTSPDFVTVersion, version);
    if (result != kGOXMPFound) return false;
    return version == GString("PDF/VT-1") || version == GString("PDF/VT-2");
}

bool GODocumentInfo::IsPDF2OrVT() {
    int32_t major = 0;
    int32_t minor = 0;
    doc.GetVersion(major, minor);
    // The version settles it first: a 2.0 document does not touch the XMP here, while a 1.7
    // document is asked for its PDF/VT version.
    return major > 1 || IsPDFVT();
}

GOXMPMetadata& GODocumentInfo::SharedXMPMetadata() {
    GOXMPMetadata* meta = GetXMPMetadata(true);
    // Reached when there is no object factory or it gives no object; setters thus fail here
    // instead of writing one side alone.
    if (meta == nullptr) throw GOSimpleException(GOExceptionCode::kXMPError);
    return *meta;
}

// Asks the factory in up to three steps: with both flags off, then with the last one on, and, if
// create is set, with the middle one on. The authority is decided when the second step yields the
// object. Later calls normally end at the first step.
GOXMPMetadata* GODocumentInfo::GetXMPMetadata(bool create) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    GOXMPMetadata* meta = factory->GetXMPMetadata(doc, false, false);
    if (meta == nullptr) {
        meta = factory->GetXMPMetadata(doc, false, true);
        if (meta != nullptr) DecideXMPAuthority();
    }
    if (meta == nullptr && create) meta = factory->GetXMPMetadata(doc, true, false);
    // Checked because this runs on many calls and the object must be observed once; without the
    // attachment Update would not hear of a serialisation.
    if (meta != nullptr && !GetSubjects().Contains(meta)) {
        meta->Attach(this, 0);
        // What the authority and the PDF/VT test read of each packet written.
        meta->KeepWrittenAnswer(GOXMPNamespaces::kXMP, "MetadataDate");
        meta->KeepWrittenAnswer(GOXMPNamespaces::kPDFVT, "GTS_PDFVTVersion");
    }
    return meta;
}

// Weighs the XMP date against the ModDate of Info, and the later side wins. Without a readable
// packet Info wins; without a date on either side, or with equal dates, XMP wins. A side that has
// no date takes part with the floor date.
void GODocumentInfo::DecideXMPAuthority() {
    // The packet this document's XMP object wrote gives its MetadataDate
    // without a parse when it reads back as written.
    GString written;
    GOXMPReadResult writtenResult = kGOXMPAbsent;
    const bool known = GetWrittenXMPInfoValue(kMetadataDate, writtenResult, written) &&
                       writtenResult == kGOXMPFound && !written.IsEmpty();
    if (!known && GetParsedXMPMetadata() == nullptr) {
        infoAuthority = kGOInfoWins;
        return;
    }
    ArbitrationDates dates;
    GDateValue xmpDate;
    bool xmpRead = false;
    GString text;
    if (known) {
        dates.Read(written, xmpDate);
        xmpRead = true;
    } else {
        // The metadata date goes first, and the XMP modify date is used when the first is missing
        // or empty.
        for (const GName* key : {&kMetadataDate, &kModDate}) {
            if (GetXMPInfoValue(*key, text) != kGOXMPFound || text.IsEmpty()) continue;
            dates.Read(text, xmpDate);
            xmpRead = true;
            break;
        }
    }
    GDateValue infoDate;
    GString info;
    const bool infoRead = GetInfoDictValue(kModDate, info) && !info.IsEmpty();
    if (infoRead) dates.Read(info, infoDate);
    // Two floors are equal, whatever the zone makes of them.
    if (!xmpRead && !infoRead) {
        infoAuthority = kGOXMPWins;
        return;
    }
    // One side against the floor: a date clear of it needs no zone.
    const int side = xmpRead == infoRead ? 0 : ArbitrationDates::SideOfFloor(xmpRead ? xmpDate : infoDate);
    if (side != 0) {
        // The side that read is the later one when it lies after the floor.
        infoAuthority = (side > 0) == infoRead ? kGOInfoWins : kGOXMPWins;
        return;
    }
    if (!xmpRead) xmpDate = dates.Floor();
    if (!infoRead) infoDate = dates.Floor();
    infoAuthority = infoDate.Compare(xmpDate) > 0 ? kGOInfoWins : kGOXMPWins;
}

void GODocumentInfo::DecideXMPAuthorityIfUndecided() {
    // The decision is kept and used by all readers until the synchronisation sets it back to
    // undecided.
    if (infoAuthority == kGOInfoUndecided) DecideXMPAuthority();
}

bool GODocumentInfo::IsXMPAuthoritative() {
    DecideXMPAuthorityIfUndecided();
    return infoAuthority == kGOXMPWins;
}

bool GODocumentInfo::GetInfoDictValue(const GName& key, GString& text) const {
    try {
        if (!doc.HasInfo()) return false;
        const GAObject value = GADict(doc.GetInfo()).Get(key);
        // An entry that is not a string counts as missing, as does one the object layer fails to
        // read.
        if (value.GetType() != kGAStringType) return false;
        GAString(value).GetText(text);
        return true;
    } catch (const GAException&) {
        return false;
    }
}

GString GODocumentInfo::GetInfoDictValue(const GName& key) const {
    GString text;
    GetInfoDictValue(key, text);
    return text;
}

void GODocumentInfo::SetInfoDictValue(const GName& key, const GString& text) {
    // The modification date takes its own path through the document and returns before the generic
    // string write.
    if (key == kModDate) {
        // A text that does not read stamps the current time, in UTC.
        GDateValue date;
        if (date.FromPDFString(GBuffer(GOXMPUtf8(text).c_str())) == 0) {
            date = GDateValue(true);
            date.zoneSign = 1;
            date.zoneHours = 0;
            date.zoneMinutes = 0;
        }
        doc.SetModDate(date);
        return;
    }
    // The policy is applied before the dictionary is fetched or created, so the new entry goes in
    // after it.
    doc.ApplyInfoPolicy();
    doc.GetOrCreateInfo().Put(key, GAString(doc, text, kGADirect));
}

GOXMPReadResult GODocumentInfo::GetXMPInfoList(const GName& key, GArray<GString>& list) {
    list.SetSize(0);
    const GOXMPMetadata* meta = GetParsedXMPMetadata();
    if (meta == nullptr) return kGOXMPAbsent;
    // Lists of keywords come from dc:subject alone, whereas GetXMPInfoValue tries pdf:Keywords
    // first.
    if (key == kKeywords) return meta->GetBag(GOXMPNamespaces::kDC, "subject", list);
    if (!(key == kAuthor)) return GetXMPValueAsList(*meta, key, list);
    GOXMPValueKind kind = kGOXMPSeq;
    const GOXMPReadResult result = ReadRows(*meta, key, list, kind);
    if (result == kGOXMPWrongForm) meta->GetBag(GOXMPNamespaces::kDC, "creator", list);
    return result;
}

// Takes the XMP value if XMP has the authority and the value was found, else the Info value, else
// whatever XMP gave. Both sides are consulted in that order for each key.
GString GODocumentInfo::GetInfoValue(const GName& key) {
    GString value;
    const GOXMPReadResult result = GetXMPInfoValue(key, value);
    DecideXMPAuthorityIfUndecided();
    if (infoAuthority == kGOXMPWins && result == kGOXMPFound) return value;
    GString info;
    if (!GetInfoDictValue(key, info)) return value;
    // Info names one author where XMP may list several. With creators {A, B} and Info "A" the two
    // agree and the answer is "A,B"; with Info "C" the answer is "C".
    if (!(key == kAuthor) || result == kGOXMPAbsent) return info;
    GArray<GString> creators;
    if (GetXMPInfoList(kAuthor, creators) == kGOXMPAbsent || creators.IsEmpty() || !(creators[0] == info))
        return info;
    return value;
}

void GODocumentInfo::GetInfoValueList(const GName& key, GArray<GString>& list) {
    list.SetSize(0);
    const GOXMPReadResult result = GetXMPInfoList(key, list);
    const bool author = key == kAuthor;
    GString info;
    // Authors in the wrong form are let in because GetXMPInfoList has then tried the unordered
    // list and may have filled it.
    if (result == kGOXMPFound || (result == kGOXMPWrongForm && author)) {
        DecideXMPAuthorityIfUndecided();
        if (infoAuthority == kGOXMPWins || !GetInfoDictValue(key, info)) return;
        if (author) {
            if (!list.IsEmpty() && list[0] == info) return;
            list.SetSize(0);
            list.Append(info);
            return;
        }
        SplitInfoList(info, list);
        CleanInfoList(list);
        return;
    }
    // Clears whatever an unsuccessful read left, so the result comes from Info alone or is empty.
    list.SetSize(0);
    if (!GetInfoDictValue(key, info)) return;
    if (author) {
        list.Append(info);
        return;
    }
    SplitInfoList(info, list);
    CleanInfoList(list);
}

// Changes the shared XMP object without checking rights or writing the packet; both are left to
// the callers.
void GODocumentInfo::SetXMPInfoValue(const GName& key, const GString& text) {
    GOXMPMetadata& meta = SharedXMPMetadata();
    if (key == kAuthor || key == kKeywords) {
        GArray<GString> items;
        SplitInfoList(text, items);
        CleanInfoList(items);
        if (key == kKeywords) {
            GOXMPMetadata::RegisterNamespace(GOXMPNamespaces::kPDF);
            GOXMPMetadata::RegisterNamespace(GOXMPNamespaces::kDC);
            // For " a; b" the bag gets {a, b}, while pdf:Keywords keeps the text as given.
            // Returning here keeps the loop below from splitting the text into the bag uncleaned.
            meta.SetBag(GOXMPNamespaces::kDC, "subject", items);
            meta.SetText(GOXMPNamespaces::kPDF, "Keywords", text);
            return;
        }
        SetXMPInfoList(key, items);
        return;
    }
    for (const GOInfoXMPMapping& row : kMappings)
        if (*row.key == key) SetXMPValueFromText(meta, row, text);
}

void GODocumentInfo::SetXMPInfoList(const GName& key, const GArray<GString>& list) {
    GOXMPMetadata& meta = SharedXMPMetadata();
    for (const GOInfoXMPMapping& row : kMappings)
        if (*row.key == key) SetXMPValueFromList(meta, row, list);
}

void GODocumentInfo::SetInfoValue(const GName& key, const GString& text) {
    document.CheckPermissions(GOPermission::kModify);
    // Both sides keep the caller's text; Author and Keywords go into XMP as
    // their cleaned lists.
    SetXMPInfoValue(key, text);
    SetInfoDictValue(key, text);
    const bool wasExplicit = explicitModDate;
    // Set before the write, because serialising calls Update, which then takes the metadata date
    // from the ModDate just put into Info. A failed write restores the flag.
    if (key == kModDate) explicitModDate = true;
    try {
        WriteXMPMetadata();
    } catch (...) {
        explicitModDate = wasExplicit;
        throw;
    }
}

void GODocumentInfo::SetInfoValueList(const GName& key, const GArray<GString>& list) {
    document.CheckPermissions(GOPermission::kModify);
    SetXMPInfoList(key, list);
    GString info;
    // Info gets the first author, while the XMP list keeps all of them; other keys are joined into
    // one text. An empty list stores an empty string and does not remove the entry.
    if (!list.IsEmpty()) info = key == kAuthor ? list[0] : JoinInfoList(list);
    SetInfoDictValue(key, info);
    WriteXMPMetadata();
}

bool GODocumentInfo::RemoveInfoValue(const GName& key) {
    document.CheckPermissions(GOPermission::kModify);
    bool removed = false;
    GOXMPMetadata* meta = GetXMPMetadata(false);
    if (meta != nullptr) {
        // Visits each row of the key, so Keywords leaves both of its XMP properties.
        // DeleteProperty stands before the || so that it still runs once something has been
        // removed.
        for (const GOInfoXMPMapping& row : kMappings)
            if (*row.key == key && meta->DoesPropertyExist(*row.ns, row.property))
                removed = meta->DeleteProperty(*row.ns, row.property) || removed;
    }
    // Tested first, so that removing a value does not create an Info dictionary.
    if (doc.HasInfo()) {
        GADict info(doc.GetInfo());
        if (info.Has(key)) {
            info.Remove(key);
            removed = true;
        }
    }
    if (meta != nullptr) WriteXMPMetadata();
    return removed;
}

GOXMPReadResult GODocumentInfo::GetXMPTrappedText(GBuffer& text) {
    text = GBuffer();
    const GOXMPMetadata* meta = GetParsedXMPMetadata();
    if (meta == nullptr) return kGOXMPAbsent;
    return meta->GetProperty(GOXMPNamespaces::kPDF, "Trapped", text);
}

bool GODocumentInfo::GetInfoTrappedText(GBuffer& text) const {
    try {
        if (!doc.HasInfo()) return false;
        const GAObject value = GADict(doc.GetInfo()).Get(kTrapped);
        // Both a name and a string are accepted on reading; SetInfoTrappedText writes a name.
        if (value.GetType() == kGANameType) {
            text = GAName(value).GetBytes();
            return true;
        }
        if (value.GetType() == kGAStringType) {
            text = GAString(value).GetBytes();
            return true;
        }
    } catch (const GAException&) {
    }
    return false;
}

GOXMPReadResult GODocumentInfo::GetXMPTrapped(GOTrapped& state) {
    GBuffer text;
    const GOXMPReadResult result = GetXMPTrappedText(text);
    state = result == kGOXMPFound ? TrappedFromText(text) : kGOTrappedUnknown;
    return result;
}

bool GODocumentInfo::GetInfoTrapped(GOTrapped& state) const {
    GBuffer text;
    const bool found = GetInfoTrappedText(text);
    state = found ? TrappedFromText(text) : kGOTrappedUnknown;
    return found;
}

GOTrapped GODocumentInfo::GetXMPTrapped() {
    GOTrapped state = kGOTrappedUnknown;
    GetXMPTrapped(state);
    return state;
}

GOTrapped GODocumentInfo::GetInfoTrapped() const {
    GOTrapped state = kGOTrappedUnknown;
    GetInfoTrapped(state);
    return state;
}

GOTrapped GODocumentInfo::GetTrapped() {
    GBuffer text;
    const GOXMPReadResult result = GetXMPTrappedText(text);
    if (result != kGOXMPFound) text = GBuffer();
    DecideXMPAuthorityIfUndecided();
    // With XMP in authority, a Trapped property that exists in the wrong form still blocks Info:
    // the text is empty and the state comes out unknown. If the property is absent, Info is asked.
    if (!(infoAuthority == kGOXMPWins && result != kGOXMPAbsent)) {
        GBuffer info;
        if (GetInfoTrappedText(info)) text = info;
    }
    return TrappedFromText(text);
}

void GODocumentInfo::SetXMPTrappedText(const GBuffer& text) {
    GOXMPMetadata& meta = SharedXMPMetadata();
    if (text.GetLength() == 0) {
        meta.DeleteProperty(GOXMPNamespaces::kPDF, "Trapped");
        return;
    }
    GOXMPMetadata::RegisterNamespace(GOXMPNamespaces::kPDF);
    meta.SetText(GOXMPNamespaces::kPDF, "Trapped", text);
}

void GODocumentInfo::SetInfoTrappedText(const GBuffer& text) {
    doc.ApplyInfoPolicy();
    if (text.GetLength() == 0) {
        if (doc.HasInfo()) GADict(doc.GetInfo()).Remove(kTrapped);
        return;
    }
    doc.GetOrCreateInfo().Put(kTrapped, GAName(doc, text, kGADirect));
}

void GODocumentInfo::SetTrapped(GOTrapped state) {
    document.CheckPermissions(GOPermission::kModify);
    // The unknown state gives an empty text, with which both setters below delete their entry.
    const GBuffer text = TrappedToText(state);
    SetXMPTrappedText(text);
    SetInfoTrappedText(text);
    WriteXMPMetadata();
}

void GODocumentInfo::WriteXMPMetadata() {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    // Looks up the object already there and does not create one, so without a shared XMP object
    // nothing is written.
    GOXMPMetadata* meta = factory == nullptr ? nullptr : factory->GetXMPMetadata(doc, false, false);
    if (meta != nullptr) meta->WriteToDocument(doc);
}

void GODocumentInfo::ReleaseXMPMetadata() {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GOXMPMetadata* meta = factory == nullptr ? nullptr : factory->GetXMPMetadata(doc, false, false);
    std::exception_ptr failure;
    if (meta != nullptr) {
        try {
            meta->SetPacket(GBuffer());
            meta->WriteToDocument(doc);
        } catch (const GException&) {
            // Held back so that detaching, forgetting the parse and removing the object from the
            // factory still happen; the failure is passed on at the end.
            failure = std::current_exception();
        }
        // Comes before the factory drops the object, while the pointer is still good.
        meta->Detach(this);
    }
    ForgetParsed();
    if (factory != nullptr) factory->RemoveXMPMetadata(doc);
    if (failure) std::rethrow_exception(failure);
}

bool GODocumentInfo::SynchronizeInfoAndXMP(bool keepAllAuthors) {
    // A strict pass: the first failure leaves at once, before the packet is written.
    const bool wrote = DoSynchronizeInfoAndXMP(false, keepAllAuthors);
    if (wrote) WriteXMPMetadata();
    return wrote;
}

bool GODocumentInfo::DoSynchronizeInfoAndXMP(bool tolerant, bool keepAllAuthors) {
    GOXMPMetadata* meta = nullptr;
    Attempt(tolerant, [&] {
        meta = GetXMPMetadata(false);
        if (meta != nullptr) {
            // The dates are weighed anew for this pass, whatever was decided earlier.
            infoAuthority = kGOInfoUndecided;
            return;
        }
        // Without XMP there is nothing to weigh, so Info wins and a new XMP object is there to be
        // filled.
        infoAuthority = kGOInfoWins;
        meta = GetXMPMetadata(true);
    });
    bool wrote = false;
    const GName* keys = GODocumentInfoKeys();
    for (int i = 0; i < kGODocumentInfoKeyCount; ++i) {
        const GName& key = keys[i];
        GString value;
        // Reads the shared object, not the private parse, so values set but not yet written take
        // part.
        const GOXMPReadResult result = meta == nullptr ? kGOXMPAbsent : GetXMPValueAsText(*meta, key, value);
        DecideXMPAuthorityIfUndecided();
        // The losing side still fills gaps: if Info has the authority but no Title, the XMP title
        // stays as the value and is copied into Info. A key found on neither side is skipped.
        if (!(infoAuthority == kGOXMPWins && result == kGOXMPFound)) {
            GString info;
            if (GetInfoDictValue(key, info))
                value = info;
            else if (result != kGOXMPFound)
                continue;
        }
        // XMP and Info are written as separate attempts, so in a tolerant pass a failure on one
        // side does not keep the value from the other.
        Attempt(tolerant, [&] { SetXMPInfoValue(key, value); });
        wrote = true;
        Attempt(tolerant, [&] { SetInfoDictValue(key, value); });
    }

    // Authors.
    GArray<GString> authors;
    const GOXMPReadResult found = meta == nullptr ? kGOXMPAbsent : ReadAuthors(*meta, authors);
    if (!keepAllAuthors && authors.GetCount() > 1) authors.SetSize(1);
    DecideXMPAuthorityIfUndecided();
    GString info;
    const bool hasInfo = GetInfoDictValue(kAuthor, info);
    GString infoAuthor;
    bool write = true;
    if (found == kGOXMPFound && infoAuthority == kGOXMPWins) {
        // The Info text stays when it already says the same.
        infoAuthor = hasInfo && InStep(info, authors) ? info : authors[0];
    } else if (hasInfo) {
        // Info replaces the XMP list unless they agree. For the list {A, B}, Info "A" matches the
        // first author and "A, B" matches the whole list, so both keep it; Info "C" makes the list
        // {C}.
        if (found != kGOXMPFound || (!authors.IsEmpty() && !(authors[0] == info) && !InStep(info, authors))) {
            authors.SetSize(0);
            authors.Append(info);
        }
        infoAuthor = info;
    } else if (found == kGOXMPFound) {
        infoAuthor = authors[0];
    } else {
        write = false;
    }
    if (write) {
        Attempt(tolerant, [&] { SetXMPInfoList(kAuthor, authors); });
        Attempt(tolerant, [&] { SetInfoDictValue(kAuthor, infoAuthor); });
        wrote = true;
    }

    // Trapping.
    GBuffer trapped;
    const GOXMPReadResult trappedFound =
        meta == nullptr ? kGOXMPAbsent : meta->GetProperty(GOXMPNamespaces::kPDF, "Trapped", trapped);
    write = true;
    // Here a property in the wrong form does not count as found, so Info may supply the text; with
    // neither side readable nothing is written.
    if (!(infoAuthority == kGOXMPWins && trappedFound == kGOXMPFound)) {
        GBuffer infoTrapped;
        if (GetInfoTrappedText(infoTrapped))
            trapped = infoTrapped;
        else if (trappedFound != kGOXMPFound)
            write = false;
    }
    if (write) {
        Attempt(tolerant, [&] { SetXMPTrappedText(trapped); });
        Attempt(tolerant, [&] { SetInfoTrappedText(trapped); });
        wrote = true;
    }
    return wrote;
}

void GODocumentInfo::Update(GSubjectT<>* subject, int32_t aspect) {
    if (aspect != GOXMPMetadata::kWillSerialize) return;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GOXMPMetadata* meta = factory == nullptr ? nullptr : factory->GetXMPMetadata(doc, false, false);
    // Only a signal from this document's own shared object is acted on.
    if (meta == nullptr || subject != static_cast<GSubjectT<>*>(meta)) return;
    GString date;
    // A ModDate the caller set also becomes the metadata date; otherwise an empty text is passed
    // on.
    if (explicitModDate) GetInfoDictValue(kModDate, date);
    SetXMPValueFromText(*meta, MetadataDateRow(), date);
    // Uses the inner function because SynchronizeInfoAndXMP would write the packet again from
    // within its own serialisation. The authority is judged from the packet in the catalog or its
    // noted answers, so the stamp just set does not sway it.
    DoSynchronizeInfoAndXMP(true, true);
}

void GODocumentInfo::StopObserving() {
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) {
        // Both flags are off, so no XMP object is made just to be detached.
        GOXMPMetadata* meta = factory->GetXMPMetadata(doc, false, false);
        if (meta != nullptr && GetSubjects().Contains(meta)) meta->Detach(this);
    }
}

void GODocumentInfo::ForgetParsed() {
    // The stream goes together with the parse: if its handle stayed, GetParsedXMPMetadata would
    // take the packet for one that had failed to parse and return null.
    xmpStream.Reset();
    GOLetGo(parsedXMP);
}
