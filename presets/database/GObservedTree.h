#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GMaybeOwned.h"
#include "base/core/GSubjectT.h"

// A tree of counted entries that is changed only by applying change records
// and tells its observers before (aspect 10) and after (aspect 11) every
// change, or once around a batch of changes. Positions are paths of child
// indexes from the root; the empty position is the root itself.

template <class T>
class GObservedTree;

using GObservedTreePosition = GArray<int32_t>;

template <class T>
class GObservedTreeNode {
public:
    explicit GObservedTreeNode(T entry = T()) : entry(std::move(entry)) {}
    GObservedTreeNode(const GObservedTreeNode&) = delete;
    GObservedTreeNode& operator=(const GObservedTreeNode&) = delete;
    // Children first, last to first, each with its subtree; the entry after
    // (children is the last member, and an array ends its elements from the
    // last).
    ~GObservedTreeNode() = default;

    GObservedTreeNode* GetParent() const { return parent; }
    T& GetEntry() { return entry; }
    const T& GetEntry() const { return entry; }
    void SetEntry(T value) { entry = std::move(value); }
    int32_t GetChildCount() const { return children.GetCount(); }
    GObservedTreeNode* GetChild(int32_t index) const { return children[index].get(); }
    // Takes a new last child; for filling a node before it enters a tree.
    void AdoptChild(std::unique_ptr<GObservedTreeNode> child) {
        child->parent = this;
        children.Append(std::move(child));
    }
    // Moves a child within this node without a change record; as a move in
    // the tree, a later target counts before the child is taken out.
    void MoveChild(int32_t from, int32_t to) {
        if (from == to) return;
        std::unique_ptr<GObservedTreeNode> child = std::move(children[from]);
        children.RemoveAt(from);
        children.InsertAt(from < to ? to - 1 : to, std::move(child));
    }
    // The node's index among its parent's children; -1 for none.
    int32_t GetIndex() const {
        if (!parent) return -1;
        for (int32_t i = 0; i < parent->children.GetCount(); ++i)
            if (parent->children[i].get() == this) return i;
        return -1;
    }

private:
    friend class GObservedTree<T>;
    GObservedTreeNode* parent = nullptr;
    T entry;
    GArray<std::unique_ptr<GObservedTreeNode>> children;
};

// A node, owned (it goes with the holder, with its subtree) or not.
template <class T>
using GObservedTreeNodeHolder = GMaybeOwned<GObservedTreeNode<T>>;

// One change request; during the notifications the record observers read.
template <class T>
struct GObservedTreeChange {
    enum Kind : int32_t { kNone = 0, kReplace = 1, kMove = 2, kInsert = 3, kRemove = 4, kReplaceRoot = 5 };

    GObservedTreeChange(int32_t kind, const GObservedTreePosition& source,
                        const GObservedTreePosition& target)
        : kind(kind), source(source), target(target), requestedTarget(target) {}
    GObservedTreeChange(const GObservedTreeChange&) = delete;
    GObservedTreeChange& operator=(const GObservedTreeChange&) = delete;

    int32_t kind;
    GObservedTreeNodeHolder<T> holder;
    GObservedTreePosition source;
    // A move adjusts the target for the removal of its source.
    GObservedTreePosition target;
    GObservedTreePosition requestedTarget;
};

template <class T>
class GObservedTree : public GSubjectT<> {
public:
    using Node = GObservedTreeNode<T>;
    using Holder = GObservedTreeNodeHolder<T>;
    using Change = GObservedTreeChange<T>;

    static constexpr int32_t kAspectBefore = 10;
    static constexpr int32_t kAspectAfter = 11;

    // A holder that refers to the node without owning it; empty for none.
    static Holder Borrowed(Node* node) { return node ? Holder(*node) : Holder(); }

    GObservedTree() : batchChange(Change::kReplaceRoot, GObservedTreePosition(), GObservedTreePosition()) {}

    void SetAnnounceBefore(bool value) { announceBefore = value; }
    bool GetAnnounceBefore() const { return announceBefore; }
    void SetReplaceInPlace(bool value) { replaceInPlace = value; }
    int32_t GetBatchDepth() const { return batchDepth; }

    Node* GetRoot() const { return rootHolder.Get(); }
    const Change* GetCurrentChange() const { return currentChange; }

    // The node at a position; the root for the empty one, none when an index
    // is out of range.
    Node* NodeAt(const GObservedTreePosition& position) const {
        Node* node = GetRoot();
        for (int32_t i = 0; node && i < position.GetCount(); ++i) {
            int32_t index = position[i];
            node = index >= 0 && index < node->children.GetCount() ? node->children[index].get() : nullptr;
        }
        return node;
    }

    // Appends the node's position to out; an index not found gives -1.
    void PathOf(const Node* node, GObservedTreePosition& out) const {
        GArray<int32_t> reversed;
        for (const Node* at = node; at && at->parent; at = at->parent) reversed.Append(at->GetIndex());
        for (int32_t i = reversed.GetCount(); i-- > 0;) out.Append(reversed[i]);
    }

    void Apply(Change& change) {
        if (replaceInPlace && change.kind == Change::kReplace) {
            ReplaceInPlace(change);
            return;
        }
        CurrentScope scope(*this, &change);
        if (announceBefore && batchDepth <= 0) Notify(kAspectBefore);
        switch (change.kind) {
            case Change::kReplace: {
                std::unique_ptr<Node> old = TakeOut(change.target);
                Insert(change.target, change.holder);
                change.holder = Holder(std::move(old));
                break;
            }
            case Change::kMove:
                Move(change.source, change.target);
                break;
            case Change::kInsert:
                Insert(change.target, change.holder);
                break;
            case Change::kRemove:
                change.holder = Holder(TakeOut(change.target));
                break;
            case Change::kReplaceRoot: {
                Node* fresh = change.holder.Get();
                // The same root again: only the ownership moves.
                if (fresh == rootHolder.Get()) rootHolder.Disown();
                change.holder.Disown();
                if (fresh) fresh->parent = nullptr;
                rootHolder = Holder(std::unique_ptr<Node>(fresh));
                break;
            }
            default:
                break;
        }
        if (batchDepth <= 0) Notify(kAspectAfter);
    }

    void BeginBatch() {
        if (announceBefore && batchDepth <= 0) {
            batchChange.holder = Borrowed(GetRoot());
            try {
                CurrentScope scope(*this, &batchChange);
                Notify(kAspectBefore);
            } catch (...) {
                batchChange.holder = Holder();
                throw;
            }
        }
        ++batchDepth;
    }

    void EndBatch() {
        int32_t before = batchDepth--;
        if (before > 1) return;
        if (batchDepth < 0) batchDepth = 0;
        if (!batchChange.holder.Get()) batchChange.holder = Borrowed(GetRoot());
        struct Clear {
            Holder& holder;
            ~Clear() { holder = Holder(); }
        } clear{batchChange.holder};
        CurrentScope scope(*this, &batchChange);
        Notify(kAspectAfter);
    }

    // Inserts the holder's node at the position (at least one index), taking
    // it over; the holder still refers to it. No notification.
    void Insert(const GObservedTreePosition& position, Holder& holder) {
        Node* parent = ParentOf(position);
        Node* node = holder.Get();
        const int32_t index = position[position.GetCount() - 1];
        // The place first: a failure to make it leaves the node with the
        // holder.
        parent->children.InsertAt(index, std::unique_ptr<Node>());
        holder.Disown();
        parent->children[index].reset(node);
        node->parent = parent;
    }

    // Moves the node at source to target, adjusting target for the removal
    // of the source; a target inside the moved subtree changes nothing.
    void Move(const GObservedTreePosition& source, GObservedTreePosition& target) {
        if (&source == &target || SamePosition(source, target)) return;
        if (source.GetCount() <= target.GetCount()) {
            int32_t k = 0;
            while (k < source.GetCount() && source[k] == target[k]) ++k;
            if (k == source.GetCount()) return;  // inside itself
            if (k == source.GetCount() - 1 && source[k] < target[k]) --target[k];
        }
        std::unique_ptr<Node> node = TakeOut(source);
        Node* parent = ParentOf(target);
        node->parent = parent;
        parent->children.InsertAt(target[target.GetCount() - 1], std::move(node));
    }

private:
    // Sets currentChange and puts the saved one back, also on exceptions.
    struct CurrentScope {
        CurrentScope(GObservedTree& tree, const Change* change) : tree(tree), saved(tree.currentChange) {
            tree.currentChange = change;
        }
        ~CurrentScope() { tree.currentChange = saved; }
        GObservedTree& tree;
        const Change* saved;
    };

    static bool SamePosition(const GObservedTreePosition& a, const GObservedTreePosition& b) {
        if (a.GetCount() != b.GetCount()) return false;
        for (int32_t i = 0; i < a.GetCount(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    Node* ParentOf(const GObservedTreePosition& position) const {
        Node* node = GetRoot();
        for (int32_t i = 0; i + 1 < position.GetCount(); ++i) node = node->children[position[i]].get();
        return node;
    }

    std::unique_ptr<Node> TakeOut(const GObservedTreePosition& position) {
        Node* parent = ParentOf(position);
        int32_t index = position[position.GetCount() - 1];
        std::unique_ptr<Node> node = std::move(parent->children[index]);
        parent->children.RemoveAt(index);
        node->parent = nullptr;
        return node;
    }

    void ReplaceInPlace(Change& change) {
        Node* fresh = change.holder.Get();
        Node* old = NodeAt(change.target);
        if (fresh && old && fresh->children.IsEmpty() && old->children.IsEmpty()) {
            Change scratch(Change::kNone, GObservedTreePosition(), GObservedTreePosition());
            scratch.target = change.target;
            CurrentScope scope(*this, &scratch);
            if (announceBefore && batchDepth <= 0) Notify(kAspectBefore);
            std::swap(fresh->entry, old->entry);
            if (batchDepth <= 0) Notify(kAspectAfter);
            return;
        }
        Change removal(Change::kRemove, GObservedTreePosition(), change.target);
        removal.requestedTarget = GObservedTreePosition();
        Apply(removal);
        Change insertion(Change::kInsert, GObservedTreePosition(), change.target);
        insertion.requestedTarget = GObservedTreePosition();
        insertion.holder = std::move(change.holder);
        Apply(insertion);
        change.holder = std::move(removal.holder);
    }

    Holder rootHolder;
    const Change* currentChange = nullptr;
    Change batchChange;
    int32_t batchDepth = 0;
    bool announceBefore = true;
    bool replaceInPlace = true;
};

// A depth-first walk from a start node: a stack of (node, index) pairs; the
// top one is the current position (child index for index >= 0, the node
// itself for -1, a start node not yet visited for -2).
template <class T>
class GObservedTreeIterator {
public:
    using Node = GObservedTreeNode<T>;

    explicit GObservedTreeIterator(Node* start) {
        if (start) stack.Append({start, -2});
    }

    // False exactly when the walk is over.
    bool Next() {
        if (stack.IsEmpty()) return false;
        Pair& top = stack[stack.GetCount() - 1];
        if (top.index == -2) {
            top.index = -1;
        } else if (top.index == -1) {
            if (top.node->GetChildCount() > 0)
                top.index = 0;
            else
                stack.RemoveLast();
        } else {
            Node* child = top.node->GetChild(top.index);
            if (child->GetChildCount() > 0)
                stack.Append({child, 0});
            else
                return NextSibling();
        }
        return !stack.IsEmpty();
    }

    // Skips the current child's subtree; from the start node itself, ends
    // the walk.
    bool NextSibling() {
        if (stack.IsEmpty()) return false;
        if (stack[stack.GetCount() - 1].index < 0) {
            stack.RemoveLast();
            return !stack.IsEmpty();
        }
        ++stack[stack.GetCount() - 1].index;
        while (!stack.IsEmpty() &&
               stack[stack.GetCount() - 1].index >= stack[stack.GetCount() - 1].node->GetChildCount()) {
            stack.RemoveLast();
            if (!stack.IsEmpty()) ++stack[stack.GetCount() - 1].index;
        }
        return !stack.IsEmpty();
    }

    // The current node, none when the walk is over or not begun.
    Node* GetCurrent() const {
        if (stack.IsEmpty()) return nullptr;
        const Pair& top = stack[stack.GetCount() - 1];
        if (top.index == -2) return nullptr;
        return top.index < 0 ? top.node : top.node->GetChild(top.index);
    }
    int32_t GetDepth() const { return stack.GetCount(); }

private:
    struct Pair {
        Node* node;
        int32_t index;
    };
    GArray<Pair> stack;
};
