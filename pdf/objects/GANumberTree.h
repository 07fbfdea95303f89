#pragma once

#include <cstdint>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GAArray;
template <class T>
class GArray;

// A PDF number tree over its root dictionary: leaves hold sorted key-value
// pairs under Nums, inner nodes their children under Kids, non-root nodes
// their smallest and largest key under Limits. The tree in the document is
// the only copy. References to nodes are followed through doc when given.
// A node met twice on one walk (a cycle) ends it with GAExWrongObjectType.
class GANumberTree {
public:
    // A root with neither Nums nor Kids gets an empty Nums array.
    explicit GANumberTree(const GADict& root, const GADoc& doc = GADoc());
    virtual ~GANumberTree();
    GANumberTree(const GANumberTree&) = delete;
    GANumberTree& operator=(const GANumberTree&) = delete;

    void Insert(int32_t key, const GAObject& value);
    // value := the null object, then the key's value when present.
    bool Get(int32_t key, GAObject& value) const;
    bool Has(int32_t key) const;
    bool Remove(int32_t key);
    // Every key in tree order.
    void GetKeys(GArray<int32_t>& out) const;

    // Children per inner node and pairs per leaf before a split; a split
    // moves this many into a new sibling.
    static constexpr int32_t kMaxKids = 101;
    static constexpr int32_t kMaxNumEntries = 202;
    static constexpr int32_t kSplitMove = 50;
    // Deeper than this is taken as a cycle.
    static constexpr int32_t kMaxDepth = 64;

private:
    struct Walk;

    GAObject Deref(const GAObject& object) const;
    GADict Child(const GAArray& kids, int32_t index) const;
    GAArray ArrayOf(const GADict& node, const GName& key) const;
    bool IsArrayEntry(const GADict& node, const GName& key) const;
    int32_t GetMinKey(const GADict& node, Walk& walk) const;
    int32_t GetMaxKey(const GADict& node, Walk& walk) const;
    void UpdateLimits(const GADict& node, Walk& walk) const;
    GADict NewNode(bool withKids, bool withNums) const;
    void InsertInto(const GADict& node, int32_t key, const GAObject& value, Walk& walk);
    GADict SplitNode(const GADict& node, Walk& walk);
    bool Find(const GADict& node, int32_t key, GAObject& value, Walk& walk) const;
    bool RemoveFrom(const GADict& node, int32_t key, Walk& walk);
    void CollectKeys(const GADict& node, GArray<int32_t>& out, Walk& walk) const;
    bool OutsideLimits(const GADict& node, int32_t key) const;
    GADoc Owner() const;

    GADict root;
    GADoc doc;
};
