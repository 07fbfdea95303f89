#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/interactive/GODPartTree.h"

class GADoc;
class GODocument;
class GODocumentPages;
class GOInteractiveFormField;
class GOOCProperties;

// What a graphics document makes of its catalog's features and keeps: the
// optional-content properties (locked while used), the document-part tree
// and the fields of the interactive form. The document holds it and
// delegates to it; the edits ask the document's modify or owner right.
class GODocumentCatalog {
public:
    GODocumentCatalog(GODocument& document, GADoc& doc, GODocumentPages& pages);
    ~GODocumentCatalog();
    GODocumentCatalog(const GODocumentCatalog&) = delete;
    GODocumentCatalog& operator=(const GODocumentCatalog&) = delete;

    // The fields of the interactive form, one for each entry of the
    // AcroForm's Fields, in order; the list is emptied first.
    void GetFormFields(GArray<GRef<GOInteractiveFormField>>& fields);

    // The document-part tree, loaded on first use when the catalog has a
    // DPartRoot; null otherwise.
    GRef<GODPartTree> GetDPartTree() const;
    // A new tree object over the catalog's DPartRoot, or over a new empty
    // root that goes into the catalog (modify or owner right needed).
    GRef<GODPartTree> CreateDPartTree();
    // Dissolves the tree, keeping the pages, and removes DPartRoot (modify
    // or owner right needed); nothing without a tree.
    void RemoveDPartTree();
    // For PDF 2 or later and PDF/VT: every document-part node whose metadata
    // is not confirmed has its managed entries moved to the suspect ones.
    // Failures end the step quietly.
    void DemoteUnconfirmedDPartMetadata();

    // The optional-content properties: over the catalog's OCProperties, or,
    // with create, a new empty object when the catalog has none; null when
    // there is none.
    GOOCProperties* GetOCProperties(bool create);
    // Makes the optional-content properties object when there is none.
    void LoadOCProperties(bool create);
    // Lets it go unless it is locked; a host that still holds it finds it
    // released.
    void ReleaseOCProperties();
    void LockOCProperties() { ++ocLockCount; }
    void UnlockOCProperties() { --ocLockCount; }

    // The document's PDF version (GADoc::SetVersion); modify or owner right
    // needed, as for the other catalog writes.
    void SetPDFVersion(int32_t major, int32_t minor);

    // A flag the caller keeps on the document; nothing in the engine reads
    // it.
    void SetOptionFlag(bool on) { optionFlag = on; }
    bool GetOptionFlag() const { return optionFlag; }

    // Drops the document-part tree and, unless locked, the optional-content
    // properties, first removing OCProperties from the catalog when they
    // lost all their groups.
    void Forget();

private:
    GODocument& document;
    GADoc& doc;
    GODocumentPages& pages;
    GRef<GOOCProperties> ocProperties;
    // While above 0 the optional-content properties stay.
    int32_t ocLockCount = 0;
    bool optionFlag = false;
    // Loaded on first use, also through a const document.
    mutable GRef<GODPartTree> dpartTree;
};
