#include "variables/engine/GvOperatorGraph.h"

#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"

namespace {

const GvOperatorList kEmptyList;

// Removes every occurrence of op from list, scanning from the end.
int32_t RemoveFrom(GvOperatorList& list, const GvOperatorPtr& op) {
    int32_t removed = 0;
    for (int32_t i = list.GetCount(); i-- > 0;) {
        if (list[i] == op) {
            list.RemoveAt(i);
            ++removed;
        }
    }
    return removed;
}

GvOperatorPtr CloneOf(const GvOperatorPtr& op) { return GvOperatorPtr(op->Clone()); }

// A step of CopySubtree: the source, its copy and the copy's child list.
struct CopyFrame {
    GvOperatorPtr source;
    GvOperatorPtr copy;
    GvOperatorList list;
    int32_t next = 0;
};

// A step of MakeTree's walk.
struct WalkFrame {
    GvOperatorPtr op;
    int32_t next = 0;
};

}  // namespace

GvOperatorGraph::GvOperatorGraph(const GvOperatorGraph& other) : GSubjectT<>(), entries(other.entries) {}

GvOperatorGraph& GvOperatorGraph::operator=(const GvOperatorGraph& other) {
    if (this != &other) {
        entries = other.entries;
        Changed();
    }
    return *this;
}

GvOperatorGraph::~GvOperatorGraph() = default;

void GvOperatorGraph::BeginChanges() { ++suspendCount; }

void GvOperatorGraph::EndChanges() {
    if (suspendCount <= 0) return;
    if (--suspendCount == 0 && pending) {
        pending = false;
        NotifyObservers();
    }
}

void GvOperatorGraph::Changed() {
    layout.reset();
    if (suspendCount > 0) {
        pending = true;
        return;
    }
    pending = false;
    NotifyObservers();
}

const GvOperatorList& GvOperatorGraph::GetChildren(const GvOperatorPtr& op) const {
    const GvOperatorList* list = entries.Find(op);
    return list ? *list : kEmptyList;
}

GvOperatorPtr GvOperatorGraph::GetChild(const GvOperatorPtr& parent, int32_t index) const {
    const GvOperatorList* list = entries.Find(parent);
    if (!list || index < 0 || index >= list->GetCount()) return nullptr;
    return (*list)[index];
}

GvOperatorPtr GvOperatorGraph::GetChild(const GvOperatorPosition& position) const {
    return GetChild(position.parent, position.index);
}

bool GvOperatorGraph::IsChild(const GvOperatorPtr& op) const {
    bool found = false;
    entries.ForEach([&](const GvOperatorPtr&, const GvOperatorList& list) {
        found = list.Contains(op);
        return !found;
    });
    return found;
}

void GvOperatorGraph::GetParents(const GvOperatorPtr& op, GvOperatorSet& out) const {
    out.RemoveAll();
    if (!op) return;
    entries.ForEach([&](const GvOperatorPtr& key, const GvOperatorList& list) {
        if (list.Contains(op)) out.Insert(key);
    });
}

GvOperatorPtr GvOperatorGraph::GetParent(const GvOperatorPtr& op) const {
    GvOperatorSet parents;
    GetParents(op, parents);
    if (parents.GetCount() != 1) return nullptr;
    GvOperatorPtr parent;
    parents.ForEach([&](const GvOperatorPtr& key) { parent = key; });
    return parent;
}

GvOperatorPosition GvOperatorGraph::GetPosition(const GvOperatorPtr& op) const {
    GvOperatorPtr parent = GetParent(op);
    if (!parent) return {};
    const GvOperatorList& list = GetChildren(parent);
    int32_t index = -1;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] != op) continue;
        if (index >= 0) return {};
        index = i;
    }
    if (index < 0) return {};
    return {parent, index};
}

const std::shared_ptr<const GvOperatorGraph::Layout>& GvOperatorGraph::GetLayout() const {
    if (layout) return layout;
    auto made = std::make_shared<Layout>();
    Layout& l = *made;
    l.numbers = GHashMap<const GvOperator*, int32_t>(entries.GetCount() * 2 + 5);
    auto number = [&](const GvOperatorPtr& op) {
        if (const int32_t* known = l.numbers.Find(op.get())) return *known;
        const int32_t n = l.ops.GetCount();
        l.numbers.Set(op.get(), n);
        l.ops.Append(op);
        l.nodes.Append(Layout::Node{op.get(), -1, 0});
        return n;
    };
    auto expand = [&](int32_t n) {
        l.nodes[n].first = l.children.GetCount();
        const GvOperatorList* list = entries.Find(l.ops[n]);
        if (!list) return;
        l.nodes[n].count = list->GetCount();
        for (const GvOperatorPtr& child : *list) l.children.Append(child ? number(child) : -1);
    };
    // Numbered depth first from each start in the order an evaluation goes,
    // so that its values lie near each other.
    GArray<int32_t> stack;
    auto walk = [&](const GvOperatorPtr& start) {
        const int32_t n = number(start);
        if (l.nodes[n].first >= 0) return;
        expand(n);
        stack.Append(n);
        while (!stack.IsEmpty()) {
            const int32_t at = stack[stack.GetCount() - 1];
            stack.RemoveLast();
            for (int32_t k = l.nodes[at].count; k-- > 0;) {
                const int32_t child = l.children[l.nodes[at].first + k];
                if (child < 0 || l.nodes[child].first >= 0) continue;
                expand(child);
                stack.Append(child);
            }
        }
    };
    GSet<const GvOperator*> children(entries.GetCount() * 2 + 5);
    entries.ForEach([&](const GvOperatorPtr&, const GvOperatorList& list) {
        for (const GvOperatorPtr& child : list) {
            if (child) children.Insert(child.get());
        }
    });
    entries.ForEach([&](const GvOperatorPtr& key, const GvOperatorList&) {
        if (children.Find(key.get())) return;
        if (l.root >= 0 || l.severalRoots) {
            l.severalRoots = true;
            l.root = -1;
        } else {
            l.root = number(key);
        }
        walk(key);
    });
    // Keys that only cycles reach.
    entries.ForEach([&](const GvOperatorPtr& key, const GvOperatorList&) { walk(key); });
    layout = std::move(made);
    return layout;
}

GvOperatorPtr GvOperatorGraph::GetRoot() const {
    const Layout* l = GetLayout().get();
    if (l->severalRoots) throw GvException(GvMessage::kSeveralRoots);
    return l->root >= 0 ? l->ops[l->root] : nullptr;
}

GvOperatorList GvOperatorGraph::GetRoots() const {
    GvOperatorSet children;
    entries.ForEach([&](const GvOperatorPtr&, const GvOperatorList& list) {
        for (const GvOperatorPtr& child : list) {
            if (child) children.Insert(child);
        }
    });
    GvOperatorList roots;
    entries.ForEach([&](const GvOperatorPtr& key, const GvOperatorList&) {
        if (!children.Find(key)) roots.Append(key);
    });
    return roots;
}

GvOperatorList& GvOperatorGraph::EntryOf(const GvOperatorPtr& op, bool& added) {
    if (GvOperatorList* list = entries.Find(op)) {
        added = false;
        return *list;
    }
    added = true;
    return entries.Set(op, GvOperatorList());
}

void GvOperatorGraph::AddOperator(const GvOperatorPtr& op) {
    if (!op) return;
    bool added = false;
    EntryOf(op, added);
    if (added) Changed();
}

void GvOperatorGraph::AppendChild(const GvOperatorPtr& parent, const GvOperatorPtr& child) {
    if (!parent) return;
    bool added = false;
    EntryOf(parent, added).Append(child);
    Changed();
}

void GvOperatorGraph::InsertChild(const GvOperatorPtr& parent, int32_t index, const GvOperatorPtr& child) {
    if (!parent) return;
    bool added = false;
    GvOperatorList& list = EntryOf(parent, added);
    if (index < 0) index = 0;
    if (index > list.GetCount()) index = list.GetCount();
    list.InsertAt(index, child);
    Changed();
}

void GvOperatorGraph::SetChild(const GvOperatorPtr& parent, int32_t index, const GvOperatorPtr& child) {
    if (!child) {
        RemoveChild(parent, index);
        return;
    }
    if (!parent || index < 0) return;
    bool added = false;
    GvOperatorList& list = EntryOf(parent, added);
    while (list.GetCount() <= index) list.Append(nullptr);
    if (list[index] == child) {
        if (added) Changed();
        return;
    }
    GvOperatorPtr former = list[index];
    list[index] = child;
    RemoveIfOrphan(former);
    Changed();
}

void GvOperatorGraph::RemoveChild(const GvOperatorPtr& parent, int32_t index) {
    GvOperatorList* list = entries.Find(parent);
    if (!list || index < 0 || index >= list->GetCount()) return;
    GvOperatorPtr removed = (*list)[index];
    list->RemoveAt(index);
    RemoveIfOrphan(removed);
    Changed();
}

void GvOperatorGraph::RemoveReferences(const GvOperatorPtr& op) {
    int32_t removed = 0;
    entries.ForEach([&](const GvOperatorPtr&, GvOperatorList& list) { removed += RemoveFrom(list, op); });
    if (removed) Changed();
}

void GvOperatorGraph::RemoveIfOrphan(const GvOperatorPtr& op) {
    // A work list in list order instead of recursion, for long chains.
    GvOperatorList pending;
    pending.Append(op);
    for (int32_t next = 0; next < pending.GetCount(); ++next) {
        GvOperatorPtr candidate = pending[next];
        pending[next] = nullptr;
        if (!candidate || IsChild(candidate)) continue;
        GvOperatorList* list = entries.Find(candidate);
        if (!list) continue;
        GvOperatorList former = std::move(*list);
        entries.Remove(candidate);
        for (const GvOperatorPtr& child : former) pending.Append(child);
    }
}

void GvOperatorGraph::RemoveOperator(const GvOperatorPtr& op) {
    if (!op) return;
    GvOperatorPtr keep = op;
    bool changed = false;
    GvOperatorList former;
    if (GvOperatorList* list = entries.Find(keep)) {
        former = std::move(*list);
        entries.Remove(keep);
        changed = true;
    }
    entries.ForEach([&](const GvOperatorPtr&, GvOperatorList& list) {
        if (RemoveFrom(list, keep)) changed = true;
    });
    for (const GvOperatorPtr& child : former) RemoveIfOrphan(child);
    if (changed) Changed();
}

int32_t GvOperatorGraph::ReplaceEverywhere(const GvOperatorPtr& from, const GvOperatorPtr& to) {
    int32_t replaced = 0;
    entries.ForEach([&](const GvOperatorPtr&, GvOperatorList& list) {
        for (GvOperatorPtr& element : list) {
            if (element == from) {
                element = to;
                ++replaced;
            }
        }
    });
    return replaced;
}

void GvOperatorGraph::ReplaceOperator(const GvOperatorPtr& oldOp, const GvOperatorPtr& newOp) {
    if (!newOp) {
        RemoveOperator(oldOp);
        return;
    }
    if (!oldOp || oldOp == newOp) return;
    GvOperatorPtr keepOld = oldOp;
    bool changed = false;
    if (GvOperatorList* list = entries.Find(keepOld)) {
        GvOperatorList taken = std::move(*list);
        entries.Remove(keepOld);
        entries.Set(newOp, std::move(taken));
        changed = true;
    }
    if (ReplaceEverywhere(keepOld, newOp)) changed = true;
    if (changed) Changed();
}

void GvOperatorGraph::InsertOperator(const GvOperatorPosition& position, const GvOperatorPtr& newOp) {
    if (!position.parent || !newOp || position.index < 0) return;
    BeginChanges();
    try {
        const GvOperatorList* list = entries.Find(position.parent);
        if (list && position.index < list->GetCount()) AppendChild(newOp, (*list)[position.index]);
        SetChild(position.parent, position.index, newOp);
    } catch (...) {
        EndChanges();
        throw;
    }
    EndChanges();
}

void GvOperatorGraph::MergeAt(const GvOperatorPosition& position, const GvOperatorPtr& newOp) {
    GvOperatorPtr parent = position.parent;
    const int32_t i = position.index;
    GvOperatorList* list = entries.Find(parent);
    if (!list || i < 0 || i >= list->GetCount()) {
        ReplaceOperator(parent, newOp);
        return;
    }
    GvOperatorPtr child = (*list)[i];
    if (!child) {
        list->RemoveAt(i);
        ReplaceOperator(parent, newOp);
        return;
    }
    ReplaceEverywhere(parent, newOp);
    ReplaceEverywhere(child, newOp);
    GvOperatorList merged = *entries.Find(parent);
    const GvOperatorList* grandchildren = entries.Find(child);
    if (grandchildren && !grandchildren->IsEmpty()) {
        merged[i] = (*grandchildren)[0];
        for (int32_t k = 1; k < grandchildren->GetCount(); ++k) merged.InsertAt(i + k, (*grandchildren)[k]);
    } else {
        merged.RemoveAt(i);
    }
    entries.Remove(parent);
    entries.Remove(child);
    entries.Set(newOp, std::move(merged));
    Changed();
}

GvOperatorPtr GvOperatorGraph::CopySubtree(const GvOperatorPtr& op) {
    BeginChanges();
    GHashMap<GvOperatorPtr, GvOperatorPtr> copies;
    // Depth-first with an explicit stack, so deep graphs need no deep calls.
    GvOperatorPtr result;
    try {
        if (op) {
            GArray<CopyFrame> stack;
            result = CloneOf(op);
            copies.Set(op, result);
            stack.Append(CopyFrame{op, result, GetChildren(op), 0});
            while (!stack.IsEmpty()) {
                CopyFrame& top = stack[stack.GetCount() - 1];
                if (top.next < top.list.GetCount()) {
                    GvOperatorPtr child = top.list[top.next];
                    if (!child) {
                        ++top.next;
                        continue;
                    }
                    if (const GvOperatorPtr* known = copies.Find(child)) {
                        top.list[top.next++] = *known;
                        continue;
                    }
                    GvOperatorPtr copy = CloneOf(child);
                    copies.Set(child, copy);
                    top.list[top.next] = copy;
                    GvOperatorList grand = GetChildren(child);
                    stack.Append(CopyFrame{child, copy, std::move(grand), 0});
                    continue;
                }
                if (!top.list.IsEmpty()) {
                    entries.Set(top.copy, top.list);
                    Changed();
                }
                stack.RemoveLast();
                if (!stack.IsEmpty()) ++stack[stack.GetCount() - 1].next;
            }
        }
    } catch (...) {
        EndChanges();
        throw;
    }
    EndChanges();
    return result;
}

void GvOperatorGraph::MakeTree() {
    GvOperatorPtr root = GetRoot();
    if (!root) return;
    bool cloned = false;
    GvOperatorSet visited;
    GvOperatorSet onPath;
    GArray<WalkFrame> stack;
    stack.Append(WalkFrame{root, 0});
    visited.Insert(root);
    onPath.Insert(root);
    while (!stack.IsEmpty()) {
        WalkFrame& top = stack[stack.GetCount() - 1];
        GvOperatorList* list = entries.Find(top.op);
        if (!list || top.next >= list->GetCount()) {
            onPath.Remove(top.op);
            stack.RemoveLast();
            continue;
        }
        GvOperatorPtr child = (*list)[top.next++];
        if (!child) continue;
        if (onPath.Find(child)) throw GvException(GvMessage::kCycle);
        if (visited.Find(child)) {
            GvOperatorPtr clone(child->Clone());
            if (const GvOperatorList* grand = entries.Find(child)) {
                GvOperatorList copy = *grand;
                entries.Set(clone, std::move(copy));
                list = entries.Find(top.op);
            }
            (*list)[top.next - 1] = clone;
            cloned = true;
            child = clone;
        }
        visited.Insert(child);
        onPath.Insert(child);
        stack.Append(WalkFrame{child, 0});
    }
    if (cloned) Changed();
}

void GvOperatorGraph::Clear() {
    if (entries.IsEmpty()) return;
    entries.RemoveAll();
    Changed();
}
