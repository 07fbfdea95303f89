#include "pdf/document/GOPageTree.h"

#include <algorithm>
#include <cstdint>

#include "pdf/document/GODocumentConstants.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectKey.h"

namespace GOPageTree {

using namespace GODocumentKey;

namespace {

bool TypeIs(const GAObject& type, const GBuffer& bytes) {
    return type.GetType() == kGANameType && GAName(type).IsEqual(bytes);
}

// IsInnerNode with the node's Type already read.
bool IsInner(const GADict& node, const GAObject& type) {
    const GAObjectType kind = type.GetType();
    if (kind == kGANameType) return GAName(type).IsEqual(GODocumentValue::kPages);
    return kind == kGANullType && node.Get(kKids).GetType() == kGAArrayType;
}

// LeafCount of an intermediate node.
int64_t InnerCount(const GADict& node) {
    const GAObject count = node.Get(kCount);
    if (count.GetType() != kGANumberType) return 0;
    const int64_t n = GANumber(count).GetInt64();
    return n < 0 ? 0 : n > INT32_MAX ? INT32_MAX : n;
}

std::pair<int64_t, const void*> Identity(const GAObject& node) {
    if (node.IsIndirect())
        return {(int64_t(node.GetObjectNumber()) << 16) | node.GetGenerationNumber(), nullptr};
    return {-1, node.GetImp()};
}

}  // namespace

bool IsInnerNode(const GADict& node) { return IsInner(node, node.Get(kType)); }

bool IsPage(const GADict& node) {
    const GAObject type = node.Get(kType);
    return !IsInner(node, type) && TypeIs(type, GODocumentValue::kPage);
}

bool IsSameObject(const GAObject& a, const GAObject& b) {
    return a.IsValid() && b.IsValid() && GAObjectKey(a) == GAObjectKey(b);
}

int64_t LeafCount(const GADict& node) { return IsInnerNode(node) ? InnerCount(node) : 1; }

void VisitedSet::Enter(const GAObject& node, int32_t depth) {
    if (!TryEnter(node, depth)) throw GAExWrongObjectType();
}

bool VisitedSet::TryEnter(const GAObject& node, int32_t depth) {
    if (depth > kMaxDepth) return false;
    const std::pair<int64_t, const void*> id = GOPageTree::Identity(node);
    for (int32_t i = 0; i < used; ++i) {
        if (firstNumbers[i] == id.first && firstImps[i] == id.second) return false;
    }
    if (used < kInPlace) {
        firstNumbers[used] = id.first;
        firstImps[used++] = id.second;
        return true;
    }
    // An indirect identity is (number << 16) | generation.
    const bool numbered = id.second == nullptr && id.first >= 0 && (id.first & 0xFFFF) == 0;
    const uint64_t number = numbered ? static_cast<uint64_t>(id.first) >> 16 : 0;
    const size_t word = static_cast<size_t>(number >> 6);
    const uint64_t bit = uint64_t(1) << (number & 63);
    if (numbered && word < numbers.size() && (numbers[word] & bit) != 0) return false;
    if (!more.empty() && more.count(id) != 0) return false;
    ++entered;
    if (numbered && static_cast<int64_t>(number) < kBitsAhead + 64 * entered) {
        if (word >= numbers.size()) numbers.resize(std::max(word + 1, numbers.size() * 2), 0);
        numbers[word] |= bit;
        return true;
    }
    more.insert(id);
    return true;
}

GADict FindPage(const GADict& root, int64_t total, int64_t k, GOPageTreePath* path) {
    if (k < 0) return GADict();
    VisitedSet visited;
    GADict node = root;
    GAArray kids;
    bool haveKids = false;
    int32_t depth = 0;
    int32_t i = 0;
    int64_t passed = 0;
    visited.Enter(node, depth);
    while (passed < total) {
        // One read of Type tells the node's kind and whether a leaf is a page.
        const GAObject type = node.Get(kType);
        if (!IsInner(node, type)) {
            if (!TypeIs(type, GODocumentValue::kPage)) throw GAExWrongObjectType();
            if (passed == k) return node;
            ++passed;
            ++i;
        } else {
            const int64_t count = InnerCount(node);
            if (passed + count <= k) {
                passed += count;
                ++i;
            } else {
                kids = node.GetArray(kKids);
                haveKids = true;
                ++depth;
                if (path != nullptr) path->Append(GOPageTreeStep{node, -1});
                i = 0;
            }
        }
        if (!haveKids || i >= kids.GetCount()) return GADict();
        node = kids.GetDict(i);
        visited.Enter(node, depth);
        if (path != nullptr) (*path)[path->GetCount() - 1].kid = i;
    }
    return GADict();
}

bool CollectPages(const GADict& root, std::vector<GADict>& pages, std::vector<GADict>* nodes,
                  bool checkCounts) {
    pages.clear();
    if (nodes) nodes->clear();
    VisitedSet visited;
    visited.Enter(root, 0);
    if (!IsInnerNode(root)) {
        if (!IsPage(root)) throw GAExWrongObjectType();
        pages.push_back(root);
        return true;
    }
    struct Level {
        GADict node;
        GAArray kids;
        int32_t next;
        size_t first;
    };
    std::vector<Level> stack;
    stack.push_back(Level{root, root.GetArray(kKids), 0, 0});
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next >= top.kids.GetCount()) {
            if (checkCounts && static_cast<int64_t>(pages.size() - top.first) != LeafCount(top.node)) {
                pages.clear();
                if (nodes) nodes->clear();
                return false;
            }
            stack.pop_back();
            continue;
        }
        const GADict kid = top.kids.GetDict(top.next++);
        const int32_t depth = static_cast<int32_t>(stack.size());
        // One read of Type tells the kid's kind and whether a leaf is a page.
        const GAObject type = kid.Get(kType);
        const bool inner = IsInner(kid, type);
        if (inner || nodes) visited.Enter(kid, depth);
        if (inner) {
            if (nodes) nodes->push_back(kid);
            stack.push_back(Level{kid, kid.GetArray(kKids), 0, pages.size()});
        } else {
            if (!TypeIs(type, GODocumentValue::kPage)) throw GAExWrongObjectType();
            pages.push_back(kid);
        }
    }
    return true;
}

int64_t IndexOfPage(const GADict& page) {
    VisitedSet visited;
    int64_t index = 0;
    GADict node = page;
    int32_t depth = 0;
    visited.Enter(node, depth);
    while (node.Get(kParent).GetType() == kGADictType) {
        const GADict parent = node.GetDict(kParent);
        visited.Enter(parent, ++depth);
        const GAArray kids = parent.GetArray(kKids);
        const int32_t n = kids.GetCount();
        int32_t at = 0;
        for (; at < n; ++at) {
            const GAObject kid = kids.Get(at);
            if (IsSameObject(kid, node)) break;
            index += kid.GetType() == kGADictType ? LeafCount(GADict(kid)) : 1;
        }
        if (at == n) throw GAExWrongObjectType();
        node = parent;
    }
    return index;
}

}  // namespace GOPageTree
