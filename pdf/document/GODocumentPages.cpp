#include "pdf/document/GODocumentPages.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageIndexMap.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GANativeTypePeek.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"

namespace {

using namespace GODocumentKey;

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
        if (depth > GODocumentPages::kMaxTreeDepth) throw GAExWrongObjectType();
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
            if (!inherits && depth < GODocumentPages::kMaxTreeDepth && IsLeaf(kids, i)) continue;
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

GODocumentPages::GODocumentPages(GODocument& document) : document(document) {}

GODocumentPages::~GODocumentPages() = default;

int32_t GODocumentPages::MapPageIndex(int32_t index) const {
    return indexMap == nullptr ? index : indexMap->FromPageIndex(index);
}

int32_t GODocumentPages::ToPageIndex(int32_t number) const {
    return indexMap == nullptr ? number : indexMap->ToPageIndex(number);
}

int32_t GODocumentPages::InsertionIndex(int32_t number) const {
    const int32_t index = ToPageIndex(number);
    if (index >= 0 || indexMap == nullptr) return index;
    int32_t last = -1;
    for (int32_t n = number - 1; n >= 0; --n) {
        last = ToPageIndex(n);
        if (last >= 0) break;
    }
    return last + 1;
}

void GODocumentPages::UpdateCount() {
    try {
        const GADict root = document.GetGADoc().GetRoot().GetDict(kPages);
        const GAObject value = root.Get(kCount);
        if (value.GetType() == kGANumberType) {
            const GANumber number(value);
            const double n = number.GetValue();
            // A whole number the tree can hold; 0 only for a tree whose Kids
            // hold nothing.
            if (n >= 0 && n <= INT32_MAX && n == static_cast<double>(number.GetInt64()) &&
                (n > 0 || root.Get(kKids).GetType() != kGAArrayType ||
                 root.GetArray(kKids).GetCount() == 0)) {
                count = static_cast<int32_t>(n);
                countedTree = false;
                return;
            }
        }
        CountTree(root, value);
    } catch (const GAException&) {
    }
}

void GODocumentPages::CountTree(const GADict& root, const GAObject& value) {
    std::vector<GADict> found;
    GOPageTree::CollectPages(root, found, nullptr, false);
    const size_t held = std::min<size_t>(found.size(), INT32_MAX);
    std::string said = "no number";
    if (value.GetType() == kGANumberType) {
        std::ostringstream text;
        text.precision(15);
        text << GANumber(value).GetValue();
        said = text.str();
    } else if (!value.IsValid() || value.GetType() == kGANullType) {
        said = "absent";
    }
    if (auto* native = dynamic_cast<GADocNativeImp*>(document.GetGADoc().GetDocImp())) {
        native->GetWritableReadLog().Add(GAReadWarning::kPageCount,
                                         root.IsIndirect() ? static_cast<int32_t>(root.GetObjectNumber()) : 0,
                                         root.IsIndirect() ? root.GetGenerationNumber() : 0,
                                         GBuffer(("the page tree's Count is " + said + " and it holds " +
                                                  std::to_string(held) + " pages: they are counted")
                                                     .c_str()));
    }
    // The pages are found in this list from now on: the Counts of the nodes
    // below cannot be trusted either.
    pageList = std::move(found);
    pageListGeneration = document.GetImp()->GetTreeGeneration();
    countedTree = true;
    count = static_cast<int32_t>(held);
}

int32_t GODocumentPages::GetCount() {
    if (count == -1) UpdateCount();
    const int32_t hidden = indexMap == nullptr ? 0 : indexMap->GetHiddenPageCount();
    return count - hidden;
}

bool GODocumentPages::NormalizeTree() {
    if (treeNormalized) return false;
    const GADoc& doc = document.GetGADoc();
    PageTreeNormalizer normalizer(doc);
    const bool changed = normalizer.Step(doc.GetRoot().GetDict(kPages), 0);
    treeNormalized = true;
    return changed;
}

GRef<GOPage> GODocumentPages::GetPage(int32_t number) {
    const int32_t k = ToPageIndex(number);
    try {
        auto cached = cache.find(k);
        if (cached != cache.end() && cached->second) return cached->second;
        PurgeUnusedPages();
        if (k < 0) throw GOSimpleException(GOExceptionCode::kCouldNotAcquirePage);
        const GADict dict = FindPageDict(k);
        if (!dict.IsValid()) throw GOSimpleException(GOExceptionCode::kCouldNotAcquirePage);
        GRef<GOPage> page(new GOPage(&document, dict, k));
        page->SetStoredIndex(k);
        cache[k] = page;
        return page;
    } catch (const GAException&) {
        throw GOSimpleException(GOExceptionCode::kCouldNotAcquirePage);
    }
}

GADict GODocumentPages::FindPageDict(int32_t index) {
    if (IsPageListCurrent())
        return index >= 0 && static_cast<size_t>(index) < pageList.size()
                   ? pageList[static_cast<size_t>(index)]
                   : GADict();
    if (count == -1) UpdateCount();
    GADict listed;
    if (pageOrder.FindKept(count < 0 ? 0 : count, index, listed)) return listed;
    const GADict root = document.GetGADoc().GetRoot().GetDict(kPages);
    if (pageOrder.Find(root, count < 0 ? 0 : count, index, listed)) return listed;
    return GOPageTree::FindPage(root, count < 0 ? 0 : count, index, nullptr);
}

int32_t GODocumentPages::GetPageIndexOfDict(const GADict& page) {
    const int64_t index = GOPageTree::IndexOfPage(page);
    return index > INT32_MAX ? INT32_MAX : static_cast<int32_t>(index);
}

GAObject GODocumentPages::LookupNameTree(const GADict& root, const GBuffer& key) {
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

GRef<GOPage> GODocumentPages::GetPageForDestination(const GAObject& destination) {
    GAObject target;
    const GADict root = document.GetGADoc().GetRoot();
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
    auto cached = cache.find(index);
    if (cached != cache.end() && cached->second && GOPageTree::IsSameObject(cached->second->GetDict(), dict))
        return cached->second;
    GRef<GOPage> page(new GOPage(&document, dict, index));
    if (cached == cache.end()) cache[index] = page;
    return page;
}

void GODocumentPages::PurgeUnusedPages() {
    if (indexMap != nullptr) return;
    ++cacheWalks;
    for (auto it = cache.begin(); it != cache.end();) {
        const GRef<GOPage>& page = it->second;
        if (!page || page->GetRefCount() != 1 || pins.Contains(it->first)) {
            ++it;
            continue;
        }
        try {
            page->NotifyReleased();
        } catch (const GException&) {
            // A receiver's failure does not keep the page.
        }
        it = cache.erase(it);
    }
    --cacheWalks;
}

GADict GODocumentPages::GetPageDict(int32_t index) {
    const int32_t k = ToPageIndex(index);
    auto cached = cache.find(k);
    if (cached != cache.end() && cached->second) return cached->second->GetDict();
    return FindPageDict(k);
}

void GODocumentPages::RemoveCachedPage(int32_t index) { cache.erase(index); }

void GODocumentPages::AddCachedPage(int32_t index, const GRef<GOPage>& page) { cache.emplace(index, page); }

void GODocumentPages::PinPage(int32_t index) { pins.Append(ToPageIndex(index)); }

void GODocumentPages::UnpinPage(int32_t index) { pins.Remove(ToPageIndex(index)); }

void GODocumentPages::ReleasePage(int32_t index) {
    GArray<int32_t> kept = pins;
    pins.Remove(index);
    while (pins.Contains(index)) pins.Remove(index);
    try {
        PurgeUnusedPages();
    } catch (...) {
        pins = kept;
        throw;
    }
    pins = kept;
}

void GODocumentPages::RekeyPages(const std::function<int32_t(int32_t)>& rule) {
    ++cacheWalks;
    std::unordered_map<int32_t, GRef<GOPage>> rekeyed;
    for (auto& entry : cache) {
        GRef<GOPage>& page = entry.second;
        const int32_t to = rule(entry.first);
        if (to < 0) {
            if (page && page->GetRefCount() == 1) {
                try {
                    page->NotifyReleased();
                } catch (const GException&) {
                    // A receiver's failure does not keep the page.
                }
            }
            // A page held elsewhere is no longer in the tree.
            if (page) page->SetStoredIndex(-1);
            continue;
        }
        if (page && to != entry.first) page->SetStoredIndex(to);
        rekeyed.emplace(to, std::move(page));
    }
    cache.swap(rekeyed);
    GArray<int32_t> moved;
    for (int32_t i = 0; i < pins.GetCount(); ++i) {
        const int32_t to = rule(pins[i]);
        if (to >= 0) moved.Append(to);
    }
    pins = moved;
    --cacheWalks;
}

bool GODocumentPages::IsPageListCurrent() const {
    const GODocumentImp* imp = document.GetImp();
    return pageListGeneration >= 0 && imp && pageListGeneration == imp->GetTreeGeneration();
}

bool GODocumentPages::EnsurePageList() {
    if (IsPageListCurrent()) return true;
    pageList.clear();
    pageListGeneration = -1;
    if (!GOPageTree::CollectPages(document.GetGADoc().GetRoot().GetDict(kPages), pageList, nullptr,
                                  !countedTree))
        return false;
    pageListGeneration = document.GetImp()->GetTreeGeneration();
    return true;
}

void GODocumentPages::AfterRemove(bool wasListed, int32_t index) {
    if (!wasListed || static_cast<size_t>(index) >= pageList.size()) return;
    pageList.erase(pageList.begin() + index);
    pageListGeneration = document.GetImp()->GetTreeGeneration();
}

void GODocumentPages::AfterMove(bool wasListed, int32_t to, int32_t from) {
    if (!wasListed || static_cast<size_t>(to) >= pageList.size() ||
        static_cast<size_t>(from) >= pageList.size())
        return;
    const GADict moved = pageList[static_cast<size_t>(from)];
    pageList.erase(pageList.begin() + from);
    pageList.insert(pageList.begin() + to, moved);
    pageListGeneration = document.GetImp()->GetTreeGeneration();
}

void GODocumentPages::ForgetOrder() {
    pageList.clear();
    pageListGeneration = -1;
    pageOrder.Clear();
    for (GOPageParentMemo& memo : parentBoxMemos) memo = GOPageParentMemo();
}

void GODocumentPages::ReleaseAll() {
    // Pinned pages are released too; their pins stay for the pages read again.
    const GArray<int32_t> kept = pins;
    pins.SetSize(0);
    try {
        PurgeUnusedPages();
    } catch (...) {
        pins = kept;
        throw;
    }
    pins = kept;
    count = -1;
}
