#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/core/GSubjectT.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/objects/GAObject.h"

class GADoc;
class GODocument;

// How a document-information value is held in XMP.
enum GOXMPValueKind : int32_t {
    kGOXMPDate = 0,
    kGOXMPLangAlt = 1,
    kGOXMPSeq = 2,
    kGOXMPText = 3,
    kGOXMPBag = 4,
};

// Which side of the document information wins.
enum GOInfoAuthority : int32_t {
    kGOInfoWins = 0,
    kGOInfoUndecided = 1,
    kGOXMPWins = 2,
};

// The trapping state: "True", "False", anything else unknown.
enum GOTrapped : int32_t {
    kGOTrappedUnknown = 1,
    kGOTrappedTrue = 2,
    kGOTrappedFalse = 3,
};

// One row of the map between Info keys and XMP properties; a key may have
// several rows, always visited in table order.
struct GOInfoXMPMapping {
    const GName* key;
    const GOXMPNamespace* ns;
    const char* property;
    GOXMPValueKind kind;
};

constexpr int kGOInfoXMPMappingCount = 19;
const GOInfoXMPMapping* GOInfoXMPMappings();

// The Info list form: the items joined with ","; an item holding a comma, a
// semicolon or a double quote goes between double quotes, its quotes
// doubled.
GString JoinInfoList(const GArray<GString>& items);

// The reverse of JoinInfoList: items end at a comma or a semicolon outside
// double quotes, a doubled quote is one quote. An empty text gives one empty
// item, a text ending in a separator an empty last item.
void SplitInfoList(const GString& text, GArray<GString>& items);
// Trims U+0008 to U+000B, U+000D and U+0020 off each item and drops the
// items that are then empty.
void CleanInfoList(GArray<GString>& items);

// The trapping state of a text, and the text of a state (empty for unknown).
GOTrapped TrappedFromText(const GBuffer& text);
GBuffer TrappedToText(GOTrapped state);

// The key's rows as one text: the first row that is found gives it; the
// result is that of the last row read (absent for a key without rows).
GOXMPReadResult GetXMPValueAsText(const GOXMPMetadata& meta, const GName& key, GString& text);

// The same as a list: arrays give their items, a date or an alternative one
// item, a simple text its split (without clean-up).
GOXMPReadResult GetXMPValueAsList(const GOXMPMetadata& meta, const GName& key, GArray<GString>& items);
// Writes one row: a date from a PDF date text (the empty text is now), an
// alternative as its one "x-default" item, an array from the split text,
// a simple text as it is. The row's namespace is registered first.
void SetXMPValueFromText(GOXMPMetadata& meta, const GOInfoXMPMapping& row, const GString& text);
// Arrays take the items, a simple text the joined list, a date or an
// alternative the first item (an empty list removes them).
void SetXMPValueFromList(GOXMPMetadata& meta, const GOInfoXMPMapping& row, const GArray<GString>& items);

// The document information of a graphics document, kept in step on both
// sides: the Info dictionary and the XMP packet of the catalog's Metadata
// stream, with the decision which side wins and the parse of the packet the
// catalog holds. It observes the shared XMP object (the object factory's
// for the PDF document), which notifies it before it serialises its packet.
//
// Reads of the XMP side go through the parsed cache (the catalog's stream),
// writes through the shared XMP object; every write of the shared object
// puts its packet back into the catalog, and a failure of that write passes
// to the caller. The writes that are not told otherwise ask the document's
// modify or owner right (1122100, nothing changed).
class GODocumentInfo : public GObserverT<> {
public:
    GODocumentInfo(GODocument& document, GADoc& doc);
    ~GODocumentInfo() override;
    GODocumentInfo(const GODocumentInfo&) = delete;
    GODocumentInfo& operator=(const GODocumentInfo&) = delete;

    // The shared XMP object: the cached one, else one read from the
    // Metadata stream (which decides the authority), else with create a new
    // empty one; null when there is none. This part observes it.
    GOXMPMetadata* GetXMPMetadata(bool create);
    // The value of a key from the side that wins (see IsXMPAuthoritative).
    GString GetInfoValue(const GName& key);
    void GetInfoValueList(const GName& key, GArray<GString>& list);
    // Modify or owner right needed; then the XMP side, the Info side (with
    // the caller's text) and the packet write. An XMP date row with a text
    // that is no PDF date raises 1119004 before anything is written.
    void SetInfoValue(const GName& key, const GString& text);
    void SetInfoValueList(const GName& key, const GArray<GString>& list);
    // Removes the key on both sides (modify or owner right needed); true
    // when either side held it.
    bool RemoveInfoValue(const GName& key);
    GOTrapped GetTrapped();
    // Modify or owner right needed; unknown removes the value.
    void SetTrapped(GOTrapped state);
    // The XMP side wins: its MetadataDate (or ModifyDate) is not earlier
    // than the Info ModDate. Without a parsed packet the Info side wins.
    bool IsXMPAuthoritative();
    // Brings both sides into step from the side that wins, key by key; true
    // when anything was written (the packet then goes into the catalog).
    // Without keepAllAuthors only the first creator stays.
    bool SynchronizeInfoAndXMP(bool keepAllAuthors);
    // Writes the shared object's packet into the catalog, when there is one.
    void WriteXMPMetadata();
    // Empties the shared object, writes its packet (which the Info side then
    // fills again), and drops it and the parsed cache.
    void ReleaseXMPMetadata();

    // The Info side alone: a string under key (decoded); false otherwise.
    bool GetInfoDictValue(const GName& key, GString& text) const;
    GString GetInfoDictValue(const GName& key) const;
    // ModDate through the object layer (a text that is no PDF date writes
    // the current time); any other key as a text string, the Info
    // dictionary made when missing.
    void SetInfoDictValue(const GName& key, const GString& text);
    // The XMP side alone, from the parsed cache.
    GOXMPReadResult GetXMPInfoValue(const GName& key, GString& text);
    // The text of GetXMPInfoValue; empty when absent.
    GString GetInfoString(const GName& key);
    GOXMPReadResult GetXMPInfoList(const GName& key, GArray<GString>& list);
    // The XMP side alone, on the shared object (made when missing); no
    // permission check and no packet write.
    void SetXMPInfoValue(const GName& key, const GString& text);
    void SetXMPInfoList(const GName& key, const GArray<GString>& list);
    GOTrapped GetXMPTrapped();
    GOTrapped GetInfoTrapped() const;
    GOXMPReadResult GetXMPTrapped(GOTrapped& state);
    bool GetInfoTrapped(GOTrapped& state) const;
    GOXMPReadResult GetXMPTrappedText(GBuffer& text);
    // The bytes of a name or a string.
    bool GetInfoTrappedText(GBuffer& text) const;
    // The empty text removes.
    void SetXMPTrappedText(const GBuffer& text);
    void SetInfoTrappedText(const GBuffer& text);
    // The authority as decided now.
    GOInfoAuthority GetInfoAuthority() const { return infoAuthority; }
    // Set by a successful SetInfoValue of ModDate: the save keeps that date
    // and the MetadataDate follows it.
    bool HasExplicitModDate() const { return explicitModDate; }
    void SetExplicitModDate(bool value) { explicitModDate = value; }

    // The parse of the catalog's Metadata stream, kept while the catalog
    // holds that stream; null without one, or when it does not parse. A
    // host that keeps it beyond that holds it in a GRef: once the parse is
    // dropped (a new stream, a save, ForgetParsed, ReleaseXMPMetadata, the
    // document's end) it is released, as the shared object is.
    GOXMPMetadata* GetParsedXMPMetadata();
    // The XMP GTS_PDFVTVersion is exactly "PDF/VT-1" or "PDF/VT-2".
    bool IsPDFVT();
    // The XMP side of a key of one row as the parsed cache would give it,
    // answered by the shared object from the packet it last wrote (see
    // GOXMPMetadata::GetWrittenAnswer) while the catalog holds that stream
    // and the cache is not yet for it; false when it cannot answer.
    bool GetWrittenXMPInfoValue(const GName& key, GOXMPReadResult& result, GString& text);
    // PDF 2 or later, or PDF/VT.
    bool IsPDF2OrVT();

    // The shared XMP object is about to serialise its packet: MetadataDate
    // is stamped and both sides brought into step, tolerating failures.
    using GObserverT<>::Update;
    void Update(GSubjectT<>* subject, int32_t aspect) override;
    // Stops observing the shared XMP object; none is made.
    void StopObserving();
    // Drops the parse of the packet (released if a host holds it).
    void ForgetParsed();

private:
    void DecideXMPAuthority();
    void DecideXMPAuthorityIfUndecided();
    // The synchronisation pass; tolerant goes on after a failed write.
    bool DoSynchronizeInfoAndXMP(bool tolerant, bool keepAllAuthors);
    // The shared object, made when missing; 1119500 without an object
    // factory.
    GOXMPMetadata& SharedXMPMetadata();

    GODocument& document;
    GADoc& doc;
    // The Metadata stream last parsed, and its parse.
    GAObject xmpStream;
    GRef<GOXMPMetadata> parsedXMP;
    // Which side of the document information wins.
    GOInfoAuthority infoAuthority = kGOInfoUndecided;
    bool explicitModDate = false;
};
