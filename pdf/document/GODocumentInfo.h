#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/document/GOXMPMetadata.h"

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
