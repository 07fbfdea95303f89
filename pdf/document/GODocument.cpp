#include "pdf/document/GODocument.h"

#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/core/GExceptionHandler.h"
#include "base/io/GFileTypeRegistry.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/document/GANativeTypePeek.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageIndexMap.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/interactive/GOInteractiveForm.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOProcessingStarts.h"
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

// The identity of a node for the cycle check: its object number when it
// has one, else its implementation.
std::pair<int64_t, const void*> NodeKey(const GAObject& node) {
    if (node.IsIndirect())
        return {(int64_t(node.GetObjectNumber()) << 16) | node.GetGenerationNumber(), nullptr};
    return {-1, node.GetImp()};
}

class PageTreeNormalizer {
public:
    explicit PageTreeNormalizer(const GADoc& doc) : doc(doc) {}

    bool Step(GADict node, int32_t depth) {
        if (depth > GODocument::kMaxPageTreeDepth) throw GAExWrongObjectType();
        if (!GOPageTree::IsInnerNode(node)) return false;
        if (!visited.insert(NodeKey(node)).second) throw GAExWrongObjectType();
        const GAArray kids = node.GetArray(kKids);
        bool changed = false;
        bool inherits = false;
        for (const GName* key : {&kResources, &kMediaBox, &kCropBox, &kRotate}) inherits |= node.Has(*key);
        const int32_t count = kids.GetCount();
        for (int32_t i = 0; i < count; ++i) {
            // A kid that receives nothing and is no Pages node is left as
            // it is: it need not be loaded.
            if (!inherits && depth < GODocument::kMaxPageTreeDepth && IsLeaf(kids, i)) continue;
            GADict kid(kids.Get(i));
            for (const GName* key : {&kResources, &kMediaBox, &kCropBox, &kRotate}) {
                if (!node.Has(*key) || kid.Has(*key)) continue;
                GAObject value = Checked(node, *key);
                GAImportInto(value, doc, false);
                kid.Put(*key, value);
                changed = true;
            }
            if (Step(kid, depth + 1)) changed = true;
        }
        for (const GName* key : {&kResources, &kMediaBox, &kCropBox, &kRotate}) node.Remove(*key);
        return changed;
    }

private:
    // Whether the kid is known, without loading it, to be a dictionary whose
    // Type is a name other than Pages.
    bool IsLeaf(const GAArray& kids, int32_t index) {
        if (!peek) {
            auto* native = dynamic_cast<GADocNativeImp*>(doc.GetDocImp());
            if (!native) return false;
            peek = std::make_unique<GANativeTypePeek>(*native);
        }
        return peek->ElementType(kids, index, peekedType) && peekedType != GODocumentValue::kPages;
    }

    static GAObject Checked(const GADict& node, const GName& key) {
        if (&key == &kResources) return node.GetDict(key);
        if (&key == &kRotate) return node.GetNumber(key);
        return node.GetArray(key);
    }

    const GADoc& doc;
    std::set<std::pair<int64_t, const void*>> visited;
    std::unique_ptr<GANativeTypePeek> peek;
    GBuffer peekedType;
};

}  // namespace

GODocument::GODocument(int) : countedUser(true) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    ConnectReceivers();
    doc.Open();
    EnsureCatalog();
    SetFileType(GFileTypeRegistry::FindByID(kPdfFileTypeID));
    Register();
}

GODocument::GODocument(const GPathName& path) : doc(path), countedUser(true) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    ConnectReceivers();
    Register();
}

GODocument::GODocument(const GPathName& path, const GBuffer& password)
    : doc(path, password, true), countedUser(true) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    ConnectReceivers();
    Register();
}

GODocument::GODocument(const GADoc& wrapped, int counted) : doc(wrapped), countedUser(counted != 0) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    ConnectReceivers();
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
    DisconnectReceivers();
    imp.reset();
}

void GODocument::ConnectReceivers() {
    using namespace GADocSignal;
    GReceiver<GADocWillSaveMessage>::Connect(kWillSave);
    GReceiver<GADoc>::Connect(kReleaseObjects);
    GReceiver<GADocDidSaveMessage>::Connect(kDidSave);
    for (int32_t id : {kWillChange, kWillChangeAgain, kDidChange, kDidChangeAgain, kWillClose})
        GReceiver<GADoc>::Connect(id);
    for (int32_t id : {kPageContentChanged, kPageContentChangedAgain})
        GReceiver<GPair<GADoc, int>>::Connect(id);
    for (int32_t id : {kWillInsertPages, kWillInsertPagesAgain, kDidInsertPages, kDidInsertPagesAgain})
        GReceiver<GADocInsertPagesMessage>::Connect(id);
    for (int32_t id : {kWillDeletePages, kDidDeletePages}) GReceiver<GADocDeletePagesMessage>::Connect(id);
    for (int32_t id : {kWillMovePages, kDidMovePages}) GReceiver<GADocMovePagesMessage>::Connect(id);
    GReceiver<GADocDidChangePagesMessage>::Connect(kDidChangePages);
    for (int32_t id : {kWillReplacePages, kDidReplacePages}) GReceiver<GADocReplacePagesMessage>::Connect(id);
    GReceiver<GAOCDidChangeMessage>::Connect(kOCDidChange);
}

namespace {

template <class M>
void DisconnectAll(GReceiver<M>& receiver) {
    for (int32_t id : receiver.GetIDs()) receiver.Disconnect(id);
}

}  // namespace

void GODocument::DisconnectReceivers() {
    try {
        DisconnectAll<GADocWillSaveMessage>(*this);
        DisconnectAll<GADoc>(*this);
        DisconnectAll<GADocDidSaveMessage>(*this);
        DisconnectAll<GPair<GADoc, int>>(*this);
        DisconnectAll<GADocInsertPagesMessage>(*this);
        DisconnectAll<GADocDeletePagesMessage>(*this);
        DisconnectAll<GADocMovePagesMessage>(*this);
        DisconnectAll<GADocDidChangePagesMessage>(*this);
        DisconnectAll<GADocReplacePagesMessage>(*this);
        DisconnectAll<GAOCDidChangeMessage>(*this);
    } catch (const GException&) {
        // The receivers' own destructors disconnect what is left.
    }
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
        visitor->VisitDocument(this);
    } catch (const GException&) {
        GExceptionHandler* handler = visitor->GetExceptionHandler();
        if (handler == nullptr) throw;
        handler->Handle();
    }
}

int32_t GODocument::MapPageIndex(int32_t index) const {
    return pageIndexMap == nullptr ? index : pageIndexMap->FromPageIndex(index);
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

void GODocument::UpdatePageCount() {
    try {
        pageCount = doc.GetRoot().GetDict(kPages).GetNumber(kCount).GetInt();
    } catch (const GAException&) {
    }
}

void GODocument::ClearCachedState(bool releaseFactoryCache) {
    outputIntents.Clear();
    pageList.clear();
    pageListGeneration = -1;
    pageOrder.Clear();
    for (GOPageParentMemo& memo : parentBoxMemos) memo = GOPageParentMemo();
    xmpStream.Reset();
    parsedXMP.reset();
    dpartTree = nullptr;
    if (ocProperties) {
        try {
            if (ocProperties->GetImp()->HasLostAllGroups()) doc.GetRoot().Remove(kOCProperties);
        } catch (const GException&) {
        }
        ReleaseOCProperties();
    }
    pinnedPages.SetSize(0);
    PurgeUnusedPages();
    pageCount = -1;
    if (releaseFactoryCache && GOObjectFactory::GetInstance() != nullptr)
        GOObjectFactory::GetInstance()->ReleaseDocument(doc);
}

bool GODocument::NormalizePageTree() {
    if (pageTreeNormalized) return false;
    PageTreeNormalizer normalizer(doc);
    const bool changed = normalizer.Step(doc.GetRoot().GetDict(kPages), 0);
    pageTreeNormalized = true;
    return changed;
}

void GODocument::GetFormFields(GArray<GRef<GOInteractiveFormField>>& fields) {
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) {
        factory->GetInteractiveFormManager(doc)->GetFields(fields);
        return;
    }
    GOInteractiveFormManager(doc).GetFields(fields);
}

GRef<GODPartTree> GODocument::GetDPartTree() const {
    if (!dpartTree && doc.GetRoot().Has(kDPartRoot))
        dpartTree = GRef<GODPartTree>(new GODPartTree(doc, false));
    return dpartTree;
}

GRef<GODPartTree> GODocument::CreateDPartTree() {
    CheckPermissions(GOPermission::kModify);
    GRef<GODPartTree> tree(new GODPartTree(doc, true));
    dpartTree = tree;
    doc.GetRoot().Put(kDPartRoot, tree->GetRootDict());
    return tree;
}

void GODocument::RemoveDPartTree() {
    const GRef<GODPartTree> tree = GetDPartTree();
    if (!tree) return;
    CheckPermissions(GOPermission::kModify);
    if (GRef<GODPartNode> root = tree->GetRootNode()) {
        UpdatePageCount();
        root->DissolveKeepingPages(pageCount < 0 ? 0 : pageCount);
    }
    dpartTree = nullptr;
    doc.GetRoot().Remove(kDPartRoot);
}

GOOCProperties* GODocument::GetOCProperties(bool create) {
    LoadOCProperties(create);
    return ocProperties.get();
}

void GODocument::LoadOCProperties(bool create) {
    if (ocProperties) return;
    const GAObject found = doc.GetRoot().Get(kOCProperties);
    GOObjectImpFactory& factory = *GOObjectImpFactory::GetInstance();
    if (found.GetType() == kGADictType)
        ocProperties = std::make_unique<GOOCProperties>(doc, GADict(found), factory);
    else if (create)
        ocProperties = std::make_unique<GOOCProperties>(doc, factory);
}

void GODocument::ReleaseOCProperties() {
    if (ocLockCount <= 0) ocProperties.reset();
}

namespace {

// Two handles of one object.
bool SameObject(const GAObject& a, const GAObject& b) {
    return a.IsValid() && b.IsValid() && GAObjectKey(a) == GAObjectKey(b);
}

}  // namespace

GOXMPMetadata* GODocument::GetParsedXMPMetadata() {
    const GAObject entry = doc.GetRoot().Get(kMetadata);
    // A damaged packet stays unparsed (null) while the catalog keeps it.
    if (SameObject(entry, xmpStream)) return parsedXMP.get();
    parsedXMP.reset();
    xmpStream.Reset();
    if (entry.GetType() != kGAStreamType) return nullptr;
    GBuffer packet;
    GAStream(entry).GetData(packet);
    auto parsed = std::make_unique<GOXMPMetadata>();
    try {
        parsed->SetPacket(packet);
    } catch (const GOSimpleException&) {
        xmpStream = entry;
        return nullptr;
    }
    parsedXMP = std::move(parsed);
    xmpStream = entry;
    return parsedXMP.get();
}

GOXMPReadResult GODocument::GetXMPInfoValue(const GName& key, GString& text) {
    const GOXMPMetadata* meta = GetParsedXMPMetadata();
    if (meta == nullptr) return kGOXMPAbsent;
    if (!(key == kAuthor)) return GetXMPValueAsText(*meta, key, text);
    // Authors are an ordered list; an unordered one is read too.
    GArray<GString> authors;
    const GOXMPReadResult result = meta->GetSeq(GOXMPNamespaces::kDC, "creator", authors);
    if (result == kGOXMPWrongForm) meta->GetBag(GOXMPNamespaces::kDC, "creator", authors);
    text = JoinInfoList(authors);
    return result;
}

GString GODocument::GetInfoString(const GName& key) {
    GString text;
    GetXMPInfoValue(key, text);
    return text;
}

bool GODocument::GetWrittenXMPInfoValue(const GName& key, GOXMPReadResult& result, GString& text) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    const GOXMPMetadata* meta = factory == nullptr ? nullptr : factory->GetXMPMetadata(doc, false, false);
    if (meta == nullptr) return false;
    const GAObject entry = doc.GetRoot().Get(kMetadata);
    if (SameObject(entry, xmpStream)) return false;
    const GOInfoXMPMapping* row = nullptr;
    for (int i = 0; i < kGOInfoXMPMappingCount; ++i) {
        const GOInfoXMPMapping& candidate = GOInfoXMPMappings()[i];
        if (!(*candidate.key == key)) continue;
        if (row != nullptr) return false;
        row = &candidate;
    }
    if (row == nullptr || (row->kind != kGOXMPDate && row->kind != kGOXMPText)) return false;
    return meta->GetWrittenAnswer(entry, *row->ns, row->property, row->kind == kGOXMPDate, result, text);
}

bool GODocument::IsPDFVT() {
    GString version;
    GOXMPReadResult result = kGOXMPAbsent;
    if (!GetWrittenXMPInfoValue(kGTSPDFVTVersion, result, version))
        result = GetXMPInfoValue(kGTSPDFVTVersion, version);
    if (result != kGOXMPFound) return false;
    return version == GString("PDF/VT-1") || version == GString("PDF/VT-2");
}

bool GODocument::IsPDF2OrVT() {
    int32_t major = 0;
    int32_t minor = 0;
    GetVersion(major, minor);
    return major > 1 || IsPDFVT();
}

namespace {

constexpr int32_t kCouldNotAcquirePage = 1119000;

}  // namespace

int32_t GODocument::ToPageIndex(int32_t number) const {
    return pageIndexMap == nullptr ? number : pageIndexMap->ToPageIndex(number);
}

GRef<GOPage> GODocument::GetPage(int32_t number) {
    const int32_t k = ToPageIndex(number);
    try {
        auto cached = pageCache.find(k);
        if (cached != pageCache.end() && cached->second) return cached->second;
        PurgeUnusedPages();
        if (k < 0) throw GOSimpleException(kCouldNotAcquirePage);
        const GADict dict = FindPageDict(k);
        if (!dict.IsValid()) throw GOSimpleException(kCouldNotAcquirePage);
        GRef<GOPage> page(new GOPage(this, dict, k));
        page->SetStoredIndex(k);
        pageCache[k] = page;
        return page;
    } catch (const GAException&) {
        throw GOSimpleException(kCouldNotAcquirePage);
    }
}

GADict GODocument::FindPageDict(int32_t index) {
    if (IsPageListCurrent())
        return index >= 0 && static_cast<size_t>(index) < pageList.size()
                   ? pageList[static_cast<size_t>(index)]
                   : GADict();
    if (pageCount == -1) UpdatePageCount();
    GADict listed;
    if (pageOrder.FindKept(pageCount < 0 ? 0 : pageCount, index, listed)) return listed;
    const GADict root = doc.GetRoot().GetDict(kPages);
    if (pageOrder.Find(root, pageCount < 0 ? 0 : pageCount, index, listed)) return listed;
    return GOPageTree::FindPage(root, pageCount < 0 ? 0 : pageCount, index, nullptr);
}

int32_t GODocument::GetPageIndexOfDict(const GADict& page) {
    const int64_t index = GOPageTree::IndexOfPage(page);
    return index > INT32_MAX ? INT32_MAX : static_cast<int32_t>(index);
}

GAObject GODocument::LookupNameTree(const GADict& root, const GBuffer& key) {
    GOPageTree::VisitedSet seen;
    GADict node = root;
    for (int32_t depth = 0;; ++depth) {
        seen.Enter(node, depth);
        if (node.Has(kNames)) break;
        // A node with neither Names nor Kids ends the lookup.
        if (node.Get(kKids).GetType() != kGAArrayType) return GAObject();
        const GAArray kids = node.GetArray(kKids);
        bool descended = false;
        for (int32_t i = 0; i < kids.GetCount(); ++i) {
            const GADict kid = kids.GetDict(i);
            const GBuffer upper = kid.GetArray(kLimits).GetString(1).GetBytes();
            if (!(upper < key)) {
                node = kid;
                descended = true;
                break;
            }
        }
        if (!descended) return GAObject();
    }
    const GAArray names = node.GetArray(kNames);
    const int32_t pairs = names.GetCount() / 2;
    for (int32_t i = 0; i < pairs; ++i) {
        const GAObject name = names.Get(2 * i);
        if (name.GetType() == kGAStringType && GAString(name).GetBytes() == key) return names.Get(2 * i + 1);
    }
    return GAObject();
}

GRef<GOPage> GODocument::GetPageForDestination(const GAObject& destination) {
    GAObject target;
    const GADict root = doc.GetRoot();
    switch (destination.GetType()) {
        case kGAArrayType:
            target = destination;
            break;
        case kGANameType:
            if (root.Has(kDests)) {
                GName name;
                name.Assign(GAName(destination).GetBytes());
                target = root.GetDict(kDests).Get(name);
            }
            break;
        case kGAStringType:
            if (root.Has(kNames) && root.GetDict(kNames).Has(kDests))
                target =
                    LookupNameTree(root.GetDict(kNames).GetDict(kDests), GAString(destination).GetBytes());
            break;
        default:
            break;
    }
    if (!target.IsValid() || target.GetType() == kGANullType) return nullptr;
    if (target.GetType() == kGADictType) target = GADict(target).GetArray(kD);
    if (target.GetType() != kGAArrayType || GAArray(target).GetCount() == 0) return nullptr;
    const GAObject first = GAArray(target).Get(0);
    if (first.GetType() != kGADictType || !GOPageTree::IsPage(GADict(first))) return nullptr;
    const GADict dict(first);
    const int32_t index = GetPageIndexOfDict(dict);
    // One page has one live object: the cached one when there is one.
    auto cached = pageCache.find(index);
    if (cached != pageCache.end() && cached->second &&
        GOPageTree::IsSameObject(cached->second->GetDict(), dict))
        return cached->second;
    GRef<GOPage> page(new GOPage(this, dict, index));
    if (cached == pageCache.end()) pageCache[index] = page;
    return page;
}

void GODocument::PurgeUnusedPages() {
    if (pageIndexMap != nullptr) return;
    ++cacheWalks;
    for (auto it = pageCache.begin(); it != pageCache.end();) {
        const GRef<GOPage>& page = it->second;
        if (!page || page->GetRefCount() != 1 || pinnedPages.Contains(it->first)) {
            ++it;
            continue;
        }
        try {
            page->NotifyReleased();
        } catch (const GException&) {
            // A receiver's failure does not keep the page.
        }
        it = pageCache.erase(it);
    }
    --cacheWalks;
}

void GODocument::RemoveCachedPage(int32_t index) { pageCache.erase(index); }

int32_t GODocument::GetPageCount() {
    if (pageCount == -1) UpdatePageCount();
    const int32_t hidden = pageIndexMap == nullptr ? 0 : pageIndexMap->GetHiddenPageCount();
    return pageCount - hidden;
}

GADict GODocument::GetPageDict(int32_t index) {
    const int32_t k = ToPageIndex(index);
    auto cached = pageCache.find(k);
    if (cached != pageCache.end() && cached->second) return cached->second->GetDict();
    return FindPageDict(k);
}

void GODocument::PinPage(int32_t index) { pinnedPages.Append(ToPageIndex(index)); }

void GODocument::UnpinPage(int32_t index) { pinnedPages.Remove(ToPageIndex(index)); }

void GODocument::SetPDFVersion(int32_t major, int32_t minor) {
    CheckPermissions(GOPermission::kModify);
    doc.SetVersion(major, minor);
}
