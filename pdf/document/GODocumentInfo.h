#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GName.h"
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
// catalog holds. The document holds it and delegates to it; the operations
// are told at GODocument::GetXMPMetadata and after.
class GODocumentInfo {
public:
    GODocumentInfo(GODocument& document, GADoc& doc);
    ~GODocumentInfo();
    GODocumentInfo(const GODocumentInfo&) = delete;
    GODocumentInfo& operator=(const GODocumentInfo&) = delete;

    GOXMPMetadata* GetXMPMetadata(bool create);
    GString GetInfoValue(const GName& key);
    void GetInfoValueList(const GName& key, GArray<GString>& list);
    void SetInfoValue(const GName& key, const GString& text);
    void SetInfoValueList(const GName& key, const GArray<GString>& list);
    bool RemoveInfoValue(const GName& key);
    GOTrapped GetTrapped();
    void SetTrapped(GOTrapped state);
    bool IsXMPAuthoritative();
    bool SynchronizeInfoAndXMP(bool keepAllAuthors);
    void WriteXMPMetadata();
    void ReleaseXMPMetadata();

    bool GetInfoDictValue(const GName& key, GString& text) const;
    GString GetInfoDictValue(const GName& key) const;
    void SetInfoDictValue(const GName& key, const GString& text);
    GOXMPReadResult GetXMPInfoValue(const GName& key, GString& text);
    GString GetInfoString(const GName& key);
    GOXMPReadResult GetXMPInfoList(const GName& key, GArray<GString>& list);
    void SetXMPInfoValue(const GName& key, const GString& text);
    void SetXMPInfoList(const GName& key, const GArray<GString>& list);
    GOTrapped GetXMPTrapped();
    GOTrapped GetInfoTrapped() const;
    GOXMPReadResult GetXMPTrapped(GOTrapped& state);
    bool GetInfoTrapped(GOTrapped& state) const;
    GOXMPReadResult GetXMPTrappedText(GBuffer& text);
    bool GetInfoTrappedText(GBuffer& text) const;
    void SetXMPTrappedText(const GBuffer& text);
    void SetInfoTrappedText(const GBuffer& text);
    GOInfoAuthority GetInfoAuthority() const { return infoAuthority; }
    bool HasExplicitModDate() const { return explicitModDate; }
    void SetExplicitModDate(bool value) { explicitModDate = value; }

    GOXMPMetadata* GetParsedXMPMetadata();
    bool IsPDFVT();
    bool GetWrittenXMPInfoValue(const GName& key, GOXMPReadResult& result, GString& text);
    bool IsPDF2OrVT();

    // The shared XMP object is about to serialise its packet: MetadataDate
    // is stamped and both sides brought into step, tolerating failures.
    void Update(GSubjectT<>* subject, int32_t aspect);
    // The document stops observing the shared XMP object; none is made.
    void StopObserving();
    // Drops the parse of the packet.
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
    std::unique_ptr<GOXMPMetadata> parsedXMP;
    // Which side of the document information wins.
    GOInfoAuthority infoAuthority = kGOInfoUndecided;
    bool explicitModDate = false;
};
