#include "pdf/file/GAOpenCrossReference.h"

#include "base/core/GException.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GANativeIndirectReference.h"

GAOpenedCrossReference::GAOpenedCrossReference() = default;
GAOpenedCrossReference::GAOpenedCrossReference(GAOpenedCrossReference&&) noexcept = default;
GAOpenedCrossReference& GAOpenedCrossReference::operator=(GAOpenedCrossReference&&) noexcept = default;
GAOpenedCrossReference::~GAOpenedCrossReference() = default;

GAOpenedCrossReference GAOpenCrossReference(GAPDFFile& file) {
    // Files that lost their header line are still read by other readers; a
    // file without header is taken for one only when a catalog is found.
    const bool headerless = !file.FindHeaderOrStart();
    GAOpenedCrossReference opened;
    try {
        opened.xref = std::make_unique<GAXRefOriginal>(&file);
        GANativeXRefParser(*opened.xref).Read();
    } catch (const GException&) {
        opened.xref.reset();
        opened.scanner = std::make_unique<GANativeRecoveryScanner>(file);
        opened.xref = opened.scanner->BuildXRef();
        opened.rebuilt = true;
    }
    GADict trailer = opened.xref->GetTrailer();
    GAObjectID catalog;
    if (trailer.IsValid() && !trailer.Has("Root")) {
        if (!opened.scanner) opened.scanner = std::make_unique<GANativeRecoveryScanner>(file);
        if (opened.scanner->GetLastCatalog(catalog)) {
            trailer.Put("Root", GAObject(new GANativeIndirectReference(catalog)));
            opened.catalogRecovered = true;
        }
    }
    if (headerless && !(trailer.IsValid() && trailer.Has("Root")))
        GAThrowFileError(GAExceptionCode::kNoHeader);
    return opened;
}
