#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GPair.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/core/GSubjectT.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOObject.h"
#include "pdf/document/GADocSignals.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GOOutputIntent.h"
#include "pdf/document/GOPageBoxFallbacks.h"
#include "pdf/document/GOPageBoxMemo.h"
#include "pdf/document/GOPageOrder.h"
#include "pdf/document/GOSignatureParams.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GADocSaveParams;
class GFileType;
class GName;
class GOCloneStrategy;
class GODocumentImp;
class GOInteractiveFormField;
class GOOCProperties;
class GOPage;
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

    // Document information, kept in step on both sides: the Info dictionary
    // and the XMP packet of the catalog's Metadata stream. Reads of the XMP
    // side go through the parsed cache (the catalog's stream), writes
    // through the shared XMP object; every write of the shared object puts
    // its packet back into the catalog, and a failure of that write passes
    // to the caller.
    //
    // The shared XMP object (the object factory's for the PDF document):
    // the cached one, else one read from the Metadata stream (which decides
    // the authority), else with create a new empty one; null when there is
    // none. The document observes it.
    GOXMPMetadata* GetXMPMetadata(bool create);
    // The value of a key from the side that wins (see IsXMPAuthoritative).
    GString GetInfoValue(const GName& key);
    void GetInfoValueList(const GName& key, GArray<GString>& list);
    // Modify or owner right needed (1122100, nothing changed); then the XMP
    // side, the Info side (with the caller's text) and the packet write.
    // An XMP date row with a text that is no PDF date raises 1119004 before
    // anything is written.
    void SetInfoValue(const GName& key, const GString& text);
    void SetInfoValueList(const GName& key, const GArray<GString>& list);
    // Removes the key on both sides (modify or owner right needed); true
    // when either side held it.
    bool RemoveInfoValue(const GName& key);
    GOTrapped GetTrapped();
    // Modify or owner right needed; unknown removes the value.
    void SetTrapped(GOTrapped state);
    // The XMP side wins: its MetadataDate (or ModifyDate) is not earlier
    // than the Info ModDate. Without a parsed packet the Info side wins.
    bool IsXMPAuthoritative();
    // Brings both sides into step from the side that wins, key by key; true
    // when anything was written (the packet then goes into the catalog).
    // Without keepAllAuthors only the first creator stays.
    bool SynchronizeInfoAndXMP(bool keepAllAuthors);
    // Writes the shared object's packet into the catalog, when there is one.
    void WriteXMPMetadata();
    // Empties the shared object, writes its packet (which the Info side then
    // fills again), and drops it and the parsed cache.
    void ReleaseXMPMetadata();

    // The Info side alone: a string under key (decoded); false otherwise.
    bool GetInfoDictValue(const GName& key, GString& text) const;
    GString GetInfoDictValue(const GName& key) const;
    // ModDate through the object layer (a text that is no PDF date writes
    // the current time); any other key as a text string, the Info
    // dictionary made when missing.
    void SetInfoDictValue(const GName& key, const GString& text);
    // The XMP side alone, from the parsed cache.
    GOXMPReadResult GetXMPInfoValue(const GName& key, GString& text);
    // The text of GetXMPInfoValue; empty when absent.
    GString GetInfoString(const GName& key);
    GOXMPReadResult GetXMPInfoList(const GName& key, GArray<GString>& list);
    // The XMP side alone, on the shared object (made when missing); no
    // permission check and no packet write.
    void SetXMPInfoValue(const GName& key, const GString& text);
    void SetXMPInfoList(const GName& key, const GArray<GString>& list);
    GOTrapped GetXMPTrapped();
    GOTrapped GetInfoTrapped() const;
    GOXMPReadResult GetXMPTrapped(GOTrapped& state);
    bool GetInfoTrapped(GOTrapped& state) const;
    GOXMPReadResult GetXMPTrappedText(GBuffer& text);
    // The bytes of a name or a string.
    bool GetInfoTrappedText(GBuffer& text) const;
    // The empty text removes.
    void SetXMPTrappedText(const GBuffer& text);
    void SetInfoTrappedText(const GBuffer& text);
    // The authority as decided now.
    GOInfoAuthority GetInfoAuthority() const { return infoAuthority; }
    // Set by a successful SetInfoValue of ModDate: the save keeps that date
    // and the MetadataDate follows it.
    bool HasExplicitModDate() const { return explicitModDate; }
    void SetExplicitModDate(bool value) { explicitModDate = value; }
    // Raised while the document itself inserts pages of another document.
    bool IsInsertingPages() const { return insertingPages; }
    void SetInsertingPages(bool value) { insertingPages = value; }

    // The parse of the catalog's Metadata stream, kept while the catalog
    // holds that stream; null without one, or when it does not parse.
    GOXMPMetadata* GetParsedXMPMetadata();
    // The XMP GTS_PDFVTVersion is exactly "PDF/VT-1" or "PDF/VT-2".
    bool IsPDFVT();
    // The XMP side of a key of one row as the parsed cache would give it,
    // answered by the shared object from the packet it last wrote (see
    // GOXMPMetadata::GetWrittenAnswer) while the catalog holds that stream
    // and the cache is not yet for it; false when it cannot answer.
    bool GetWrittenXMPInfoValue(const GName& key, GOXMPReadResult& result, GString& text);
    // PDF 2 or later, or PDF/VT.
    bool IsPDF2OrVT();

    // The page object of a caller's page number, shared while anybody holds
    // it; 1119000 when there is no such page or the tree is broken.
    virtual GRef<GOPage> GetPage(int32_t number);
    // The page an explicit destination (array), a named one (Dests) or a
    // string one (the Dests name tree) goes to; the cached object when the
    // page is cached. Null when it names nothing.
    virtual GRef<GOPage> GetPageForDestination(const GAObject& destination);
    // The map's page index of a number; the number itself without a map.
    int32_t ToPageIndex(int32_t number) const;
    // Drops the cached pages that nobody else holds and that are not
    // pinned (each sent 314 first); nothing while a page-index map is set.
    void PurgeUnusedPages();
    // The page dictionary of a page index; invalid when there is none. A
    // leaf that is no page, a cycle or a too deep tree gives 1000000.
    GADict FindPageDict(int32_t index);
    // The page index of a page dictionary, from its Parent chain.
    int32_t GetPageIndexOfDict(const GADict& page);
    // The value of key in the name tree under root; null when absent.
    static GAObject LookupNameTree(const GADict& root, const GBuffer& key);
    // The page box reads' memo of the last Parent walked (above 0), or of
    // the last Parent's Parent (above 1).
    GOPageParentMemo& GetParentBoxMemo(int32_t above = 0) { return parentBoxMemos[above != 0]; }
    // The pages held by the cache now.
    int32_t GetCachedPageObjectCount() const { return static_cast<int32_t>(pageCache.size()); }
    // Takes the cache entry of index out (its page released).
    void RemoveCachedPage(int32_t index);

    // The page count less the pages the index map hides.
    int32_t GetPageCount();
    // The dictionary of the (mapped) page index: the cached page's, else
    // the page tree's.
    GADict GetPageDict(int32_t index);
    // Pinned pages stay cached; each pin needs its own unpin.
    void PinPage(int32_t index);
    void UnpinPage(int32_t index);
    // The pinned page indexes, one entry per pin.
    const GArray<int32_t>& GetPinnedPages() const { return pinnedPages; }
    void LockOCProperties() { ++ocLockCount; }
    void UnlockOCProperties() { --ocLockCount; }
    void SetOptionFlag(bool value) { optionFlag = value; }
    bool GetOptionFlag() const { return optionFlag; }
    void GetFileID(GBuffer& first, GBuffer& second) const { doc.GetID(first, second); }
    void GetPDFVersion(int32_t& major, int32_t& minor) const { doc.GetVersion(major, minor); }
    // Modify or owner right needed, as for the other catalog writes.
    void SetPDFVersion(int32_t major, int32_t minor);
    bool IsCatalogRecovered() const { return doc.IsCatalogRecovered(); }
    bool IsLinearized() const { return doc.IsLinearized(); }
    void ReloadTrailer(const GBuffer& password) { doc.ReloadTrailer(password); }
    // The box fallbacks of pages without their own.
    const GOPageBoxFallbacks& GetBoxFallbacks() const { return boxFallbacks; }
    void SetBoxFallbacks(const GOPageBoxFallbacks& fallbacks) { boxFallbacks = fallbacks; }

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
    // Copying pages from another document is not available: 1119001 once
    // the right is there.
    void InsertPages(int32_t number, GODocument& source, int32_t first, int32_t count, bool forms,
                     GOCloneStrategy* strategy);
    // Kept (a copy) for the next save only.
    void SetSignatureParams(const GOSignatureParams& params);
    bool HasSignatureParams() const { return signatureParams != nullptr; }
    // Signals 317 and 307, stamps the dates, drops the cached state, saves
    // through the object layer and signals 308. A failure of the date
    // writes other than a refused right leaves before anything is written.
    // With signature parameters held it raises 1130600 and writes nothing
    // (there is no signed save); the parameters are dropped either way.
    void Save(const GADocSaveParams& params);

    // The catalog's OutputIntents. The document owns the intents it hands
    // out; they stay valid until their element is replaced or removed
    // through the document or the cached state is dropped. The edits ask
    // the modify or owner right (1122100); the removals signal 316.
    int32_t GetOutputIntentCount();
    // The cached intent of an element; null for an element that is no
    // dictionary.
    GOOutputIntent* GetOutputIntent(const GAObject& element);
    // Appends one per element, null for those that are no dictionaries.
    void GetOutputIntents(GArray<GOOutputIntent*>& out);
    // The elements whose S has these bytes.
    int32_t CountOutputIntents(const GBuffer& subtype);
    // A new indirect intent (Type OutputIntent) appended to the list.
    GOOutputIntent* AddOutputIntent();
    // Take the intent over, also when the right is refused; an index past
    // the end pads with nulls.
    void AppendOutputIntent(GOOutputIntent* intent);
    void SetOutputIntent(int32_t index, GOOutputIntent* intent);
    // Nothing for an index outside the list.
    void RemoveOutputIntent(int32_t index);
    // True when the catalog had OutputIntents.
    bool RemoveOutputIntents();

    // The deepest Pages tree NormalizePageTree walks.
    static constexpr int32_t kMaxPageTreeDepth = 256;
    // The deepest name tree a lookup walks.
    static constexpr int32_t kMaxNameTreeDepth = 256;

    // How many documents wrap doc now.
    static int32_t GetWrapperCount(const GADoc& doc);

private:
    void DecideXMPAuthority();
    void DecideXMPAuthorityIfUndecided();
    // The synchronisation pass; tolerant goes on after a failed write.
    bool DoSynchronizeInfoAndXMP(bool tolerant, bool keepAllAuthors);
    // The shared object, made when missing; 1119500 without an object
    // factory.
    GOXMPMetadata& SharedXMPMetadata();
    // A message about this document's GADoc.
    bool IsOwn(const GADoc& other) const { return other.GetDocImp() == doc.GetDocImp(); }
    void SendDocumentSignal(int32_t id);
    void SendPageSignal(int32_t id, int32_t index);

    void Register();
    // Gives every cached page and pin a new index: rule answers the new
    // index, or -1 to drop it.
    template <class Rule>
    void RekeyPages(Rule&& rule);
    int32_t InsertionIndex(int32_t number) const;
    // The page list the edits keep beside the tree, made when it is out of
    // date; false when the tree's counts disagree with it.
    bool EnsurePageList();
    bool IsPageListCurrent() const;
    void StampSaveDates();
    void RefreshDocumentParts();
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
    bool optionFlag = false;
    GOPageBoxFallbacks boxFallbacks;
    std::unordered_map<int32_t, GRef<GOPage>> pageCache;
    GArray<int32_t> pinnedPages;
    // Raised while the cache is walked.
    int32_t cacheWalks = 0;
    // Loaded on first use, also through a const document.
    mutable GRef<GODPartTree> dpartTree;
    // The Metadata stream last parsed, and its parse.
    GAObject xmpStream;
    std::unique_ptr<GOXMPMetadata> parsedXMP;
    std::unique_ptr<GOSignatureParams> signatureParams;
    GOOutputIntentList outputIntents;
    // The page dictionaries in page order while a run of edits goes on;
    // current while its generation is the implementation's.
    std::vector<GADict> pageList;
    int64_t pageListGeneration = -1;
    // The pages in order for repeated lookups while no object changes.
    GOPageOrder pageOrder;
    GOPageParentMemo parentBoxMemos[2];
    // Which side of the document information wins.
    GOInfoAuthority infoAuthority = kGOInfoUndecided;
    bool explicitModDate = false;
    // Raised while the document inserts pages of another document; the
    // insertion messages then keep the cached state.
    bool insertingPages = false;
};
