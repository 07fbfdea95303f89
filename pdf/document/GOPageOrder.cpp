#include "pdf/document/GOPageOrder.h"

#include <algorithm>

#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GAException.h"

bool GOPageOrder::Find(const GADict& tree, int64_t total, int64_t index, GADict& page) {
    const uint64_t now = GAChangeCount::GetTreeShape();
    if (stamp != now || !GOPageTree::IsSameObject(root, tree)) {
        if (tried) {
            constexpr int64_t kMaxThreshold = 1 << 24;
            const bool paid = usable && served * 16 >= static_cast<int64_t>(pages.size());
            threshold = paid ? kWalksBeforeOrder
                             : static_cast<int32_t>(std::min<int64_t>(int64_t(threshold) * 2, kMaxThreshold));
        }
        Clear();
        stamp = now;
        root = tree;
    }
    if (!tried) {
        if (++walks <= threshold) return false;
        tried = true;
        usable = Collect(tree, pages, nodes);
        // Reading the tree changes no object.
        if (GAChangeCount::GetTreeShape() != now) {
            Clear();
            return false;
        }
    }
    if (!usable) return false;
    return Serve(total, index, page);
}

bool GOPageOrder::FindKept(int64_t total, int64_t index, GADict& page) {
    if (!usable || stamp != GAChangeCount::GetTreeShape()) return false;
    return Serve(total, index, page);
}

bool GOPageOrder::Serve(int64_t total, int64_t index, GADict& page) {
    ++served;
    const int64_t end =
        total < static_cast<int64_t>(pages.size()) ? total : static_cast<int64_t>(pages.size());
    page = index >= 0 && index < end ? pages[static_cast<size_t>(index)] : GADict();
    return true;
}

bool GOPageOrder::ReadsNoFreeNumber(const GADict& node) {
    // The pages' Types are names already; an intermediate node's Type and
    // Count read as null where they name a free number.
    if (!GOPageTree::IsInnerNode(node)) return true;
    if (node.Has(GODocumentKey::kType) && node.Get(GODocumentKey::kType).GetType() == kGANullType)
        return false;
    return !node.Has(GODocumentKey::kCount) || node.Get(GODocumentKey::kCount).GetType() == kGANumberType;
}

void GOPageOrder::Clear() {
    pages.clear();
    nodes.clear();
    root = GADict();
    stamp = 0;
    walks = 0;
    served = 0;
    tried = false;
    usable = false;
}

bool GOPageOrder::Collect(const GADict& root, std::vector<GADict>& out, std::vector<GADict>& nodes) {
    try {
        if (GOPageTree::CollectPages(root, out, &nodes) && ReadsNoFreeNumber(root)) {
            bool read = true;
            for (const GADict& node : nodes) read = read && ReadsNoFreeNumber(node);
            if (read) return true;
        }
    } catch (const GAException&) {
    }
    out.clear();
    nodes.clear();
    return false;
}
