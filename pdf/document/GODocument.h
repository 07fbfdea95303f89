#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GPair.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOObject.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GADocSaveParams;
class GFileType;
class GACloneStrategy;
class GOCloneStrategy;
class GODocSignParams;
class GODocumentCatalog;
class GODocumentImp;
class GODocumentInfo;
class GODocumentMessages;
class GODocumentOutputIntents;
class GODocumentPages;
class GODocumentSigning;
class GODocumentViewer;
class GOPage;
class GOPageIndexMap;
class GOXMPMetadata;

// The graphics-layer view of one PDF document. Whoever makes it owns it;
// several may wrap one GADoc, and a process-wide registry counts them.
// A document is used by one thread at a time and has no lock of its own;
// the registry takes a lock.
//
// Each concern has a part of its own that the document holds and hands out:
// the pages (GODocumentPages), their edits (GODocumentPageEdits), the
// document information and XMP (GODocumentInfo, which observes the XMP
// object), the catalog's features (GODocumentCatalog), the output intents
// (GODocumentOutputIntents), the viewer settings, page labels and outlines
// (GODocumentViewer), the signing kept for the next save
// (GODocumentSigning), the save (GODocumentSave) and the object layer's
// messages about the GADoc (GODocumentMessages, connected at construction).
// The operations below are the document's own or delegate to a part; the
// parts live as long as the document.
class GODocument : public GOObject {
public:
    // A new empty document with a complete catalog and the PDF file type.
    // countedUser is kept for callers; every caller passes 1.
    explicit GODocument(int countedUser = 1);
    // Opens the file (1000127 when it cannot be opened); writes nothing.
    explicit GODocument(const GPathName& path);
    GODocument(const GPathName& path, const GBuffer& password);
    // Wraps an open document; a non-zero countedUser counts one more open
    // use, which the destructor closes.
    GODocument(const GADoc& doc, int countedUser);
    ~GODocument() override;

    // {object, document}.
    const GOObjectKindSet& GetKindSet() const override;
    // A document is never copied: null.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's document operation with this document as the current
    // one; a GException it throws goes to the visitor's exception handler
    // and ends here (without a handler it passes on).
    void Accept(GOVisitor* visitor) override;

    // The parts.
    GODocumentPages& Pages();
    GODocumentInfo& Info();
    GODocumentCatalog& Catalog();
    const GODocumentCatalog& Catalog() const;
    GODocumentOutputIntents& OutputIntents();
    GODocumentViewer& Viewer();
    GODocumentSigning& Signing();
    GODocumentMessages& Messages();

    const GADoc& GetGADoc() const { return doc; }
    GADoc& GetGADoc() { return doc; }
    GPathName GetPathName() const { return doc.GetPathName(); }
    GODocumentImp* GetImp() const { return imp.get(); }
    // The file's type record: the one set, else the one of the file's
    // extension; null when neither is known.
    const GFileType* GetFileType() const;
    // Keeps the record for the document's file; never fails a save.
    void SetFileType(const GFileType* type);

    // Passes when the permission word has the owner bit or every wanted bit;
    // otherwise 1122101 when the wanted bits include annotate, else 1122100.
    void CheckPermissions(uint32_t wanted) const;
    // Completes the catalog and its Pages (modify or owner right needed,
    // else 1122100 with nothing changed); the page count is refreshed.
    void EnsureCatalog();
    // catalog/Pages/Count into the page count; an object-layer failure
    // leaves the count as it was.
    void UpdatePageCount();
    // Drops the cached state; with releaseFactoryCache also the object
    // factory's cache of the PDF document.
    void ClearCachedState(bool releaseFactoryCache);
    // Moves the inheritable Resources, MediaBox, CropBox and Rotate of the
    // Pages nodes onto their kids. Runs once: true when anything was copied,
    // false on later calls. A cyclic or too deep tree gives 1000000.
    bool NormalizePageTree();

    // Installs a page-index map (not owned; null removes it).
    virtual void SetPageIndexMap(GOPageIndexMap* map);
    // The page object of a caller's page number, shared while anybody holds
    // it; 1119000 when there is no such page or the tree is broken.
    virtual GRef<GOPage> GetPage(int32_t number);
    // The page an explicit destination (array), a named one (Dests) or a
    // string one (the Dests name tree) goes to; the cached object when the
    // page is cached. Null when it names nothing.
    virtual GRef<GOPage> GetPageForDestination(const GAObject& destination);
    // The page count less the pages the index map hides.
    int32_t GetPageCount();

    // Page edits ask the assemble or owner right (1122100 before anything is
    // sent or changed) and take the caller's page numbers, which their
    // signals carry. The page cache and the pins follow the new order; a
    // removed page's pins go with it. Object-layer failures become 1119003
    // (remove, insert) or 1119005 (move).
    // A number past the last page gives 1119000; a number the index map
    // does not know does nothing.
    void RemovePage(int32_t number);
    void InsertNewPage(int32_t number, const GRect& mediaBox);
    // The page object takes the new index and joins the cache.
    void InsertPage(int32_t number, const GRef<GOPage>& page);
    // The page at from becomes the page at to.
    void MovePage(int32_t to, int32_t from);
    // Copies count pages of source from its page first in before number,
    // with their labels, the optional content they use and, with forms, the
    // interactive form, every object through strategy (a deep copy when
    // null). Sends 712 and 713; the cache and the pins past the insertion
    // move up by the pages added. The source is not changed; copying a
    // document into itself, and object-layer failures, give 1119001.
    void InsertPages(int32_t number, GODocument& source, int32_t first, int32_t count, bool forms,
                     GACloneStrategy* strategy);

    // Kept for the next save only, replacing earlier ones.
    void SetSignatureParams(GODocSignParams params);
    // Signals 317 and 307, stamps the dates, drops the cached state, saves
    // through the object layer, signed when signature parameters are held
    // (see GODocumentSignedSave::Save), and signals 308. A failure of the
    // date writes other than a refused right leaves before anything is
    // written. The parameters are dropped either way.
    void Save(const GADocSaveParams& params);

    // The shared XMP object (see GODocumentInfo::GetXMPMetadata).
    GOXMPMetadata* GetXMPMetadata(bool create);

    // How many documents wrap doc now.
    static int32_t GetWrapperCount(const GADoc& doc);

private:
    struct Parts;

    GADoc doc;
    std::unique_ptr<GODocumentImp> imp;
    bool countedUser = false;
    const GFileType* fileType = nullptr;
    // Made after the handle is filled; each part refers to the document
    // and to the parts before it.
    std::unique_ptr<Parts> parts;
};
