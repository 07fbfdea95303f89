#pragma once

class GADocSaveParams;
class GODocument;
class GODocumentSigning;

// The save of a graphics document, plainly or signed with the parameters
// its signing part holds (see GODocument::Save). The document holds it and
// delegates to it.
class GODocumentSave {
public:
    GODocumentSave(GODocument& document, GODocumentSigning& signing);
    GODocumentSave(const GODocumentSave&) = delete;
    GODocumentSave& operator=(const GODocumentSave&) = delete;

    void Save(const GADocSaveParams& params);

private:
    // The managed leaves of the document-part tree of a PDF 2 or PDF/VT
    // document are refreshed.
    void RefreshDocumentParts();
    // ModDate and MetadataDate, and GTS_PDFVTModDate of PDF/VT, when the
    // document has an XMP object; a refused right ends the stamping.
    void StampSaveDates();

    GODocument& document;
    GODocumentSigning& signing;
};
