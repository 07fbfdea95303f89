#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "presets/database/GObservedTree.h"
#include "presets/database/GfmSortStrategy.h"

class GPathName;
class GfmFileDatabase;
struct GfmRootRecord;

// The sort modes of a file database and the strategies that keep its
// collections in order: 0 leaves the choice to each folder's sorting info
// (manual or alphabetic), any other mode is alphabetic order; a root may
// have a mode of its own. The database holds it and delegates to it.
class GfmDatabaseSorting {
public:
    GfmDatabaseSorting(GfmFileDatabase& database, GfmEntryTree& tree);
    GfmDatabaseSorting(const GfmDatabaseSorting&) = delete;
    GfmDatabaseSorting& operator=(const GfmDatabaseSorting&) = delete;

    int32_t GetDefaultSortMode() const { return defaultSortMode; }
    // Takes the mode and sorts every built root again, in one batch of the
    // tree's changes.
    void SetDefaultSortMode(int32_t mode);
    // Keeps a root's own mode, 2 removing it; true when the root's order
    // may change.
    bool SetRootSortMode(int32_t rootIndex, int32_t mode);
    int32_t GetSortMode(const GObservedTreePosition& position) const;
    std::unique_ptr<GfmSortStrategy> CreateSortStrategy(const GObservedTreePosition& position);
    GfmSortingInfo* GetSortingInfo(const GObservedTreePosition& position);
    // Sorts a node being built, which is not in the tree yet, by the mode of
    // its root.
    void SortNode(GfmRootRecord& record, GfmEntryNode& node, int32_t rootIndex);
    // Sorts every collection of the top-level node again; a failure leaves
    // that collection as it was.
    void SortRoot(int32_t topIndex);
    // The sorting information of a folder and its sub-folders follows it
    // from its old path in one root to its new path in another (or the same).
    void RekeySortingInfo(int32_t fromRoot, int32_t toRoot, const GPathName& from, const GPathName& to);

private:
    GfmFileDatabase& database;
    GfmEntryTree& tree;
    int32_t defaultSortMode = 0;
    std::unordered_map<int32_t, int32_t> rootSortModes;
};
