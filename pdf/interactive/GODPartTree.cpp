#include "pdf/interactive/GODPartTree.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectKey.h"

namespace {

const GName kDPartRoot("DPartRoot");
const GName kDPartRootNode("DPartRootNode");
const GName kDParts("DParts");
const GName kDPart("DPart");
const GName kStart("Start");
const GName kEnd("End");
const GName kType("Type");
const GName kPages("Pages");
const GName kKids("Kids");
const GName kDPM("DPM");
const GName kGTSManaged("GTS_Managed");
const GBuffer kPagesName("Pages");
const GBuffer kDPartRootName("DPartRoot");

constexpr int32_t kMaxPageTreeDepth = 256;

struct KeyHash {
    size_t operator()(const GAObjectKey& key) const { return key.Hash(); }
};
using ObjectSet = std::unordered_set<GAObjectKey, KeyHash>;

// The page dictionaries of the document in page order, each tree node
// visited once.
class PageList {
public:
    explicit PageList(const GADoc& doc) {
        const GAObject pages = GADoc(doc).GetRoot().Get(kPages);
        if (pages.GetType() == kGADictType) Walk(GADict(pages), 0);
    }

    // The page's index; -1 when it is no page of the tree.
    int32_t IndexOf(const GAObject& page) const {
        auto found = indexes.find(GAObjectKey(page));
        return found == indexes.end() ? -1 : found->second;
    }
    const GADict& Get(int32_t index) const { return pages[static_cast<size_t>(index)]; }
    int32_t GetCount() const { return static_cast<int32_t>(pages.size()); }

private:
    void Walk(const GADict& node, int32_t depth) {
        if (depth > kMaxPageTreeDepth || !visited.insert(GAObjectKey(node)).second)
            throw GAExWrongObjectType();
        const GAObject type = node.Get(kType);
        const GAObject kids = node.Get(kKids);
        const bool intermediate = type.GetType() == kGANameType ? GAName(type).GetBytes() == kPagesName
                                                                : kids.GetType() == kGAArrayType;
        if (!intermediate) {
            indexes.emplace(GAObjectKey(node), static_cast<int32_t>(pages.size()));
            pages.push_back(node);
            return;
        }
        if (kids.GetType() != kGAArrayType) return;
        const GAArray list(kids);
        const int32_t count = list.GetCount();
        for (int32_t i = 0; i < count; ++i) {
            const GAObject kid = list.Get(i);
            if (kid.GetType() == kGADictType) Walk(GADict(kid), depth + 1);
        }
    }

    std::vector<GADict> pages;
    std::unordered_map<GAObjectKey, int32_t, KeyHash> indexes;
    ObjectSet visited;
};

class Dissolver {
public:
    Dissolver(const GADoc& doc, int32_t pageCount) : pages(doc), pageCount(pageCount) {}

    void Dissolve(GADict node, int32_t depth) {
        if (depth > GODPartNode::kMaxDepth || !visited.insert(GAObjectKey(node)).second)
            throw GAExWrongObjectType();
        int32_t first = -1;
        int32_t last = -1;
        ObjectSet ranged;
        Range(node, first, last, depth, ranged);
        for (int32_t i = first < 0 ? 0 : first; i <= last && i < pageCount && i < pages.GetCount(); ++i)
            GADict(pages.Get(i)).Remove(kDPart);
        node.Remove(kStart);
        node.Remove(kEnd);
        const GAObject parts = node.Get(kDParts);
        if (parts.GetType() != kGAArrayType) return;
        GAArray groups(parts);
        for (int32_t g = groups.GetCount(); g-- > 0;) {
            const GAObject group = groups.Get(g);
            if (group.GetType() != kGAArrayType) continue;
            GAArray children(group);
            for (int32_t c = children.GetCount(); c-- > 0;) {
                const GAObject child = children.Get(c);
                if (child.GetType() != kGADictType) continue;
                Dissolve(GADict(child), depth + 1);
                children.Remove(c);
            }
        }
    }

private:
    // The pages a node covers: its own Start and End, else its children's.
    void Range(const GADict& node, int32_t& first, int32_t& last, int32_t depth, ObjectSet& ranged) {
        if (depth > GODPartNode::kMaxDepth) throw GAExWrongObjectType();
        const GAObject start = node.Get(kStart);
        if (start.GetType() == kGADictType) {
            const int32_t from = pages.IndexOf(start);
            const GAObject end = node.Get(kEnd);
            const int32_t to = end.GetType() == kGADictType ? pages.IndexOf(end) : from;
            if (from >= 0) Widen(first, last, from, to < from ? from : to);
            return;
        }
        const GAObject parts = node.Get(kDParts);
        if (parts.GetType() != kGAArrayType) return;
        const GAArray groups(parts);
        for (int32_t g = 0; g < groups.GetCount(); ++g) {
            const GAObject group = groups.Get(g);
            if (group.GetType() != kGAArrayType) continue;
            const GAArray children(group);
            for (int32_t c = 0; c < children.GetCount(); ++c) {
                const GAObject child = children.Get(c);
                if (child.GetType() == kGADictType && ranged.insert(GAObjectKey(child)).second)
                    Range(GADict(child), first, last, depth + 1, ranged);
            }
        }
    }

    static void Widen(int32_t& first, int32_t& last, int32_t from, int32_t to) {
        if (first < 0 || from < first) first = from;
        if (to > last) last = to;
    }

    PageList pages;
    int32_t pageCount;
    ObjectSet visited;
};

// Calls leaf on every node without DParts below node, depth first.
template <class Leaf>
void WalkLeaves(const GADict& node, int32_t depth, ObjectSet& visited, Leaf&& leaf) {
    if (depth > GODPartNode::kMaxDepth || !visited.insert(GAObjectKey(node)).second)
        throw GAExWrongObjectType();
    const GAObject parts = node.Get(kDParts);
    if (parts.GetType() != kGAArrayType) {
        leaf(node);
        return;
    }
    const GAArray groups(parts);
    for (int32_t g = 0; g < groups.GetCount(); ++g) {
        const GAObject group = groups.Get(g);
        if (group.GetType() != kGAArrayType) continue;
        const GAArray children(group);
        for (int32_t c = 0; c < children.GetCount(); ++c) {
            const GAObject child = children.Get(c);
            if (child.GetType() == kGADictType) WalkLeaves(GADict(child), depth + 1, visited, leaf);
        }
    }
}

}  // namespace

bool GODPartNode::GetPageRange(int32_t& first, int32_t& last) const {
    const GAObject start = dict.Get(kStart);
    if (start.GetType() != kGADictType) return false;
    const PageList pages(doc);
    first = pages.IndexOf(start);
    if (first < 0) return false;
    const GAObject end = dict.Get(kEnd);
    last = end.GetType() == kGADictType ? pages.IndexOf(end) : first;
    if (last < first) last = first;
    return true;
}

void GODPartNode::DropPage(int32_t offset) {
    int32_t first = 0;
    int32_t last = 0;
    if (!GetPageRange(first, last) || offset < 0 || offset > last - first) return;
    if (first == last) {
        dict.Remove(kStart);
        dict.Remove(kEnd);
        return;
    }
    const PageList pages(doc);
    if (offset == 0)
        dict.Put(kStart, pages.Get(first + 1));
    else if (offset == last - first)
        dict.Put(kEnd, pages.Get(last - 1));
}

void GODPartTree::RefreshManagedLeaves() {
    const GRef<GODPartNode> node = GetRootNode();
    if (!node) return;
    ObjectSet visited;
    WalkLeaves(node->GetDict(), 0, visited, [](GADict leaf) {
        const GAObject dpm = leaf.Get(kDPM);
        if (dpm.GetType() == kGADictType && GADict(dpm).Has(kGTSManaged)) GADict(dpm).Remove(kGTSManaged);
    });
}

void GODPartNode::DissolveKeepingPages(int32_t pageCount) {
    Dissolver dissolver(doc, pageCount);
    dissolver.Dissolve(dict, 0);
}

GODPartTree::GODPartTree(const GADoc& doc, bool create) : doc(doc) {
    GADict catalog = GADoc(doc).GetRoot();
    if (catalog.Has(kDPartRoot)) {
        root = catalog.GetDict(kDPartRoot);
    } else if (create) {
        root = GADict(doc, kGAIndirect);
        root.Put(kType, GAName(doc, kDPartRootName, kGADirect));
    }
}

GRef<GODPartNode> GODPartTree::GetRootNode() const {
    if (!root.IsValid()) return nullptr;
    const GAObject node = root.Get(kDPartRootNode);
    if (node.GetType() != kGADictType) return nullptr;
    return GRef<GODPartNode>(new GODPartNode(doc, GADict(node)));
}
