#include "pdf/document/GODocument.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "base/core/GExceptionHandler.h"
#include "base/io/GFileTypeRegistry.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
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

GODocument::GODocument(int) : countedUser(true) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    messages.Connect();
    doc.Open();
    EnsureCatalog();
    SetFileType(GFileTypeRegistry::FindByID(kPdfFileTypeID));
    Register();
}

GODocument::GODocument(const GPathName& path) : doc(path), countedUser(true) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    messages.Connect();
    Register();
}

GODocument::GODocument(const GPathName& path, const GBuffer& password)
    : doc(path, password, true), countedUser(true) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    messages.Connect();
    Register();
}

GODocument::GODocument(const GADoc& wrapped, int counted) : doc(wrapped), countedUser(counted != 0) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    messages.Connect();
    if (countedUser) doc.Open();
    Register();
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
    messages.Disconnect();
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

void GODocument::Register() { Documents().Add(doc); }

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
    outputIntents.Clear();
    pages.ForgetOrder();
    info.ForgetParsed();
    catalog.Forget();
    pages.ReleaseAll();
    if (releaseFactoryCache && GOObjectFactory::GetInstance() != nullptr)
        GOObjectFactory::GetInstance()->ReleaseDocument(doc);
}

GRef<GOPage> GODocument::GetPage(int32_t number) { return pages.GetPage(number); }

GRef<GOPage> GODocument::GetPageForDestination(const GAObject& destination) {
    return pages.GetPageForDestination(destination);
}

void GODocument::Receive(int32_t id, const GADoc& message) { messages.Receive(id, message); }

void GODocument::Receive(int32_t id, const GADocWillSaveMessage& message) { messages.Receive(id, message); }

void GODocument::Receive(int32_t id, const GADocDidSaveMessage& message) { messages.Receive(id, message); }

void GODocument::Receive(int32_t id, const GPair<GADoc, int>& message) { messages.Receive(id, message); }

void GODocument::Receive(int32_t id, const GADocInsertPagesMessage& message) {
    messages.Receive(id, message);
}

void GODocument::Receive(int32_t id, const GADocMovePagesMessage& message) { messages.Receive(id, message); }

void GODocument::Receive(int32_t id, const GADocDeletePagesMessage& message) {
    messages.Receive(id, message);
}

void GODocument::Receive(int32_t id, const GADocDidChangePagesMessage& message) {
    messages.Receive(id, message);
}

void GODocument::Receive(int32_t id, const GADocReplacePagesMessage& message) {
    messages.Receive(id, message);
}

void GODocument::Receive(int32_t id, const GAOCDidChangeMessage& message) { messages.Receive(id, message); }

void GODocument::Update(GSubjectT<>* subject, int32_t aspect) { info.Update(subject, aspect); }

GAObject GODocument::GetOutlinesDict(bool create) {
    if (create) CheckPermissions(GOPermission::kModify);
    return imp->GetOutlinesDict(create);
}

void GODocument::RemoveOutlines() {
    CheckPermissions(GOPermission::kModify);
    imp->RemoveOutlines();
}

void GODocument::SetPageLabel(int32_t index, const GOPageLabel& label) {
    CheckPermissions(GOPermission::kModify);
    viewer.SetPageLabel(index, label);
}

void GODocument::RemovePageLabels() {
    CheckPermissions(GOPermission::kModify);
    viewer.RemovePageLabels();
}

void GODocument::SetPDFVersion(int32_t major, int32_t minor) {
    CheckPermissions(GOPermission::kModify);
    doc.SetVersion(major, minor);
}

void GODocument::DemoteUnconfirmedDPartMetadata() {
    try {
        if (!IsPDF2OrVT()) return;
        if (const GRef<GODPartTree> tree = GetDPartTree()) tree->DemoteUnconfirmedMetadata();
    } catch (const GException&) {
        // The save goes on with the parts as far as they got.
    }
}
