#pragma once

#include <memory>

class GADocSaveParams;
class GODocument;
class GODocSignParams;

// The save of a graphics document and the signature parameters kept for the
// next one (see GODocument::Save). The document holds it and delegates to it.
class GODocumentSave {
public:
    explicit GODocumentSave(GODocument& document);
    ~GODocumentSave();
    GODocumentSave(const GODocumentSave&) = delete;
    GODocumentSave& operator=(const GODocumentSave&) = delete;

    void SetSignatureParams(GODocSignParams&& params);
    bool HasSignatureParams() const { return signatureParams != nullptr; }
    void Save(const GADocSaveParams& params);

private:
    // The managed leaves of the document-part tree of a PDF 2 or PDF/VT
    // document are refreshed.
    void RefreshDocumentParts();
    // ModDate and MetadataDate, and GTS_PDFVTModDate of PDF/VT, when the
    // document has an XMP object; a refused right ends the stamping.
    void StampSaveDates();

    GODocument& document;
    std::unique_ptr<GODocSignParams> signatureParams;
};
