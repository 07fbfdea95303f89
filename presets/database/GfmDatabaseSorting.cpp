#include "presets/database/GfmDatabaseSorting.h"

#include <vector>

#include "base/core/GException.h"
#include "presets/database/GfmFileDatabase.h"

namespace {

GfmFileBase* EntryOf(const GfmEntryNode* node) { return node ? node->GetEntry().Get() : nullptr; }

}  // namespace

GfmDatabaseSorting::GfmDatabaseSorting(GfmFileDatabase& database, GfmEntryTree& tree)
    : database(database), tree(tree) {}

int32_t GfmDatabaseSorting::GetSortMode(const GObservedTreePosition& position) const {
    if (!position.IsEmpty()) {
        auto it = rootSortModes.find(position[0]);
        if (it != rootSortModes.end()) return it->second;
    }
    return defaultSortMode;
}

GfmSortingInfo* GfmDatabaseSorting::GetSortingInfo(const GObservedTreePosition& position) {
    GfmRootRecord* record = position.IsEmpty() ? nullptr : database.GetRootRecord(position[0]);
    GfmFileBase* entry = EntryOf(tree.NodeAt(position));
    if (!record || !entry) return nullptr;
    return &record->sortingInfo.GetOrCreate(entry->GetPath());
}

std::unique_ptr<GfmSortStrategy> GfmDatabaseSorting::CreateSortStrategy(
    const GObservedTreePosition& position) {
    GfmEntryNode* node = tree.NodeAt(position);
    if (!node) return nullptr;
    if (GetSortMode(position) == 0) {
        GfmSortingInfo* info = GetSortingInfo(position);
        if (info && info->GetSortMode() == GfmSortingInfo::kManual)
            return std::make_unique<GfmManualSortStrategy>(*node, &tree, *info);
    }
    return std::make_unique<GfmAlphabeticSortStrategy>(*node, &tree);
}

void GfmDatabaseSorting::SortNode(GfmRootRecord& record, GfmEntryNode& node, int32_t rootIndex) {
    // A node being built is not in the tree: its strategy works on it alone.
    const GfmFileBase* entry = EntryOf(&node);
    if (!entry) return;
    auto own = rootSortModes.find(rootIndex);
    const int32_t mode = own != rootSortModes.end() ? own->second : defaultSortMode;
    GfmSortingInfo* info = mode == 0 ? &record.sortingInfo.GetOrCreate(entry->GetPath()) : nullptr;
    if (info && info->GetSortMode() == GfmSortingInfo::kManual)
        GfmManualSortStrategy(node, nullptr, *info).Sort();
    else
        GfmAlphabeticSortStrategy(node, nullptr).Sort();
}

void GfmDatabaseSorting::SortRoot(int32_t topIndex) {
    std::vector<GfmEntryNode*> collections;
    GObservedTreeIterator<GRef<GfmFileBase>> walk(tree.GetRoot()->GetChild(topIndex));
    while (walk.Next()) {
        const GfmFileBase* entry = EntryOf(walk.GetCurrent());
        if (entry && entry->GetKind() == GfmEntryKind::Collection) collections.push_back(walk.GetCurrent());
    }
    for (GfmEntryNode* node : collections) {
        try {
            GObservedTreePosition position;
            tree.PathOf(node, position);
            if (std::unique_ptr<GfmSortStrategy> strategy = CreateSortStrategy(position)) strategy->Sort();
        } catch (const GException&) {
        }
    }
}

void GfmDatabaseSorting::SetDefaultSortMode(int32_t mode) {
    tree.BeginBatch();
    try {
        defaultSortMode = mode;
        for (int32_t i = 0; i < tree.GetRoot()->GetChildCount(); ++i) SortRoot(i);
    } catch (...) {
        try {
            tree.EndBatch();
        } catch (...) {
        }
        throw;
    }
    tree.EndBatch();
}

bool GfmDatabaseSorting::SetRootSortMode(int32_t rootIndex, int32_t mode) {
    auto it = rootSortModes.find(rootIndex);
    if (mode == 2) {
        if (it == rootSortModes.end()) return false;
        const int32_t removed = it->second;
        rootSortModes.erase(it);
        return removed != defaultSortMode;
    }
    if (it != rootSortModes.end() && it->second == mode) return false;
    const bool fresh = it == rootSortModes.end();
    rootSortModes[rootIndex] = mode;
    return !(fresh && mode == defaultSortMode);
}

void GfmDatabaseSorting::RekeySortingInfo(int32_t fromRoot, int32_t toRoot, const GPathName& from,
                                          const GPathName& to) {
    GfmRootRecord* source = database.GetRootRecord(fromRoot);
    GfmRootRecord* target = database.GetRootRecord(toRoot);
    if (source && target) source->sortingInfo.MoveFolder(from, to, target->sortingInfo);
}
