#include "pdf/document/GOXMPMetadata.h"

#include <exempi/xmp.h>

#include <cstdio>
#include <memory>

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

// The toolkit's id of a bad path (it reports ids negated).
constexpr int kBadXPath = 102;

struct StringDeleter {
    void operator()(_XmpString* text) const { xmp_string_free(text); }
};
using XmpText = std::unique_ptr<_XmpString, StringDeleter>;

// The result of a failed toolkit read: a bad path is the wrong form, any
// other error (or none: the property is missing) absent.
GOXMPReadResult Failed() { return -xmp_get_error() == kBadXPath ? kGOXMPWrongForm : kGOXMPAbsent; }

GString Utf8(const XmpText& text) { return GString::FromUTF8(xmp_string_cstr(text.get())); }

}  // namespace

GOXMPMetadata::GOXMPMetadata() : meta(xmp_new_empty()) {}

GOXMPMetadata::GOXMPMetadata(const GBuffer& packet)
    : meta(xmp_new(packet.GetData(), static_cast<size_t>(packet.GetLength()))) {
    if (meta == nullptr) meta = xmp_new_empty();
}

GOXMPMetadata::~GOXMPMetadata() {
    if (meta != nullptr) xmp_free(meta);
}

GOXMPReadResult GOXMPMetadata::GetProperty(const GOXMPNamespace& ns, const char* name, GBuffer& value) const {
    XmpText text(xmp_string_new());
    uint32_t options = 0;
    if (meta == nullptr || !xmp_get_property(meta, ns.uri, name, text.get(), &options)) return Failed();
    if (XMP_IS_PROP_ARRAY(options)) return kGOXMPWrongForm;
    value = GBuffer(xmp_string_cstr(text.get()));
    return kGOXMPFound;
}

GOXMPReadResult GOXMPMetadata::GetText(const GOXMPNamespace& ns, const char* name, GString& value) const {
    GBuffer bytes;
    const GOXMPReadResult result = GetProperty(ns, name, bytes);
    if (result == kGOXMPFound) value = GString::FromUTF8(bytes.GetData(), bytes.GetLength());
    return result;
}

GOXMPReadResult GOXMPMetadata::GetDate(const GOXMPNamespace& ns, const char* name, GString& value) const {
    GBuffer text;
    const GOXMPReadResult exists = GetProperty(ns, name, text);
    if (exists != kGOXMPFound) return exists;
    if (text.GetLength() == 0) return kGOXMPAbsent;
    XmpDateTime date{};
    uint32_t options = 0;
    if (!xmp_get_property_date(meta, ns.uri, name, &date, &options)) return Failed();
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
    XmpText text(xmp_string_new());
    uint32_t options = 0;
    if (meta == nullptr || !xmp_get_property(meta, ns.uri, name, text.get(), &options)) return Failed();
    // Indexing a simple value is a bad path.
    if (!XMP_IS_PROP_ARRAY(options)) return kGOXMPWrongForm;
    if (!xmp_get_array_item(meta, ns.uri, name, 1, text.get(), &options)) return Failed();
    value = Utf8(text);
    return kGOXMPFound;
}

GOXMPReadResult GOXMPMetadata::GetBag(const GOXMPNamespace& ns, const char* name,
                                      GArray<GString>& items) const {
    return GetArray(ns, name, false, items);
}

GOXMPReadResult GOXMPMetadata::GetSeq(const GOXMPNamespace& ns, const char* name,
                                      GArray<GString>& items) const {
    return GetArray(ns, name, true, items);
}

GOXMPReadResult GOXMPMetadata::GetArray(const GOXMPNamespace& ns, const char* name, bool ordered,
                                        GArray<GString>& items) const {
    items.SetSize(0);
    XmpText text(xmp_string_new());
    uint32_t options = 0;
    if (meta == nullptr || !xmp_get_property(meta, ns.uri, name, text.get(), &options)) return Failed();
    if (!XMP_IS_PROP_ARRAY(options) || XMP_IS_ARRAY_ORDERED(options) != ordered) return kGOXMPWrongForm;
    for (int32_t index = 1;; ++index) {
        if (!xmp_get_array_item(meta, ns.uri, name, index, text.get(), &options)) {
            if (xmp_get_error() != 0) return Failed();
            break;
        }
        items.Append(Utf8(text));
    }
    return items.IsEmpty() ? kGOXMPAbsent : kGOXMPFound;
}
