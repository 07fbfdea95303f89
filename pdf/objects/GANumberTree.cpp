#include "pdf/objects/GANumberTree.h"

#include <limits>
#include <unordered_set>
#include <vector>

#include "base/core/GArray.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectFactory.h"

namespace {

const GName kKids("Kids");
const GName kNums("Nums");
const GName kLimits("Limits");

}  // namespace

// The nodes of the descent in progress, and for whole-tree walks every node
// seen: meeting one again ends the walk.
struct GANumberTree::Walk {
    std::vector<const GAObjectImp*> path;
    std::unordered_set<const GAObjectImp*> seen;
    bool wholeTree = false;

    struct Step {
        Walk& walk;
        Step(Walk& w, const GADict& node) : walk(w) {
            const GAObjectImp* imp = node.GetImp();
            for (const GAObjectImp* on : walk.path) {
                if (on == imp) throw GAExWrongObjectType();
            }
            if (static_cast<int32_t>(walk.path.size()) >= kMaxDepth) throw GAExWrongObjectType();
            if (walk.wholeTree && !walk.seen.insert(imp).second) throw GAExWrongObjectType();
            walk.path.push_back(imp);
        }
        ~Step() { walk.path.pop_back(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
    };
};

GANumberTree::GANumberTree(const GADict& rootDict, const GADoc& owner) : root(rootDict), doc(owner) {
    if (!root.Has(kNums) && !root.Has(kKids)) root.Put(kNums, GAArray(Owner(), kGADirect));
}

GANumberTree::~GANumberTree() = default;

GADoc GANumberTree::Owner() const {
    if (doc.IsValid()) return doc;
    return root.GetDoc();
}

GAObject GANumberTree::Deref(const GAObject& object) const {
    if (!object.IsValid() || object.GetType() != kGAReferenceType) return object;
    const GADoc owner = Owner();
    if (!owner.IsValid()) throw GAExWrongObjectType();
    const auto* ref = static_cast<const GANativeIndirectReference*>(object.GetImp());
    return owner.GetObjectFactory().GetIndirectObject(static_cast<int32_t>(ref->GetTarget().GetNumber()),
                                                      ref->GetTarget().generation);
}

bool GANumberTree::IsArrayEntry(const GADict& node, const GName& key) const {
    const GAObject value = Deref(node.Get(key));
    return value.IsValid() && value.GetType() == kGAArrayType;
}

GAArray GANumberTree::ArrayOf(const GADict& node, const GName& key) const {
    return GAArray(Deref(node.Get(key)));
}

GADict GANumberTree::Child(const GAArray& kids, int32_t index) const {
    return GADict(Deref(kids.Get(index)));
}

namespace {

int32_t KeyAt(const GAArray& nums, int32_t index) { return nums.GetNumber(index).GetInt(); }

}  // namespace

int32_t GANumberTree::GetMinKey(const GADict& node, Walk& walk) const {
    Walk::Step step(walk, node);
    if (IsArrayEntry(node, kKids)) {
        GAArray kids = ArrayOf(node, kKids);
        return kids.GetCount() == 0 ? 0 : GetMinKey(Child(kids, 0), walk);
    }
    GAArray nums = ArrayOf(node, kNums);
    return nums.GetCount() < 2 ? 0 : KeyAt(nums, 0);
}

int32_t GANumberTree::GetMaxKey(const GADict& node, Walk& walk) const {
    Walk::Step step(walk, node);
    if (IsArrayEntry(node, kKids)) {
        GAArray kids = ArrayOf(node, kKids);
        return kids.GetCount() == 0 ? 0 : GetMaxKey(Child(kids, kids.GetCount() - 1), walk);
    }
    GAArray nums = ArrayOf(node, kNums);
    return nums.GetCount() < 2 ? 0 : KeyAt(nums, nums.GetCount() - 2);
}

void GANumberTree::UpdateLimits(const GADict& node, Walk& walk) const {
    if (!IsArrayEntry(node, kLimits)) return;
    GAArray limits = ArrayOf(node, kLimits);
    // The node itself is on the walk's path: min and max start a walk of
    // their own below it.
    Walk below;
    const int32_t low = GetMinKey(node, below);
    const int32_t high = GetMaxKey(node, below);
    (void)walk;
    const GADoc owner = Owner();
    if (limits.GetCount() < 1 || limits.Get(0).GetType() != kGANumberType || KeyAt(limits, 0) != low)
        limits.Put(0, GANumber(owner, kGADirect, low));
    if (limits.GetCount() < 2 || limits.Get(1).GetType() != kGANumberType || KeyAt(limits, 1) != high)
        limits.Put(1, GANumber(owner, kGADirect, high));
}

GADict GANumberTree::NewNode(bool withKids, bool withNums) const {
    const GADoc owner = Owner();
    GADict node(owner, kGAIndirect);
    GAArray limits(owner, kGADirect);
    limits.Append(GANumber(owner, kGADirect, 0));
    limits.Append(GANumber(owner, kGADirect, 0));
    node.Put(kLimits, limits);
    if (withKids) node.Put(kKids, GAArray(owner, kGADirect));
    if (withNums) node.Put(kNums, GAArray(owner, kGADirect));
    return node;
}

void GANumberTree::InsertInto(const GADict& node, int32_t key, const GAObject& value, Walk& walk) {
    Walk::Step step(walk, node);
    if (IsArrayEntry(node, kKids) && ArrayOf(node, kKids).GetCount() > 0) {
        GAArray kids = ArrayOf(node, kKids);
        int32_t best = 0;
        int64_t bestDistance = std::numeric_limits<int32_t>::max();
        for (int32_t i = 0; i < kids.GetCount(); ++i) {
            GADict child = Child(kids, i);
            int64_t distance = 0;
            if (IsArrayEntry(child, kLimits)) {
                GAArray limits = ArrayOf(child, kLimits);
                const int64_t low = KeyAt(limits, 0);
                const int64_t high = KeyAt(limits, 1);
                if (key > high) distance = key - high;
                if (key < low) distance = low - key;
            }
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
            if (distance == 0) break;
        }
        GADict child = Child(kids, best);
        InsertInto(child, key, value, walk);
        GADict sibling = SplitNode(child, walk);
        if (sibling.IsValid()) kids.Insert(best + 1, sibling);
    } else {
        // An inner node without children is filled as a leaf.
        if (!IsArrayEntry(node, kNums)) GADict(node).Put(kNums, GAArray(Owner(), kGADirect));
        GAArray nums = ArrayOf(node, kNums);
        bool done = false;
        for (int32_t i = 0; i + 1 < nums.GetCount(); i += 2) {
            const int32_t at = KeyAt(nums, i);
            if (at == key) {
                nums.Put(i + 1, value);
                done = true;
                break;
            }
            if (key < at) {
                nums.Insert(i, GANumber(Owner(), kGADirect, key));
                nums.Insert(i + 1, value);
                done = true;
                break;
            }
        }
        if (!done) {
            nums.Append(GANumber(Owner(), kGADirect, key));
            nums.Append(value);
        }
    }
    UpdateLimits(node, walk);
}

GADict GANumberTree::SplitNode(const GADict& node, Walk& walk) {
    if (IsArrayEntry(node, kKids)) {
        GAArray kids = ArrayOf(node, kKids);
        const int32_t n = kids.GetCount();
        if (n < kMaxKids) return GADict();
        GADict sibling = NewNode(true, false);
        GAArray moved = ArrayOf(sibling, kKids);
        for (int32_t i = 0; i < kSplitMove; ++i) {
            moved.Append(kids.Get(n - kSplitMove));
            kids.Remove(n - kSplitMove);
        }
        UpdateLimits(node, walk);
        UpdateLimits(sibling, walk);
        return sibling;
    }
    if (!IsArrayEntry(node, kNums)) return GADict();
    GAArray nums = ArrayOf(node, kNums);
    const int32_t n = nums.GetCount();
    if (n < kMaxNumEntries) return GADict();
    GADict sibling = NewNode(false, true);
    GAArray moved = ArrayOf(sibling, kNums);
    const int32_t h = n / 2;
    const int32_t from = 2 * h - 2 * kSplitMove;
    for (int32_t i = 0; i < kSplitMove; ++i) {
        GAObject k = nums.Get(from);
        GAObject v = nums.Get(from + 1);
        nums.Remove(from + 1);
        nums.Remove(from);
        moved.Append(k);
        moved.Append(v);
    }
    UpdateLimits(node, walk);
    UpdateLimits(sibling, walk);
    return sibling;
}

void GANumberTree::Insert(int32_t key, const GAObject& value) {
    Walk walk;
    InsertInto(root, key, value, walk);
    GADict sibling = SplitNode(root, walk);
    if (!sibling.IsValid()) return;
    if (IsArrayEntry(root, kNums)) {
        GAObject oldNums = Deref(root.Get(kNums));
        root.Remove(kNums);
        GADict first = NewNode(false, false);
        first.Put(kNums, oldNums);
        UpdateLimits(first, walk);
        GAArray kids(Owner(), kGADirect);
        kids.Append(first);
        kids.Append(sibling);
        root.Put(kKids, kids);
    } else {
        ArrayOf(root, kKids).Append(sibling);
    }
}

bool GANumberTree::OutsideLimits(const GADict& node, int32_t key) const {
    if (!IsArrayEntry(node, kLimits)) return false;
    GAArray limits = ArrayOf(node, kLimits);
    return key < KeyAt(limits, 0) || key > KeyAt(limits, 1);
}

bool GANumberTree::Find(const GADict& node, int32_t key, GAObject& value, Walk& walk) const {
    Walk::Step step(walk, node);
    if (OutsideLimits(node, key)) return false;
    if (IsArrayEntry(node, kKids)) {
        GAArray kids = ArrayOf(node, kKids);
        for (int32_t i = 0; i < kids.GetCount(); ++i) {
            if (Find(Child(kids, i), key, value, walk)) return true;
        }
        return false;
    }
    if (!IsArrayEntry(node, kNums)) return false;
    GAArray nums = ArrayOf(node, kNums);
    for (int32_t i = 0; i + 1 < nums.GetCount(); i += 2) {
        if (KeyAt(nums, i) == key) {
            value = nums.Get(i + 1);
            return true;
        }
    }
    return false;
}

bool GANumberTree::Get(int32_t key, GAObject& value) const {
    value = GANull();
    Walk walk;
    walk.wholeTree = true;
    return Find(root, key, value, walk);
}

bool GANumberTree::Has(int32_t key) const {
    GAObject value;
    return Get(key, value);
}

bool GANumberTree::RemoveFrom(const GADict& node, int32_t key, Walk& walk) {
    Walk::Step step(walk, node);
    if (OutsideLimits(node, key)) return false;
    if (IsArrayEntry(node, kKids)) {
        GAArray kids = ArrayOf(node, kKids);
        for (int32_t i = 0; i < kids.GetCount(); ++i) {
            GADict child = Child(kids, i);
            if (!RemoveFrom(child, key, walk)) continue;
            const bool hasKids = IsArrayEntry(child, kKids);
            const bool empty = hasKids ? ArrayOf(child, kKids).GetCount() == 0
                                       : !IsArrayEntry(child, kNums) || ArrayOf(child, kNums).GetCount() == 0;
            if (empty) kids.Remove(i);
            UpdateLimits(node, walk);
            return true;
        }
        return false;
    }
    if (!IsArrayEntry(node, kNums)) return false;
    GAArray nums = ArrayOf(node, kNums);
    for (int32_t i = 0; i + 1 < nums.GetCount(); i += 2) {
        if (KeyAt(nums, i) == key) {
            nums.Remove(i + 1);
            nums.Remove(i);
            UpdateLimits(node, walk);
            return true;
        }
    }
    return false;
}

bool GANumberTree::Remove(int32_t key) {
    Walk walk;
    return RemoveFrom(root, key, walk);
}

void GANumberTree::CollectKeys(const GADict& node, GArray<int32_t>& out, Walk& walk) const {
    Walk::Step step(walk, node);
    if (IsArrayEntry(node, kKids)) {
        GAArray kids = ArrayOf(node, kKids);
        for (int32_t i = 0; i < kids.GetCount(); ++i) CollectKeys(Child(kids, i), out, walk);
        return;
    }
    if (!IsArrayEntry(node, kNums)) return;
    GAArray nums = ArrayOf(node, kNums);
    for (int32_t i = 0; i + 1 < nums.GetCount(); i += 2) out.Append(KeyAt(nums, i));
}

void GANumberTree::GetKeys(GArray<int32_t>& out) const {
    out.SetSize(0);
    Walk walk;
    walk.wholeTree = true;
    CollectKeys(root, out, walk);
}
