/*
 * Makes the objects for three features of a PDF catalog on demand and keeps two of them, the
 * optional-content properties and the document-part tree; form fields are fetched anew on each
 * call. Creating or removing the tree and setting the version ask the document for the modify
 * right before the catalog changes. Forget drops what is kept, so that the next access reads the
 * catalog again.
 */
#include "pdf/document/GODocumentCatalog.h"

#include "pdf/content/GOReleasable.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/resources/GOObjectFactory.h"

using namespace GODocumentKey;

GODocumentCatalog::GODocumentCatalog(GODocument& document, GADoc& doc, GODocumentPages& pages)
    : document(document), doc(doc), pages(pages) {}

GODocumentCatalog::~GODocumentCatalog() = default;

void GODocumentCatalog::GetFormFields(GArray<GRef<GOInteractiveFormField>>& fields) {
    // With an object factory, its manager for this document answers; without one, a temporary
    // manager does, which lives for this call.
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) {
        factory->GetInteractiveFormManager(doc)->GetFields(fields);
        return;
    }
    GOInteractiveFormManager(doc).GetFields(fields);
}

GRef<GODPartTree> GODocumentCatalog::GetDPartTree() const {
    // A missing DPartRoot is not remembered: the catalog is asked again on the next call, so a
    // root added later is found.
    if (!dpartTree && doc.GetRoot().Has(kDPartRoot))
        dpartTree = GRef<GODPartTree>(new GODPartTree(document, false));
    return dpartTree;
}

GRef<GODPartTree> GODocumentCatalog::CreateDPartTree() {
    document.CheckPermissions(GOPermission::kModify);
    GRef<GODPartTree> tree(new GODPartTree(document, true));
    dpartTree = tree;
    doc.GetRoot().Put(kDPartRoot, tree->GetRootDict());
    return tree;
}

void GODocumentCatalog::RemoveDPartTree() {
    // This exit comes before the rights check, so a document without parts raises no permission
    // error.
    const GRef<GODPartTree> tree = GetDPartTree();
    if (!tree) return;
    document.CheckPermissions(GOPermission::kModify);
    if (GRef<GODPartNode> root = tree->GetRootNode()) root->Clear(false);
    dpartTree = nullptr;
    doc.GetRoot().Remove(kDPartRoot);
}

GOOCProperties* GODocumentCatalog::GetOCProperties(bool create) {
    LoadOCProperties(create);
    return ocProperties.Get();
}

void GODocumentCatalog::LoadOCProperties(bool create) {
    // An object already held is kept, whatever create says and whatever the catalog now contains.
    if (ocProperties) return;
    const GAObject found = doc.GetRoot().Get(kOCProperties);
    GOObjectImpFactory& factory = *GOObjectImpFactory::GetInstance();
    if (found.GetType() == kGADictType)
        ocProperties = GMakeRef<GOOCProperties>(doc, GADict(found), factory);
    else if (create)
        ocProperties = GMakeRef<GOOCProperties>(doc, factory);
}

void GODocumentCatalog::ReleaseOCProperties() {
    if (ocLockCount > 0) return;
    GOLetGo(ocProperties);
}

void GODocumentCatalog::DemoteUnconfirmedDPartMetadata() {
    try {
        if (!document.Info().IsPDF2OrVT()) return;
        if (const GRef<GODPartTree> tree = GetDPartTree()) tree->DemoteUnconfirmedMetadata();
    } catch (const GException&) {
        // The save goes on with the parts as far as they got.
    }
}

void GODocumentCatalog::SetPDFVersion(int32_t major, int32_t minor) {
    document.CheckPermissions(GOPermission::kModify);
    doc.SetVersion(major, minor);
}

void GODocumentCatalog::Forget() {
    dpartTree = nullptr;
    if (ocProperties) {
        try {
            // Asked before the release below, because the held object is what knows that its
            // groups are gone.
            if (ocProperties->GetImp()->HasLostAllGroups()) doc.GetRoot().Remove(kOCProperties);
        } catch (const GException&) {
        }
        ReleaseOCProperties();
        // Kept while locked: a save may have numbered the groups anew.
        if (ocProperties) ocProperties->RenewKeys();
    }
}
