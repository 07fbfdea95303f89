#include "pdf/document/GODocument.h"

#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/io/GFileTypeRegistry.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectUtils.h"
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

bool IsName(const GAObject& value, const GBuffer& bytes) {
    return value.GetType() == kGANameType && GAName(value).GetBytes() == bytes;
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
        if (!IsName(node.GetName(kType), GODocumentValue::kPages)) return false;
        if (!visited.insert(NodeKey(node)).second) throw GAExWrongObjectType();
        const GAArray kids = node.GetArray(kKids);
        bool changed = false;
        const int32_t count = kids.GetCount();
        for (int32_t i = 0; i < count; ++i) {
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
    static GAObject Checked(const GADict& node, const GName& key) {
        if (&key == &kResources) return node.GetDict(key);
        if (&key == &kRotate) return node.GetNumber(key);
        return node.GetArray(key);
    }

    const GADoc& doc;
    std::set<std::pair<int64_t, const void*>> visited;
};

}  // namespace

GODocument::GODocument(int) : countedUser(true) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    doc.Open();
    EnsureCatalog();
    SetFileType(GFileTypeRegistry::FindByID(kPdfFileTypeID));
    Register();
}

GODocument::GODocument(const GPathName& path) : doc(path), countedUser(true) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    Register();
}

GODocument::GODocument(const GPathName& path, const GBuffer& password)
    : doc(path, password, true), countedUser(true) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    Register();
}

GODocument::GODocument(const GADoc& wrapped, int counted) : doc(wrapped), countedUser(counted != 0) {
    imp = GOObjectImpFactory::GetInstance()->CreateDocumentImp(this);
    if (countedUser) doc.Open();
    Register();
}

GODocument::~GODocument() {
    const bool last = Documents().Remove(doc);
    try {
        ClearCachedState(last);
        if (countedUser) doc.Close();
    } catch (const GException&) {
        // A destructor reports nothing; the document is gone either way.
    }
    imp.reset();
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
