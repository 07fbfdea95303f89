#pragma once

#include <cstdint>
#include <memory>
#include <utility>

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
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentMessages.h"
#include "pdf/document/GODocumentOutputIntents.h"
#include "pdf/document/GODocumentPageEdits.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GODocumentSave.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GOOutputIntent.h"
#include "pdf/document/GOPageBoxFallbacks.h"
#include "pdf/document/GOPageBoxMemo.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GADocSaveParams;
class GFileType;
class GName;
class GACloneStrategy;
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
//
// The operations below are the document's; each concern has a part of its
// own that the document holds and delegates to: the pages (GODocumentPages),
// their edits (GODocumentPageEdits), the document information
// (GODocumentInfo), the catalog's features (GODocumentCatalog), the output
// intents (GODocumentOutputIntents), the save (GODocumentSave) and the
// handling of the object layer's messages (GODocumentMessages).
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
    virtual void SetPageIndexMap(GOPageIndexMap* map) { pages.SetIndexMap(map); }
    GOPageIndexMap* GetPageIndexMap() const { return pages.GetIndexMap(); }
    // A document page index as the caller's page number: index itself
    // without a map.
    int32_t MapPageIndex(int32_t index) const { return pages.MapPageIndex(index); }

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
    void UpdatePageCount() { pages.UpdateCount(); }
    // The cached page count; -1 when not counted.
    int32_t GetCachedPageCount() const { return pages.GetCachedCount(); }
    // Drops the cached state; with releaseFactoryCache also the object
    // factory's cache of the PDF document.
    void ClearCachedState(bool releaseFactoryCache);
    // Moves the inheritable Resources, MediaBox, CropBox and Rotate of the
    // Pages nodes onto their kids. Runs once: true when anything was copied,
    // false on later calls. A cyclic or too deep tree gives 1000000.
    bool NormalizePageTree() { return pages.NormalizeTree(); }

    // The fields of the interactive form, one for each entry of the
    // AcroForm's Fields, in order; the list is emptied first.
    void GetFormFields(GArray<GRef<GOInteractiveFormField>>& fields) { catalog.GetFormFields(fields); }
    // The document-part tree, loaded on first use when the catalog has a
    // DPartRoot; null otherwise.
    GRef<GODPartTree> GetDPartTree() const { return catalog.GetDPartTree(); }
    GRef<GODPartTree> GetDPartTree() { return catalog.GetDPartTree(); }
    // A new tree object over the catalog's DPartRoot, or over a new empty
    // root that goes into the catalog (modify or owner right needed).
    GRef<GODPartTree> CreateDPartTree() { return catalog.CreateDPartTree(); }
    // Dissolves the tree, keeping the pages, and removes DPartRoot (modify
    // or owner right needed); nothing without a tree.
    void RemoveDPartTree() { catalog.RemoveDPartTree(); }
    // For PDF 2 or later and PDF/VT: every document-part node whose metadata
    // is not confirmed has its managed entries moved to the suspect ones.
    // Failures end the step quietly.
    void DemoteUnconfirmedDPartMetadata();
    // The optional-content properties: over the catalog's OCProperties, or,
    // with create, a new empty object when the catalog has none; null when
    // there is none. The form without an argument never creates.
    GOOCProperties* GetOCProperties(bool create) { return catalog.GetOCProperties(create); }
    GOOCProperties* GetOCProperties() { return GetOCProperties(false); }
    // Makes the optional-content properties object when there is none.
    void LoadOCProperties(bool create) { catalog.LoadOCProperties(create); }
    // Deletes it unless it is locked.
    void ReleaseOCProperties() { catalog.ReleaseOCProperties(); }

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
    GOXMPMetadata* GetXMPMetadata(bool create) { return info.GetXMPMetadata(create); }
    // The value of a key from the side that wins (see IsXMPAuthoritative).
    GString GetInfoValue(const GName& key) { return info.GetInfoValue(key); }
    void GetInfoValueList(const GName& key, GArray<GString>& list) { info.GetInfoValueList(key, list); }
    // Modify or owner right needed (1122100, nothing changed); then the XMP
    // side, the Info side (with the caller's text) and the packet write.
    // An XMP date row with a text that is no PDF date raises 1119004 before
    // anything is written.
    void SetInfoValue(const GName& key, const GString& text) { info.SetInfoValue(key, text); }
    void SetInfoValueList(const GName& key, const GArray<GString>& list) { info.SetInfoValueList(key, list); }
    // Removes the key on both sides (modify or owner right needed); true
    // when either side held it.
    bool RemoveInfoValue(const GName& key) { return info.RemoveInfoValue(key); }
    GOTrapped GetTrapped() { return info.GetTrapped(); }
    // Modify or owner right needed; unknown removes the value.
    void SetTrapped(GOTrapped state) { info.SetTrapped(state); }
    // The XMP side wins: its MetadataDate (or ModifyDate) is not earlier
    // than the Info ModDate. Without a parsed packet the Info side wins.
    bool IsXMPAuthoritative() { return info.IsXMPAuthoritative(); }
    // Brings both sides into step from the side that wins, key by key; true
    // when anything was written (the packet then goes into the catalog).
    // Without keepAllAuthors only the first creator stays.
    bool SynchronizeInfoAndXMP(bool keepAllAuthors) { return info.SynchronizeInfoAndXMP(keepAllAuthors); }
    // Writes the shared object's packet into the catalog, when there is one.
    void WriteXMPMetadata() { info.WriteXMPMetadata(); }
    // Empties the shared object, writes its packet (which the Info side then
    // fills again), and drops it and the parsed cache.
    void ReleaseXMPMetadata() { info.ReleaseXMPMetadata(); }

    // The Info side alone: a string under key (decoded); false otherwise.
    bool GetInfoDictValue(const GName& key, GString& text) const { return info.GetInfoDictValue(key, text); }
    GString GetInfoDictValue(const GName& key) const { return info.GetInfoDictValue(key); }
    // ModDate through the object layer (a text that is no PDF date writes
    // the current time); any other key as a text string, the Info
    // dictionary made when missing.
    void SetInfoDictValue(const GName& key, const GString& text) { info.SetInfoDictValue(key, text); }
    // The XMP side alone, from the parsed cache.
    GOXMPReadResult GetXMPInfoValue(const GName& key, GString& text) {
        return info.GetXMPInfoValue(key, text);
    }
    // The text of GetXMPInfoValue; empty when absent.
    GString GetInfoString(const GName& key) { return info.GetInfoString(key); }
    GOXMPReadResult GetXMPInfoList(const GName& key, GArray<GString>& list) {
        return info.GetXMPInfoList(key, list);
    }
    // The XMP side alone, on the shared object (made when missing); no
    // permission check and no packet write.
    void SetXMPInfoValue(const GName& key, const GString& text) { info.SetXMPInfoValue(key, text); }
    void SetXMPInfoList(const GName& key, const GArray<GString>& list) { info.SetXMPInfoList(key, list); }
    GOTrapped GetXMPTrapped() { return info.GetXMPTrapped(); }
    GOTrapped GetInfoTrapped() const { return info.GetInfoTrapped(); }
    GOXMPReadResult GetXMPTrapped(GOTrapped& state) { return info.GetXMPTrapped(state); }
    bool GetInfoTrapped(GOTrapped& state) const { return info.GetInfoTrapped(state); }
    GOXMPReadResult GetXMPTrappedText(GBuffer& text) { return info.GetXMPTrappedText(text); }
    // The bytes of a name or a string.
    bool GetInfoTrappedText(GBuffer& text) const { return info.GetInfoTrappedText(text); }
    // The empty text removes.
    void SetXMPTrappedText(const GBuffer& text) { info.SetXMPTrappedText(text); }
    void SetInfoTrappedText(const GBuffer& text) { info.SetInfoTrappedText(text); }
    // The authority as decided now.
    GOInfoAuthority GetInfoAuthority() const { return info.GetInfoAuthority(); }
    // Set by a successful SetInfoValue of ModDate: the save keeps that date
    // and the MetadataDate follows it.
    bool HasExplicitModDate() const { return info.HasExplicitModDate(); }
    void SetExplicitModDate(bool value) { info.SetExplicitModDate(value); }
    // Raised while the document itself inserts pages of another document.
    bool IsInsertingPages() const { return messages.IsInsertingPages(); }
    void SetInsertingPages(bool value) { messages.SetInsertingPages(value); }

    // The parse of the catalog's Metadata stream, kept while the catalog
    // holds that stream; null without one, or when it does not parse.
    GOXMPMetadata* GetParsedXMPMetadata() { return info.GetParsedXMPMetadata(); }
    // The XMP GTS_PDFVTVersion is exactly "PDF/VT-1" or "PDF/VT-2".
    bool IsPDFVT() { return info.IsPDFVT(); }
    // The XMP side of a key of one row as the parsed cache would give it,
    // answered by the shared object from the packet it last wrote (see
    // GOXMPMetadata::GetWrittenAnswer) while the catalog holds that stream
    // and the cache is not yet for it; false when it cannot answer.
    bool GetWrittenXMPInfoValue(const GName& key, GOXMPReadResult& result, GString& text) {
        return info.GetWrittenXMPInfoValue(key, result, text);
    }
    // PDF 2 or later, or PDF/VT.
    bool IsPDF2OrVT() { return info.IsPDF2OrVT(); }

    // The page object of a caller's page number, shared while anybody holds
    // it; 1119000 when there is no such page or the tree is broken.
    virtual GRef<GOPage> GetPage(int32_t number);
    // The page an explicit destination (array), a named one (Dests) or a
    // string one (the Dests name tree) goes to; the cached object when the
    // page is cached. Null when it names nothing.
    virtual GRef<GOPage> GetPageForDestination(const GAObject& destination);
    // The map's page index of a number; the number itself without a map.
    int32_t ToPageIndex(int32_t number) const { return pages.ToPageIndex(number); }
    // Drops the cached pages that nobody else holds and that are not
    // pinned (each sent 314 first); nothing while a page-index map is set.
    void PurgeUnusedPages() { pages.PurgeUnusedPages(); }
    // The page dictionary of a page index; invalid when there is none. A
    // leaf that is no page, a cycle or a too deep tree gives 1000000.
    GADict FindPageDict(int32_t index) { return pages.FindPageDict(index); }
    // The page index of a page dictionary, from its Parent chain.
    int32_t GetPageIndexOfDict(const GADict& page) { return GODocumentPages::GetPageIndexOfDict(page); }
    // The value of key in the name tree under root; null when absent.
    static GAObject LookupNameTree(const GADict& root, const GBuffer& key) {
        return GODocumentPages::LookupNameTree(root, key);
    }
    // The page box reads' memo of the last Parent walked (above 0), or of
    // the last Parent's Parent (above 1).
    GOPageParentMemo& GetParentBoxMemo(int32_t above = 0) { return pages.GetParentBoxMemo(above); }
    // The pages held by the cache now.
    int32_t GetCachedPageObjectCount() const { return pages.GetCachedPageObjectCount(); }
    // Takes the cache entry of index out (its page released).
    void RemoveCachedPage(int32_t index) { pages.RemoveCachedPage(index); }

    // The page count less the pages the index map hides.
    int32_t GetPageCount() { return pages.GetCount(); }
    // The dictionary of the (mapped) page index: the cached page's, else
    // the page tree's.
    GADict GetPageDict(int32_t index) { return pages.GetPageDict(index); }
    // Pinned pages stay cached; each pin needs its own unpin.
    void PinPage(int32_t index) { pages.PinPage(index); }
    void UnpinPage(int32_t index) { pages.UnpinPage(index); }
    // The pinned page indexes, one entry per pin.
    const GArray<int32_t>& GetPinnedPages() const { return pages.GetPinnedPages(); }
    void LockOCProperties() { catalog.LockOCProperties(); }
    void UnlockOCProperties() { catalog.UnlockOCProperties(); }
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
    const GOPageBoxFallbacks& GetBoxFallbacks() const { return pages.GetBoxFallbacks(); }
    void SetBoxFallbacks(const GOPageBoxFallbacks& fallbacks) { pages.SetBoxFallbacks(fallbacks); }

    // Page edits ask the assemble or owner right (1122100 before anything is
    // sent or changed) and take the caller's page numbers, which their
    // signals carry. The page cache and the pins follow the new order; a
    // removed page's pins go with it. Object-layer failures become 1119003
    // (remove, insert) or 1119005 (move).
    // A number past the last page gives 1119000; a number the index map
    // does not know does nothing.
    void RemovePage(int32_t number) { pageEdits.RemovePage(number); }
    void InsertNewPage(int32_t number, const GRect& mediaBox) { pageEdits.InsertNewPage(number, mediaBox); }
    // The page object takes the new index and joins the cache.
    void InsertPage(int32_t number, const GRef<GOPage>& page) { pageEdits.InsertPage(number, page); }
    // The page at from becomes the page at to.
    void MovePage(int32_t to, int32_t from) { pageEdits.MovePage(to, from); }
    // Copies count pages of source from its page first in before number,
    // with their labels, the optional content they use and, with forms, the
    // interactive form, every object through strategy (a deep copy when
    // null). Sends 712 and 713; the cache and the pins past the insertion
    // move up by the pages added. The source is not changed; copying a
    // document into itself, and object-layer failures, give 1119001.
    void InsertPages(int32_t number, GODocument& source, int32_t first, int32_t count, bool forms,
                     GACloneStrategy* strategy) {
        pageEdits.InsertPages(number, source, first, count, forms, strategy);
    }
    // Kept for the next save only, replacing earlier ones.
    void SetSignatureParams(GODocSignParams params) { save.SetSignatureParams(std::move(params)); }
    bool HasSignatureParams() const { return save.HasSignatureParams(); }
    // Signals 317 and 307, stamps the dates, drops the cached state, saves
    // through the object layer and signals 308. A failure of the date
    // writes other than a refused right leaves before anything is written.
    // With signature parameters held it raises 1130600 and writes nothing
    // (there is no signed save); the parameters are dropped either way.
    void Save(const GADocSaveParams& params) { save.Save(params); }

    // The viewer settings, the open action and the page labels (see
    // GODocumentViewer).
    bool IsFullScreen() const { return viewer.IsFullScreen(); }
    void SetFullScreen(bool on) { viewer.SetFullScreen(on); }
    GOPageMode GetPageMode() const { return viewer.GetPageMode(); }
    void SetPageMode(GOPageMode mode) { viewer.SetPageMode(mode); }
    GOPageLayout GetPageLayout() const { return viewer.GetPageLayout(); }
    void SetPageLayout(GOPageLayout layout) { viewer.SetPageLayout(layout); }
    bool GetViewerPreference(GOViewerPreference flag) const { return viewer.GetViewerPreference(flag); }
    void SetViewerPreference(GOViewerPreference flag, bool on) { viewer.SetViewerPreference(flag, on); }
    GOReadingDirection GetReadingDirection() const { return viewer.GetReadingDirection(); }
    bool SetReadingDirection(GOReadingDirection direction) { return viewer.SetReadingDirection(direction); }
    bool HasRequirement(GORequirementType type) const { return viewer.HasRequirement(type); }
    void SetRequirement(GORequirementType type, bool on) { viewer.SetRequirement(type, on); }
    bool GetOpenAction(GString& label, GOOpenActionKind& kind, double& zoom) const {
        return viewer.GetOpenAction(label, kind, zoom);
    }
    bool SetOpenAction(const GString& label, GOOpenActionKind kind, double zoom) {
        return viewer.SetOpenAction(label, kind, zoom);
    }
    bool HasPageLabels() const { return viewer.HasPageLabels(); }
    void GetPageLabel(int32_t index, GOPageLabel& label) const { viewer.GetPageLabel(index, label); }
    static bool FindPageLabelRange(const GANumberTree& tree, int32_t index, int32_t& start, int32_t& end) {
        return GODocumentViewer::FindPageLabelRange(tree, index, start, end);
    }
    // Modify or owner right needed.
    void SetPageLabel(int32_t index, const GOPageLabel& label);
    void RemovePageLabels();
    // The catalog's outline dictionary (see GODocumentImp::GetOutlinesDict;
    // its item is GOBookmark::OutlinesOf's); creating it and removing the
    // outlines ask the modify or owner right.
    GAObject GetOutlinesDict(bool create);
    void RemoveOutlines();

    // The catalog's OutputIntents. The document owns the intents it hands
    // out; they stay valid until their element is replaced or removed
    // through the document or the cached state is dropped. The edits ask
    // the modify or owner right (1122100); the removals signal 316.
    int32_t GetOutputIntentCount() { return outputIntents.GetCount(); }
    // The cached intent of an element; null for an element that is no
    // dictionary.
    GOOutputIntent* GetOutputIntent(const GAObject& element) { return outputIntents.Get(element); }
    // Appends one per element, null for those that are no dictionaries.
    void GetOutputIntents(GArray<GOOutputIntent*>& out) { outputIntents.GetAll(out); }
    // The elements whose S has these bytes.
    int32_t CountOutputIntents(const GBuffer& subtype) { return outputIntents.CountSubtype(subtype); }
    // A new indirect intent (Type OutputIntent) appended to the list.
    GOOutputIntent* AddOutputIntent() { return outputIntents.Add(); }
    // Take the intent over, also when the right is refused; an index past
    // the end pads with nulls.
    void AppendOutputIntent(GOOutputIntent* intent) {
        outputIntents.Append(std::unique_ptr<GOOutputIntent>(intent));
    }
    void SetOutputIntent(int32_t index, GOOutputIntent* intent) {
        outputIntents.Set(index, std::unique_ptr<GOOutputIntent>(intent));
    }
    // Nothing for an index outside the list.
    void RemoveOutputIntent(int32_t index) { outputIntents.Remove(index); }
    // True when the catalog had OutputIntents.
    bool RemoveOutputIntents() { return outputIntents.RemoveAll(); }

    // The deepest Pages tree NormalizePageTree walks.
    static constexpr int32_t kMaxPageTreeDepth = 256;
    // The deepest name tree a lookup walks.
    static constexpr int32_t kMaxNameTreeDepth = 256;

    // How many documents wrap doc now.
    static int32_t GetWrapperCount(const GADoc& doc);

private:
    void Register();

    GADoc doc;
    std::unique_ptr<GODocumentImp> imp;
    bool countedUser = false;
    const GFileType* fileType = nullptr;
    bool optionFlag = false;
    // The parts; each refers to the document and to parts before it.
    GODocumentPages pages{*this};
    GODocumentPageEdits pageEdits{*this, pages};
    GODocumentInfo info{*this, doc};
    GODocumentCatalog catalog{*this, doc, pages};
    GODocumentOutputIntents outputIntents{*this, doc};
    GODocumentSave save{*this};
    GODocumentViewer viewer{*this, doc};
    GODocumentMessages messages{*this, pages, info};
};
