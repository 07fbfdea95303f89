#pragma once

#include <string>

#include "../../../fuzz/PdfFuzzSupport.h"

namespace pdffixtures {

// A one-page PDF 1.4 file with a correct cross-reference table. With a
// packet, the catalog's Metadata stream holds it (uncompressed); with info,
// the trailer names an Info dictionary of that body ("/Title (x)").
inline std::string MinimalPdf(const std::string& packet, const std::string& info = std::string()) {
    vandrelfuzz::TestPdfWriter pdf;
    pdf.Object(std::string("<< /Type /Catalog /Pages 2 0 R") + (packet.empty() ? "" : " /Metadata 4 0 R") +
               " >>");
    pdf.Object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    if (!packet.empty())
        pdf.Object("<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size()) +
                   " >>\nstream\n" + packet + "\nendstream");
    if (info.empty()) return pdf.Finish();
    pdf.Object("<< " + info + " >>");
    return pdf.Finish("/Info " + std::to_string(packet.empty() ? 4 : 5) + " 0 R");
}

// An XMP packet with the given rdf:Description body (properties of the dc,
// xmp, pdf and photoshop namespaces).
inline std::string Packet(const std::string& properties) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
           "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">" +
           properties + "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// The properties of a document described in full.
inline std::string FullProperties() {
    return "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Annual report</rdf:li>"
           "<rdf:li xml:lang=\"de\">Jahresbericht</rdf:li></rdf:Alt></dc:title>"
           "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Figures of the year</rdf:li>"
           "</rdf:Alt></dc:description>"
           "<dc:creator><rdf:Seq><rdf:li>Ann Smith</rdf:li><rdf:li>Bob Jones</rdf:li></rdf:Seq></dc:creator>"
           "<dc:subject><rdf:Bag><rdf:li>finance</rdf:li><rdf:li>report</rdf:li></rdf:Bag></dc:subject>"
           "<xmp:CreatorTool>Layout 7</xmp:CreatorTool>"
           "<xmp:CreateDate>2023-05-06T07:08:09Z</xmp:CreateDate>"
           "<xmp:ModifyDate>2024-03-04T10:00:00Z</xmp:ModifyDate>"
           "<xmp:MetadataDate>2024-03-04T10:00:00Z</xmp:MetadataDate>"
           "<pdf:Producer>Press 3</pdf:Producer>";
}

}  // namespace pdffixtures
