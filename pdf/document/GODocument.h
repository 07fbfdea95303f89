#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GPair.h"
#include "base/core/GRef.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/core/GSubjectT.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOObject.h"
#include "pdf/document/GADocSignals.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GFileType;
class GName;
class GODocumentImp;
class GOInteractiveFormField;
class GOOCProperties;
class GOPageIndexMap;

// The graphics-layer view of one PDF document. Whoever makes it owns it;
// several may wrap one GADoc, and a process-wide registry counts them.
// A document is used by one thread at a time and has no lock of its own;
// the registry takes a lock.
//
// It listens to the object layer's messages about its GADoc (connected at
// construction; a message about another GADoc is ignored) and observes its
// XMP object.
class GODocument : public GOObject,
                   public GReceiver<GADoc>,
                   public GReceiver<GADocWillSaveMessage>,
                   public GReceiver<GADocDidSaveMessage>,
                   public GReceiver<GPair<GADoc, int>>,
                   public GReceiver<GADocInsertPagesMessage>,
                   public GReceiver<GADocDeletePagesMessage>,
                   public GReceiver<GADocDidChangePagesMessage>,
                   public GReceiver<GADocReplacePagesMessage>,
                   public GReceiver<GADocMovePagesMessage>,
                   public GReceiver<GAOCDidChangeMessage>,
                   public GObserverT<> {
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
    GODocument(const GODocument&) = delete;
    GODocument& operator=(const GODocument&) = delete;

    // {object, document}.
    const GOObjectKindSet& GetKindSet() const override;
    // A document is never copied: null.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's document operation with this document as the current
    // one; a GException it throws goes to the visitor's exception handler
    // and ends here (without a handler it passes on).
    void Accept(GOVisitor* visitor) override;

    // The object layer's messages about the GADoc; each handler ignores
    // messages about another GADoc.
    void Receive(int32_t id, const GADoc& message) override;
    void Receive(int32_t id, const GADocWillSaveMessage& message) override;
    void Receive(int32_t id, const GADocDidSaveMessage& message) override;
    void Receive(int32_t id, const GPair<GADoc, int>& message) override;
    void Receive(int32_t id, const GADocInsertPagesMessage& message) override;
    void Receive(int32_t id, const GADocMovePagesMessage& message) override;
    void Receive(int32_t id, const GADocDeletePagesMessage& message) override;
    void Receive(int32_t id, const GADocDidChangePagesMessage& message) override;
    void Receive(int32_t id, const GADocReplacePagesMessage& message) override;
    void Receive(int32_t id, const GAOCDidChangeMessage& message) override;
    // From the XMP object the document observes.
    using GObserverT<>::Update;
    void Update(GSubjectT<>* subject, int32_t aspect) override;

    // Installs a page-index map (not owned; null removes it).
    virtual void SetPageIndexMap(GOPageIndexMap* map) { pageIndexMap = map; }
    GOPageIndexMap* GetPageIndexMap() const { return pageIndexMap; }
    // A document page index as the caller's page number: index itself
    // without a map.
    int32_t MapPageIndex(int32_t index) const;

    const GADoc& GetGADoc() const { return doc; }
    GADoc& GetGADoc() { return doc; }
    GPathName GetPathName() const { return doc.GetPathName(); }
    GODocumentImp* GetImp() const { return imp.get(); }

    // The file's type record: the one set, else the one of the file's
    // extension; null when neither is known.
    const GFileType* GetFileType() const;
    // Keeps the record for the document's file; never fails a save.
    void SetFileType(const GFileType* type);

    void GetVersion(int32_t& major, int32_t& minor) const { doc.GetVersion(major, minor); }

    // Passes when the permission word has the owner bit or every wanted bit;
    // otherwise 1122101 when the wanted bits include annotate, else 1122100.
    void CheckPermissions(uint32_t wanted) const;
    // Completes the catalog and its Pages (modify or owner right needed,
    // else 1122100 with nothing changed); the page count is refreshed.
    void EnsureCatalog();
    // catalog/Pages/Count into the page count; an object-layer failure
    // leaves the count as it was.
    void UpdatePageCount();
    // The cached page count; -1 when not counted.
    int32_t GetCachedPageCount() const { return pageCount; }
    // Drops the cached state; with releaseFactoryCache also the object
    // factory's cache of the PDF document.
    void ClearCachedState(bool releaseFactoryCache);
    // Moves the inheritable Resources, MediaBox, CropBox and Rotate of the
    // Pages nodes onto their kids. Runs once: true when anything was copied,
    // false on later calls. A cyclic or too deep tree gives 1000000.
    bool NormalizePageTree();

    // The fields of the interactive form, one for each entry of the
    // AcroForm's Fields, in order; the list is emptied first.
    void GetFormFields(GArray<GRef<GOInteractiveFormField>>& fields);
    // The document-part tree, loaded on first use when the catalog has a
    // DPartRoot; null otherwise.
    GRef<GODPartTree> GetDPartTree() const;
    GRef<GODPartTree> GetDPartTree() { return static_cast<const GODocument*>(this)->GetDPartTree(); }
    // A new tree object over the catalog's DPartRoot, or over a new empty
    // root that goes into the catalog (modify or owner right needed).
    GRef<GODPartTree> CreateDPartTree();
    // Dissolves the tree, keeping the pages, and removes DPartRoot (modify
    // or owner right needed); nothing without a tree.
    void RemoveDPartTree();
    // The optional-content properties: over the catalog's OCProperties, or,
    // with create, a new empty object when the catalog has none; null when
    // there is none. The form without an argument never creates.
    GOOCProperties* GetOCProperties(bool create);
    GOOCProperties* GetOCProperties() { return GetOCProperties(false); }
    // Makes the optional-content properties object when there is none.
    void LoadOCProperties(bool create);
    // Deletes it unless it is locked.
    void ReleaseOCProperties();

    // The XMP value of an Info key as text, from the catalog's Metadata
    // stream alone; empty when absent.
    GString GetInfoString(const GName& key);
    GOXMPReadResult GetXMPInfoValue(const GName& key, GString& text);
    // The parse of the catalog's Metadata stream, kept while the catalog
    // holds that stream; null without one.
    GOXMPMetadata* GetParsedXMPMetadata();
    // The XMP GTS_PDFVTVersion is exactly "PDF/VT-1" or "PDF/VT-2".
    bool IsPDFVT();
    // PDF 2 or later, or PDF/VT.
    bool IsPDF2OrVT();

    // The deepest Pages tree NormalizePageTree walks.
    static constexpr int32_t kMaxPageTreeDepth = 256;

    // How many documents wrap doc now.
    static int32_t GetWrapperCount(const GADoc& doc);

private:
    void Register();
    void ConnectReceivers();
    void DisconnectReceivers();

    std::unique_ptr<GOOCProperties> ocProperties;
    std::unique_ptr<GODocumentImp> imp;
    GADoc doc;
    int32_t pageCount = -1;
    bool countedUser = false;
    bool pageTreeNormalized = false;
    const GFileType* fileType = nullptr;
    GOPageIndexMap* pageIndexMap = nullptr;
    // While above 0 the optional-content properties stay.
    int32_t ocLockCount = 0;
    // Loaded on first use, also through a const document.
    mutable GRef<GODPartTree> dpartTree;
    // The Metadata stream last parsed, and its parse.
    GAObject xmpStream;
    std::unique_ptr<GOXMPMetadata> parsedXMP;
};
