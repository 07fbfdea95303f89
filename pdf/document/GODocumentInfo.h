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

// The Info list form: the items joined with ","; an item holding a comma or
// a double quote goes between double quotes, its quotes doubled.
GString JoinInfoList(const GArray<GString>& items);

// The key's rows as one text: the first row that is found gives it; the
// result is that of the last row read (absent for a key without rows).
GOXMPReadResult GetXMPValueAsText(const GOXMPMetadata& meta, const GName& key, GString& text);
