/*
 * Inserts, removes and moves pages in a document's page tree while keeping Kids, Parent and Count
 * in step. An insertion descends by page index, adds one to Count on the way back, and then climbs
 * from the new page to split nodes with too many kids. A removal first follows the page's Parent
 * links and walks the whole tree only when those do not hold up. A move edits just the two
 * branches below their last common node. The methods that edit the tree call TreeChanged before
 * they touch it.
 */
#include "pdf/document/GONativeDocumentImp.h"

#include "base/core/GArray.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOPage.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"

namespace {

using namespace GODocumentKey;
using GOPageTree::IsInnerNode;
using GOPageTree::IsSameObject;
using GOPageTree::LeafCount;

void SetCount(GADict& node, int64_t count) {
    node.Put(kCount, GANumber(node.GetDoc(), kGADirect, static_cast<double>(count)));
}

// The node comes without Count and Parent. Callers have to set Count, and Parent as well unless
// the node becomes the root.
GADict NewNode(const GADoc& doc) {
    GADict node(doc, kGAIndirect);
    node.Put(kType, GAName(doc, GODocumentValue::kPages, kGADirect));
    node.Put(kKids, GAArray(doc, kGADirect));
    return node;
}

// Sets both directions of the link but no Count; adjusting the counts up to the root is left to
// the caller.
void InsertKid(GADict& parent, int32_t at, GADict& kid) {
    GAArray kids = parent.GetArray(kKids);
    kids.Insert(at, kid);
    kid.Put(kParent, parent);
}

// The kid is fetched before its entry goes, so that its Parent can be cleared too. Counts are
// again the caller's business.
void RemoveKid(GADict& parent, int32_t at) {
    GAArray kids = parent.GetArray(kKids);
    GADict kid = kids.GetDict(at);
    kids.Remove(at);
    kid.Remove(kParent);
}

}  // namespace

GONativeDocumentImp::~GONativeDocumentImp() = default;

// Looked up afresh on each call, because RebalancePageTree may put a new root in place.
GADict GONativeDocumentImp::GetRoot() const { return GetDocument()->GetGADoc().GetRoot().GetDict(kPages); }

bool GONativeDocumentImp::FindPagePath(int32_t index, GOPageTreePath& path) {
    const GADict root = GetRoot();
    return GOPageTree::FindPage(root, LeafCount(root), index, &path).IsValid();
}

void GONativeDocumentImp::RemovePage(const GRef<GOPage>& page) {
    if (page) RemovePageDict(page->GetDict());
}

void GONativeDocumentImp::InsertNewPage(int32_t index, const GRect& mediaBox) {
    const GRef<GOPage> page(new GOPage(GetDocument(), mediaBox));
    InsertPage(index, page);
}

void GONativeDocumentImp::InsertPage(int32_t index, const GRef<GOPage>& page) {
    GODocument* document = GetDocument();
    document->Pages().PurgeUnusedPages();
    GADict dict = page->GetDict();
    InsertPageDict(index, dict);
}

void GONativeDocumentImp::InsertPageDict(int32_t index, GADict page) {
    TreeChanged();
    GADict root = GetRoot();
    // An empty tree gets fresh Kids; Kids that hold anything are kept,
    // whatever Count says.
    const GAObject kids = root.Get(kKids);
    if (kids.GetType() != kGAArrayType || GAArray(kids).GetCount() == 0) {
        root.Put(kKids, GAArray(root.GetDoc(), kGADirect));
        SetCount(root, 0);
    }
    GOPageTree::VisitedSet seen;
    InsertIntoPageTree(root, 0, page, index, seen, 0);
    // The page itself has no Kids to split, so the real work starts at its parent, the node that
    // just gained a kid.
    RebalancePageTree(page);
}

// pos is the number of pages that come before this node, so index can stay relative to the whole
// document at every level.
void GONativeDocumentImp::InsertIntoPageTree(GADict node, int64_t pos, GADict& page, int64_t index,
                                             GOPageTree::VisitedSet& seen, int32_t depth) {
    seen.Enter(node, depth);
    GAArray kids = node.GetArray(kKids);
    const int32_t n = kids.GetCount();
    int32_t at = n;
    for (int32_t i = 0; i < n; ++i) {
        const GADict kid = kids.GetDict(i);
        if (IsInnerNode(kid)) {
            const int64_t count = LeafCount(kid);
            // With <=, a page that falls between two subtrees becomes the last one of the left
            // subtree. For subtrees of 3 and 4 pages, index 3 goes to the end of the first, and
            // index 5 goes into the second with pos 3.
            if (index <= pos + count) {
                InsertIntoPageTree(kid, pos, page, index, seen, depth + 1);
                SetCount(node, LeafCount(node) + 1);
                return;
            }
            pos += count;
        } else {
            if (pos == index) {
                at = i;
                break;
            }
            ++pos;
        }
    }
    // If the loop found no page at index, at is still n and the page is appended; an index past
    // the last page ends here too.
    InsertKid(node, at, page);
    SetCount(node, LeafCount(node) + 1);
}

// Moves the last kMovedKids kids into a new sibling, or returns an invalid dictionary when the
// node is within kMaxKids. The sibling is not linked to any parent yet; RebalancePageTree does
// that.
GADict GONativeDocumentImp::SplitPageTreeNode(GADict& node) {
    GAArray kids = node.GetArray(kKids);
    const int32_t size = kids.GetCount();
    if (size <= kMaxKids) return GADict();
    GADict moved = NewNode(node.GetDoc());
    GAArray target = moved.GetArray(kKids);
    int64_t leaves = 0;
    for (int32_t step = 0; step < kMovedKids; ++step) {
        // The same position is read each time, because every removal slides the next kid into it.
        // If 4 of 10 kids were to move, position 6 would yield the former kids 6, 7, 8 and 9, in
        // order.
        GADict kid = kids.GetDict(size - kMovedKids);
        leaves += LeafCount(kid);
        kids.Remove(size - kMovedKids);
        target.Append(kid);
        kid.Put(kParent, moved);
    }
    SetCount(moved, leaves);
    // Stored counts can be lower than what the kids add up to, so the result is kept from going
    // below zero.
    const int64_t left = LeafCount(node) - leaves;
    SetCount(node, left < 0 ? 0 : left);
    return moved;
}

void GONativeDocumentImp::RebalancePageTree(GADict node) {
    GOPageTree::VisitedSet seen;
    int32_t depth = 0;
    for (;;) {
        seen.Enter(node, depth++);
        // A node without a Parent dictionary is taken as the root. It has no parent to receive the
        // split-off sibling, so a new root is made above both and becomes the catalog's Pages.
        if (node.Get(kParent).GetType() != kGADictType) {
            GADict added = SplitPageTreeNode(node);
            if (!added.IsValid()) return;
            GADoc doc = node.GetDoc();
            GADict root = NewNode(doc);
            SetCount(root, LeafCount(node) + LeafCount(added));
            GAArray kids = root.GetArray(kKids);
            kids.Append(node);
            kids.Append(added);
            node.Put(kParent, root);
            added.Put(kParent, root);
            doc.GetRoot().Put(kPages, root);
            return;
        }
        GADict parent = node.GetDict(kParent);
        if (node.Has(kKids)) {
            GADict added = SplitPageTreeNode(node);
            if (added.IsValid()) {
                // The sibling goes directly behind node, which preserves page order. The parent's
                // Count stays, as its pages were only regrouped, but it has one kid more and is
                // examined in the next round.
                const GAArray kids = parent.GetArray(kKids);
                int32_t at = 0;
                for (int32_t i = 0; i < kids.GetCount(); ++i) {
                    if (IsSameObject(kids.Get(i), node)) {
                        at = i + 1;
                        break;
                    }
                }
                InsertKid(parent, at, added);
            }
        }
        node = parent;
    }
}

bool GONativeDocumentImp::RemovePageDict(const GADict& page) {
    TreeChanged();
    // A false result comes before any edit, so the full walk starts on an unchanged tree.
    if (RemoveThroughParents(page)) return true;
    GOPageTree::VisitedSet seen;
    return RemoveFromPageTree(GetRoot(), page, seen, 0);
}

bool GONativeDocumentImp::RemoveThroughParents(const GADict& page) {
    // The page's Parent, when it lists the page, leads to the root without
    // a walk over the whole tree.
    const GAObject up = page.Get(kParent);
    if (up.GetType() != kGADictType || !IsInnerNode(GADict(up))) return false;
    GADict parent(up);
    const GAObject list = parent.Get(kKids);
    if (list.GetType() != kGAArrayType) return false;
    GAArray kids(list);
    int32_t at = kids.GetCount() - 1;
    while (at >= 0 && !IsSameObject(kids.Get(at), page)) --at;
    if (at < 0) return false;
    // The chain up must end at the root, without a cycle.
    GArray<GADict> chain;
    GOPageTree::VisitedSet seen;
    const GADict root = GetRoot();
    // Collects the nodes from the page's parent up to the root. Nothing is modified until the
    // whole chain has been verified.
    for (GADict node = parent;; node = node.GetDict(kParent)) {
        if (!seen.TryEnter(node, chain.GetCount())) return false;
        chain.Append(node);
        if (IsSameObject(node, root)) break;
        if (node.Get(kParent).GetType() != kGADictType) return false;
    }
    kids.Remove(at);
    for (int32_t level = 0; level < chain.GetCount(); ++level) {
        GADict node = chain[level];
        // With counts of 1 in the parent and 5 in the root, the parent drops to 0 and is unlinked,
        // and the root drops to 4. The root has no entry above it in the chain and so stays even
        // when empty.
        const int64_t left = LeafCount(node) - 1;
        SetCount(node, left < 0 ? 0 : left);
        // An emptied intermediate node leaves its parent, as the walk does.
        if (left <= 0 && level + 1 < chain.GetCount()) {
            GADict above = chain[level + 1];
            const GAArray aboveKids = above.GetArray(kKids);
            for (int32_t i = aboveKids.GetCount() - 1; i >= 0; --i) {
                if (IsSameObject(aboveKids.Get(i), node)) {
                    RemoveKid(above, i);
                    break;
                }
            }
        }
    }
    return true;
}

bool GONativeDocumentImp::RemoveFromPageTree(GADict node, const GADict& page, GOPageTree::VisitedSet& seen,
                                             int32_t depth) {
    seen.Enter(node, depth);
    GAArray kids = node.GetArray(kKids);
    bool found = false;
    for (int32_t i = 0; i < kids.GetCount() && !found; ++i) {
        const GAObject entry = kids.Get(i);
        if (IsSameObject(entry, page)) {
            kids.Remove(i);
            found = true;
        } else if (entry.GetType() == kGADictType && IsInnerNode(GADict(entry))) {
            GADict child(entry);
            if (RemoveFromPageTree(child, page, seen, depth + 1)) {
                found = true;
                // i still points at the child here, because the loop ends before advancing to
                // another entry's work.
                if (LeafCount(child) == 0) RemoveKid(node, i);
            }
        }
    }
    if (found) {
        const int64_t left = LeafCount(node) - 1;
        SetCount(node, left < 0 ? 0 : left);
    }
    return found;
}

void GONativeDocumentImp::MovePage(int32_t to, int32_t from) {
    TreeChanged();
    GOPageTreePath target;
    GOPageTreePath source;
    // Both paths are taken before anything changes, so both indexes refer to the order before the
    // move.
    if (!FindPagePath(to, target) || !FindPagePath(from, source)) return;
    if (target.IsEmpty() || source.IsEmpty() || to == from) return;
    GOPageTreeStep& t = target[target.GetCount() - 1];
    GOPageTreeStep& s = source[source.GetCount() - 1];
    GAArray sourceKids = s.node.GetArray(kKids);
    GADict page = sourceKids.GetDict(s.kid);
    const bool sameKids = IsSameObject(t.node, s.node);
    sourceKids.Remove(s.kid);
    int32_t at = t.kid;
    // Within one Kids array the removal has already closed the gap: moving A to 2 in A B C D
    // inserts at 2 of B C D and gives B C A D. Across nodes the target's kids have not shifted, so
    // a forward move must go behind the page found there: from A B | C D it gives B | C A D.
    if (!sameKids && to > from) at = t.kid + 1;
    InsertKid(t.node, at, page);
    // The node lost one kid and gained one, so no Count and no size changed.
    if (sameKids) return;
    // Finds the first level where the paths part. Nodes above it contain the page before and
    // after, so their counts already hold.
    int32_t d = 0;
    const int32_t levels = source.GetCount() < target.GetCount() ? source.GetCount() : target.GetCount();
    while (d < levels && IsSameObject(source[d].node, target[d].node)) ++d;
    for (int32_t level = source.GetCount() - 1; level >= d; --level) {
        GADict node = source[level].node;
        const int64_t count = LeafCount(node);
        if (count > 1) {
            SetCount(node, count - 1);
        } else if (level > 0) {
            GADict parent = source[level - 1].node;
            GAArray kids = parent.GetArray(kKids);
            // Looked up by identity, since inserting the page may have shifted the position stored
            // in the path when the target is this same parent.
            for (int32_t i = 0; i < kids.GetCount(); ++i) {
                if (IsSameObject(kids.Get(i), node)) {
                    RemoveKid(parent, i);
                    break;
                }
            }
        } else {
            SetCount(node, 0);
        }
    }
    for (int32_t level = d; level < target.GetCount(); ++level) {
        GADict node = target[level].node;
        SetCount(node, LeafCount(node) + 1);
    }
    RebalancePageTree(page);
}
