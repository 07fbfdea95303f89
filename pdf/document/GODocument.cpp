#include "pdf/document/GODocument.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "base/core/GExceptionHandler.h"
#include "base/io/GFileTypeRegistry.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentMessages.h"
#include "pdf/document/GODocumentOutputIntents.h"
#include "pdf/document/GODocumentPageEdits.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GODocumentSave.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GODocumentSigning.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

using namespace GODocumentKey;

// The file-type record of PDF files.
constexpr int32_t kPdfFileTypeID = 1;

// How many documents wrap each PDF document; an entry holds a reference.
class Registry {
public:
    void Add(const GADoc& doc) {
        std::lock_guard<std::mutex> hold(lock);
        auto found = entries.find(doc.GetDocImp());
        if (found == entries.end())
            entries.emplace(doc.GetDocImp(), std::make_pair(doc, 1));
        else
            ++found->second.second;
    }
    // True when this was the last wrapper.
    bool Remove(const GADoc& doc) {
        GADoc drop;
        std::lock_guard<std::mutex> hold(lock);
        auto found = entries.find(doc.GetDocImp());
        if (found == entries.end()) return true;
        if (--found->second.second > 0) return false;
        drop = std::move(found->second.first);
        entries.erase(found);
        return true;
    }
    int32_t Count(const GADoc& doc) {
        std::lock_guard<std::mutex> hold(lock);
        auto found = entries.find(doc.GetDocImp());
        return found == entries.end() ? 0 : found->second.second;
    }

private:
    std::mutex lock;
    std::unordered_map<const GADocImp*, std::pair<GADoc, int32_t>> entries;
};

Registry& Documents() {
    static Registry registry;
    return registry;
}

}  // namespace

// Declared in the order they refer to each other; the messages go first.
struct GODocument::Parts {
    Parts(GODocument& document, GADoc& doc)
        : pages(document),
          pageEdits(document, pages),
          info(document, doc),
          catalog(document, doc, pages),
          outputIntents(document, doc),
          save(document, signing),
          viewer(document, doc),
          messages(document, pages, info) {}

    GODocumentPages pages;
    GODocumentPageEdits pageEdits;
    GODocumentInfo info;
    GODocumentCatalog catalog;
    GODocumentOutputIntents outputIntents;
    GODocumentSigning signing;
    GODocumentSave save;
    GODocumentViewer viewer;
    GODocumentMessages messages;
};

// Every constructor fills the handle before the receivers connect: other
// threads' saves and closes send to every document, and the receivers read
// the handle; the signal's mutex then orders the write before those reads.
GODocument::GODocument(int) : countedUser(true), parts(std::make_unique<Parts>(*this, doc)) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    doc.Open();
    parts->messages.ConnectAll();
    EnsureCatalog();
    SetFileType(GFileTypeRegistry::FindByID(kPdfFileTypeID));
    Documents().Add(doc);
}

GODocument::GODocument(const GPathName& path)
    : doc(path), countedUser(true), parts(std::make_unique<Parts>(*this, doc)) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    parts->messages.ConnectAll();
    Documents().Add(doc);
}

GODocument::GODocument(const GPathName& path, const GBuffer& password)
    : doc(path, password, true), countedUser(true), parts(std::make_unique<Parts>(*this, doc)) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    parts->messages.ConnectAll();
    Documents().Add(doc);
}

GODocument::GODocument(const GADoc& wrapped, int counted)
    : doc(wrapped), countedUser(counted != 0), parts(std::make_unique<Parts>(*this, doc)) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    if (countedUser) doc.Open();
    parts->messages.ConnectAll();
    Documents().Add(doc);
}

GODocument::~GODocument() {
    try {
        GSignal<GODocument*>::Instance(GODocumentSignal::kWillChange)->Send(this);
    } catch (const GException&) {
        // An observer's failure does not keep the document alive.
    }
    const bool last = Documents().Remove(doc);
    try {
        ClearCachedState(last);
        if (countedUser) doc.Close();
    } catch (const GException&) {
        // A destructor reports nothing; the document is gone either way.
    }
    // No message reaches the document once its own part is gone.
    parts->messages.DisconnectAll();
    imp.reset();
}

const GOObjectKindSet& GODocument::GetKindSet() const {
    static const GOObjectKindSet kinds = GOObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kDocument);
    return kinds;
}

GOObject* GODocument::Clone(GOCloneStrategy*) { return nullptr; }

void GODocument::Accept(GOVisitor* visitor) {
    struct Current {
        int32_t token;
        ~Current() { GOTraversalContext::Pop(token); }
    } current{GOTraversalContext::PushDocument(this)};
    try {
        visitor->Visit(*this);
    } catch (const GException&) {
        GExceptionHandler* handler = visitor->GetExceptionHandler();
        if (handler == nullptr) throw;
        handler->Handle();
    }
}

int32_t GODocument::GetWrapperCount(const GADoc& doc) { return Documents().Count(doc); }

const GFileType* GODocument::GetFileType() const {
    if (const GFileType* kept = doc.GetMacFileInfo()) return kept;
    if (fileType != nullptr) return fileType;
    const GPathName path = doc.GetPathName();
    return path.HasExtension() ? GFileTypeRegistry::FindByExtension(path.GetExtension()) : nullptr;
}

void GODocument::SetFileType(const GFileType* type) {
    fileType = type;
    try {
        doc.SetMacFileInfo(type);
    } catch (const GException&) {
        // The record stays with the document; the file keeps what it had.
    }
}

void GODocument::CheckPermissions(uint32_t wanted) const {
    const uint32_t word = static_cast<uint32_t>(doc.GetPermissions());
    if ((word & GOPermission::kOwner) != 0 || (word & wanted) == wanted) return;
    throw GOSimpleException((wanted & GOPermission::kAnnotate) != 0 ? GOExceptionCode::kNoAnnotatePermission
                                                                    : GOExceptionCode::kNoModifyPermission);
}

void GODocument::EnsureCatalog() {
    CheckPermissions(GOPermission::kModify);
    try {
        GADict root = doc.GetRoot();
        if (!root.Has(kType)) root.Put(kType, GAName(doc, GODocumentValue::kCatalog, kGADirect));
        if (!root.Has(kPages)) root.Put(kPages, GADict(doc, kGAIndirect));
        GADict pages = root.GetDict(kPages);
        if (!pages.Has(kType)) pages.Put(kType, GAName(doc, GODocumentValue::kPages, kGADirect));
        if (!pages.Has(kKids)) pages.Put(kKids, GAArray(doc, kGADirect));
        if (!pages.Has(kCount)) pages.Put(kCount, GANumber(doc, kGADirect, pages.GetArray(kKids).GetCount()));
    } catch (...) {
        UpdatePageCount();
        throw;
    }
    UpdatePageCount();
}

void GODocument::ClearCachedState(bool releaseFactoryCache) {
    parts->outputIntents.Clear();
    parts->pages.ForgetOrder();
    parts->info.ForgetParsed();
    parts->catalog.Forget();
    parts->pages.ReleaseAll();
    if (releaseFactoryCache && GOObjectFactory::GetInstance() != nullptr)
        GOObjectFactory::GetInstance()->ReleaseDocument(doc);
}

void GODocument::UpdatePageCount() { parts->pages.UpdateCount(); }

bool GODocument::NormalizePageTree() { return parts->pages.NormalizeTree(); }

GODocumentPages& GODocument::Pages() { return parts->pages; }

GODocumentInfo& GODocument::Info() { return parts->info; }

GODocumentCatalog& GODocument::Catalog() { return parts->catalog; }

const GODocumentCatalog& GODocument::Catalog() const { return parts->catalog; }

GODocumentOutputIntents& GODocument::OutputIntents() { return parts->outputIntents; }

GODocumentViewer& GODocument::Viewer() { return parts->viewer; }

GODocumentSigning& GODocument::Signing() { return parts->signing; }

GODocumentMessages& GODocument::Messages() { return parts->messages; }

void GODocument::SetPageIndexMap(GOPageIndexMap* map) { parts->pages.SetIndexMap(map); }

GRef<GOPage> GODocument::GetPage(int32_t number) { return parts->pages.GetPage(number); }

GRef<GOPage> GODocument::GetPageForDestination(const GAObject& destination) {
    return parts->pages.GetPageForDestination(destination);
}

int32_t GODocument::GetPageCount() { return parts->pages.GetCount(); }

void GODocument::RemovePage(int32_t number) { parts->pageEdits.RemovePage(number); }

void GODocument::InsertNewPage(int32_t number, const GRect& mediaBox) {
    parts->pageEdits.InsertNewPage(number, mediaBox);
}

void GODocument::InsertPage(int32_t number, const GRef<GOPage>& page) {
    parts->pageEdits.InsertPage(number, page);
}

void GODocument::MovePage(int32_t to, int32_t from) { parts->pageEdits.MovePage(to, from); }

void GODocument::InsertPages(int32_t number, GODocument& source, int32_t first, int32_t count, bool forms,
                             GACloneStrategy* strategy) {
    parts->pageEdits.InsertPages(number, source, first, count, forms, strategy);
}

void GODocument::SetSignatureParams(GODocSignParams params) { parts->signing.SetParams(std::move(params)); }

void GODocument::Save(const GADocSaveParams& params) { parts->save.Save(params); }

GOXMPMetadata* GODocument::GetXMPMetadata(bool create) { return parts->info.GetXMPMetadata(create); }
