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

    void GetFormFields(GArray<GRef<GOInteractiveFormField>>& fields);

    GRef<GODPartTree> GetDPartTree() const;
    GRef<GODPartTree> CreateDPartTree();
    void RemoveDPartTree();

    GOOCProperties* GetOCProperties(bool create);
    void LoadOCProperties(bool create);
    void ReleaseOCProperties();
    void LockOCProperties() { ++ocLockCount; }
    void UnlockOCProperties() { --ocLockCount; }

    // Drops the document-part tree and, unless locked, the optional-content
    // properties, first removing OCProperties from the catalog when they
    // lost all their groups.
    void Forget();

private:
    GODocument& document;
    GADoc& doc;
    GODocumentPages& pages;
    std::unique_ptr<GOOCProperties> ocProperties;
    // While above 0 the optional-content properties stay.
    int32_t ocLockCount = 0;
    // Loaded on first use, also through a const document.
    mutable GRef<GODPartTree> dpartTree;
};
