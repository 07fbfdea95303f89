#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GSubjectT.h"
#include "variables/engine/GvOperator.h"

// A place in a graph: the parent and an index in its child list; an empty
// parent with index -1 is no place.
struct GvOperatorPosition {
    GvOperatorPtr parent;
    int32_t index = -1;
};

using GvOperatorList = GArray<GvOperatorPtr>;
using GvOperatorSet = GSet<GvOperatorPtr>;

// The operators of one variable with the ordered child list of each; the
// single operator that is nobody's child is the root. Every change is
// announced to the observers, once per bracket of changes.
class GvOperatorGraph : public GSubjectT<> {
public:
    GvOperatorGraph() = default;
    // Shares the operator instances; observers are not copied.
    GvOperatorGraph(const GvOperatorGraph& other);
    GvOperatorGraph& operator=(const GvOperatorGraph& other);
    ~GvOperatorGraph() override;

    void BeginChanges();
    void EndChanges();
    void Changed();

    // The child list, or a shared empty one.
    const GvOperatorList& GetChildren(const GvOperatorPtr& op) const;
    GvOperatorPtr GetChild(const GvOperatorPtr& parent, int32_t index) const;
    GvOperatorPtr GetChild(const GvOperatorPosition& position) const;
    bool IsChild(const GvOperatorPtr& op) const;
    bool HasEntry(const GvOperatorPtr& op) const { return entries.Find(op) != nullptr; }
    void GetParents(const GvOperatorPtr& op, GvOperatorSet& out) const;
    GvOperatorPtr GetParent(const GvOperatorPtr& op) const;
    GvOperatorPosition GetPosition(const GvOperatorPtr& op) const;
    // Empty without entries; throws GvException 4380109 for several roots.
    GvOperatorPtr GetRoot() const;
    GvOperatorList GetRoots() const;
    int32_t GetEntryCount() const { return entries.GetCount(); }

    void AddOperator(const GvOperatorPtr& op);
    void AppendChild(const GvOperatorPtr& parent, const GvOperatorPtr& child);
    void InsertChild(const GvOperatorPtr& parent, int32_t index, const GvOperatorPtr& child);
    void SetChild(const GvOperatorPtr& parent, int32_t index, const GvOperatorPtr& child);
    void RemoveChild(const GvOperatorPtr& parent, int32_t index);
    void RemoveReferences(const GvOperatorPtr& op);
    void RemoveOperator(const GvOperatorPtr& op);
    void ReplaceOperator(const GvOperatorPtr& oldOp, const GvOperatorPtr& newOp);
    void InsertOperator(const GvOperatorPosition& position, const GvOperatorPtr& newOp);
    void MergeAt(const GvOperatorPosition& position, const GvOperatorPtr& newOp);
    // A copy of the part below op, shared operators cloned once each.
    GvOperatorPtr CopySubtree(const GvOperatorPtr& op);
    // Clones operators reached more than once. Throws GvException 4380110
    // for a cycle, 4380109 for several roots.
    void MakeTree();
    void Clear();

    // The operators numbered densely with the numbers of their children: the
    // form evaluations read. Made on demand, kept until the next change.
    struct Layout {
        // One operator: where its children start in children, and how many.
        struct Node {
            GvOperator* op;
            int32_t first;
            int32_t count;
        };
        GArray<Node> nodes;
        // The handles of the nodes' operators, which keep them alive.
        GArray<GvOperatorPtr> ops;
        // Child numbers; -1 for an empty slot.
        GArray<int32_t> children;
        GHashMap<const GvOperator*, int32_t> numbers;
        int32_t root = -1;
        bool severalRoots = false;
    };
    const std::shared_ptr<const Layout>& GetLayout() const;

private:
    GvOperatorList& EntryOf(const GvOperatorPtr& op, bool& added);
    void RemoveIfOrphan(const GvOperatorPtr& op);
    // Replaces every occurrence in every list; the number replaced.
    int32_t ReplaceEverywhere(const GvOperatorPtr& from, const GvOperatorPtr& to);

    GHashMap<GvOperatorPtr, GvOperatorList> entries;
    // Until the next change (every change passes Changed).
    mutable std::shared_ptr<const Layout> layout;
    int32_t suspendCount = 0;
    bool pending = false;
};
