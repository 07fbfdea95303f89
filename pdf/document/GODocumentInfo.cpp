#include "pdf/document/GODocumentInfo.h"

#include <string>

#include "base/io/GEncoding.h"
#include "pdf/document/GODocumentConstants.h"

namespace {

using namespace GODocumentKey;
namespace ns = GOXMPNamespaces;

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
    items.SetSize(0);
    if (result == kGOXMPFound) items.Append(text);
    return result;
}

GOXMPReadResult ReadRows(const GOXMPMetadata& meta, const GName& key, GArray<GString>& items, bool& joined) {
    GOXMPReadResult result = kGOXMPAbsent;
    items.SetSize(0);
    for (const GOInfoXMPMapping& row : kMappings) {
        if (!(*row.key == key)) continue;
        result = ReadRow(meta, row, items);
        joined = row.kind == kGOXMPSeq || row.kind == kGOXMPBag;
        if (result == kGOXMPFound) break;
    }
    return result;
}

}  // namespace

const GOInfoXMPMapping* GOInfoXMPMappings() { return kMappings; }

GString JoinInfoList(const GArray<GString>& items) {
    std::string out;
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        GBuffer bytes;
        items[i].ConvertTo(bytes, GEncoding::GetUTF8());
        const std::string item(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
        if (i > 0) out += ',';
        if (item.find_first_of(",\"") == std::string::npos) {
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
    bool joined = false;
    const GOXMPReadResult result = ReadRows(meta, key, items, joined);
    if (result != kGOXMPFound) return result;
    text = joined ? JoinInfoList(items) : items[0];
    return result;
}
