#pragma once

// The graphics document's fuzz entry: fuzzed bytes opened as a graphics
// document, then every permission checked, the accessors read (kinds, the
// Info values of the XMP packet, the PDF/VT test, form fields, the
// document-part tree, optional content), the document-part tree dissolved,
// the catalog completed, the pages counted, the page tree normalised and
// the trailer read again. The engine must run.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GExceptionHandler.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"

namespace vandrelfuzz {

// Runs f; a GException it throws is an answer, not a fault.
template <class F>
void Tolerant(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

struct GraphicsDocFuzzVisitor : GOVDefault {
    using GOVDefault::Visit;
    struct Drop : GExceptionHandler {
        void OnException(GException&) override {}
        void OnMemoryException(GMemoryException&) override {}
        void OnSimpleException(GSimpleException&) override {}
    } handler;
    void Visit(GODocument& document) override { document.Info().IsPDFVT(); }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GOProcessingStrategyDefault strategy;
};

inline void FuzzGraphicsDocAccessors(GODocument& doc) {
    (void)doc.GetKindSet();
    (void)doc.Pages().MapPageIndex(-1);
    for (int i = 0; i < kGOInfoXMPMappingCount; ++i)
        Tolerant([&] { (void)doc.Info().GetInfoString(*GOInfoXMPMappings()[i].key); });
    Tolerant([&] { (void)doc.Info().IsPDF2OrVT(); });
    GraphicsDocFuzzVisitor visitor;
    Tolerant([&] { doc.Accept(&visitor); });
    Tolerant([&] {
        GArray<GRef<GOInteractiveFormField>> fields;
        doc.Catalog().GetFormFields(fields);
    });
    Tolerant([&] {
        if (GRef<GODPartTree> tree = doc.Catalog().GetDPartTree()) (void)tree->GetRootNode();
    });
    Tolerant([&] { (void)doc.Catalog().GetOCProperties(false); });
    Tolerant([&] { doc.Catalog().RemoveDPartTree(); });
    Tolerant([&] { doc.ClearCachedState(false); });
}

inline bool FuzzGraphicsDoc(const uint8_t* data, size_t size) {
    const FuzzInputFile input("godocfuzz", data, size);
    if (input.Path().empty()) return true;
    const std::string& path = input.Path();
    try {
        GODocument doc{GPathName(path.c_str())};
        for (uint32_t bit = 1; bit <= 0x100; bit <<= 1) {
            try {
                doc.CheckPermissions(bit);
            } catch (const GException&) {
            }
        }
        FuzzGraphicsDocAccessors(doc);
        try {
            doc.EnsureCatalog();
        } catch (const GException&) {
        }
        doc.UpdatePageCount();
        try {
            doc.NormalizePageTree();
        } catch (const GException&) {
        }
        // The trailer read again, then the catalog once more.
        try {
            doc.GetGADoc().ReloadTrailer(GBuffer());
            doc.GetGADoc().IsCatalogRecovered();
            doc.UpdatePageCount();
        } catch (const GException&) {
        }
    } catch (const GException&) {
    }
    return true;
}

}  // namespace vandrelfuzz
