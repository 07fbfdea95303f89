#include "pdf/file/GAOpenCrossReference.h"

#include "base/core/GException.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANativeIndirectReference.h"

GAOpenedCrossReference::GAOpenedCrossReference() = default;
GAOpenedCrossReference::GAOpenedCrossReference(GAOpenedCrossReference&&) noexcept = default;
GAOpenedCrossReference& GAOpenedCrossReference::operator=(GAOpenedCrossReference&&) noexcept = default;
GAOpenedCrossReference::~GAOpenedCrossReference() = default;

namespace {

// The object the trailer's Root names, as stored; null when it names none.
GAObjectID RootOf(const GADict& trailer) {
    const auto* dict = dynamic_cast<const GADictNativeImp*>(trailer.GetImp());
    const int32_t slot = dict ? dict->GetEntries().FindSlot(GName("Root")) : -1;
    if (slot < 0) return GAObjectID();
    const auto* reference =
        dynamic_cast<const GANativeIndirectReference*>(dict->GetEntries().GetValueAt(slot).Get());
    return reference ? reference->GetTarget() : GAObjectID();
}

// Whether the object is a catalog as the document reads one: a dictionary
// typed Catalog, or one with Pages (an untyped catalog is recovered by them).
bool IsCatalog(GAXRefOriginal& xref, GANativeRecoveryScanner* scanner, const GAObjectID& id) {
    if (id.IsNull()) return false;
    try {
        GAObjectLoader loader(xref, scanner);
        const GAObject object = loader.Load(id);
        if (!object.IsValid() || object.GetType() != kGADictType) return false;
        const GADict dict(object);
        if (dict.Has("Pages")) return true;
        const GAObject type = dict.Get(GName("Type"));
        return type.IsValid() && type.GetType() == kGANameType && GAName(type) == "Catalog";
    } catch (const GException&) {
        return false;
    }
}

}  // namespace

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
    // A Root that names no catalog (a stray table stream over an object
    // stream) is no document either: the open would give no pages and no
    // save. The objects of an encrypted file are not read before its key.
    if (headerless && !trailer.Has("Encrypt") &&
        !IsCatalog(*opened.xref, opened.scanner.get(), RootOf(trailer))) {
        if (!opened.scanner) opened.scanner = std::make_unique<GANativeRecoveryScanner>(file);
        if (!opened.scanner->GetLastCatalog(catalog) ||
            !IsCatalog(*opened.xref, opened.scanner.get(), catalog))
            GAThrowFileError(GAExceptionCode::kNoHeader);
        trailer.Put("Root", GAObject(new GANativeIndirectReference(catalog)));
        opened.catalogRecovered = true;
    }
    return opened;
}
