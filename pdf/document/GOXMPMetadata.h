#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"

struct _Xmp;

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

// What a read of an XMP property found.
enum GOXMPReadResult : int32_t {
    kGOXMPFound = 0,
    // No such property (or an empty date, an array without items, a toolkit
    // error other than a bad path).
    kGOXMPAbsent = 1,
    // The property has a form the read cannot take, or the path is bad.
    kGOXMPWrongForm = 2,
};

// One parsed XMP packet, read through the XMP toolkit. A packet the toolkit
// cannot parse gives an empty object. Used by one thread at a time.
class GOXMPMetadata {
public:
    // An empty packet.
    GOXMPMetadata();
    explicit GOXMPMetadata(const GBuffer& packet);
    ~GOXMPMetadata();
    GOXMPMetadata(const GOXMPMetadata&) = delete;
    GOXMPMetadata& operator=(const GOXMPMetadata&) = delete;

    // The simple value: found, absent, or wrong form for an array (with no
    // value).
    GOXMPReadResult GetProperty(const GOXMPNamespace& ns, const char* name, GBuffer& value) const;
    GOXMPReadResult GetText(const GOXMPNamespace& ns, const char* name, GString& value) const;
    // A date as a PDF date text; a date without zone reads as UTC.
    GOXMPReadResult GetDate(const GOXMPNamespace& ns, const char* name, GString& value) const;
    // Item 1 of a language alternative, whatever its language.
    GOXMPReadResult GetLangAltDefault(const GOXMPNamespace& ns, const char* name, GString& value) const;
    // The items of an unordered (bag) or ordered (seq) array; the other form
    // is the wrong form. The list is emptied first.
    GOXMPReadResult GetBag(const GOXMPNamespace& ns, const char* name, GArray<GString>& items) const;
    GOXMPReadResult GetSeq(const GOXMPNamespace& ns, const char* name, GArray<GString>& items) const;

private:
    GOXMPReadResult GetArray(const GOXMPNamespace& ns, const char* name, bool ordered,
                             GArray<GString>& items) const;

    _Xmp* meta;
};
