#include "presets/database/GfmDatabaseRoots.h"

#include <algorithm>

#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "presets/database/GfmDatabaseSorting.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmPaths.h"

namespace {

using Change = GfmEntryTree::Change;

std::string KeyOf(const GPathName& path) { return GfmPaths::Key(path); }

GfmFileBase* EntryOf(const GfmEntryNode* node) { return node ? node->GetEntry().Get() : nullptr; }

}  // namespace

GfmDatabaseRoots::GfmDatabaseRoots(GfmFileDatabase& database, GfmEntryTree& tree, GfmDatabaseSorting& sorting)
    : database(database), tree(tree), sorting(sorting) {}

GfmDatabaseRoots::~GfmDatabaseRoots() = default;

void GfmDatabaseRoots::InsertRootFolder(int32_t index, const GfmRootFolder& registration) {
    pendingRoots.Append(registration);
    registeredRoots.InsertAt(std::clamp(index, 0, registeredRoots.GetCount()), registration);
}

void GfmDatabaseRoots::RemoveRootFolder(const GPathName& folder, const GFileType* type) {
    auto matches = [&](const GfmRootFolder& r) {
        return r.fileType == type && GfmPaths::IsEqual(r.folder, folder);
    };
    for (int32_t i = 0; i < pendingRoots.GetCount(); ++i) {
        if (matches(pendingRoots[i])) {
            pendingRoots.RemoveAt(i);
            break;
        }
    }
    for (int32_t i = 0; i < registeredRoots.GetCount(); ++i) {
        if (matches(registeredRoots[i])) {
            registeredRoots.RemoveAt(i);
            break;
        }
    }
    const int32_t built = FindBuiltRoot(folder, type);
    if (built >= 0) RemoveBuiltRoot(built);
}

int32_t GfmDatabaseRoots::GetBuiltIndex(int32_t registration) const {
    if (registration < 0 || registration >= registeredRoots.GetCount()) return -1;
    const GfmRootFolder& root = registeredRoots[registration];
    return IsRootBuilt(root.folder, root.fileType) ? InsertionIndexOf(root) : -1;
}

int32_t GfmDatabaseRoots::FindRegistration(const GPathName& folder, const GFileType* type) const {
    for (int32_t i = 0; i < registeredRoots.GetCount(); ++i)
        if (registeredRoots[i].fileType == type && GfmPaths::IsEqual(registeredRoots[i].folder, folder))
            return i;
    return -1;
}

int32_t GfmDatabaseRoots::FindBuiltRoot(const GPathName& folder, const GFileType* type) const {
    const GfmEntryNode* root = tree.GetRoot();
    for (int32_t i = root->GetChildCount(); i-- > 0;) {
        const GfmFileBase* entry = EntryOf(root->GetChild(i));
        if (entry && entry->GetFileType() == type && GfmPaths::IsEqual(entry->GetPath(), folder)) return i;
    }
    return -1;
}

bool GfmDatabaseRoots::IsRootBuilt(const GPathName& folder, const GFileType* type) const {
    return FindBuiltRoot(folder, type) >= 0;
}

bool GfmDatabaseRoots::IsRegisteredRootFolder(const GPathName& path) const {
    for (const GfmRootFolder& r : registeredRoots)
        if (GfmPaths::IsEqual(r.folder, path)) return true;
    return false;
}

bool GfmDatabaseRoots::IsInsideRootFolder(const GPathName& path) const {
    GPathName folder;
    return GetContainingRootFolder(path, folder);
}

void GfmDatabaseRoots::GetRegisteredRootFolders(GArray<GPathName>& out) const {
    out.SetSize(0);
    for (const GfmRootFolder& r : registeredRoots) out.Append(r.folder);
}

bool GfmDatabaseRoots::GetContainingRootFolder(const GPathName& path, GPathName& folder) const {
    if (path.IsEmpty()) return false;
    for (const GfmRootFolder& r : registeredRoots) {
        if (GfmPaths::IsInside(path, r.folder)) {
            folder = r.folder;
            return true;
        }
    }
    return false;
}

GfmRootRecord* GfmDatabaseRoots::GetRootRecord(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(rootRecords.size())
               ? rootRecords[static_cast<size_t>(index)].get()
               : nullptr;
}

void GfmDatabaseRoots::BuildPendingRootFolders() {
    if (building || pendingRoots.IsEmpty()) return;
    building = true;
    try {
        for (int32_t i = 0; i < pendingRoots.GetCount(); ++i) BuildRootFolder(pendingRoots[i]);
    } catch (...) {
        building = false;
        throw;
    }
    pendingRoots.SetSize(0);
    building = false;
}

int32_t GfmDatabaseRoots::InsertionIndexOf(const GfmRootFolder& registration) const {
    const int32_t j = FindRegistration(registration.folder, registration.fileType);
    if (j < 0) return tree.GetRoot()->GetChildCount();
    int32_t index = j;
    for (int32_t k = j - 1; k >= 0; --k)
        if (!IsRootBuilt(registeredRoots[k].folder, registeredRoots[k].fileType)) --index;
    return std::min(index, tree.GetRoot()->GetChildCount());
}

void GfmDatabaseRoots::BuildRootFolder(const GfmRootFolder& registration) {
    const int32_t index = InsertionIndexOf(registration);
    GRef<GfmFileBase> collection =
        GfmFileBaseFactory::CreateCollection(registration.folder, registration.fileType, false, true);
    if (!collection) return;
    auto record = std::make_unique<GfmRootRecord>();
    if (registration.useConfigurationInfo) record->configurationInfoPath = registration.configurationInfoPath;
    GfmConfigurationInfo::EntryMap cached;
    if (!record->configurationInfoPath.IsEmpty() &&
        GFileSystem::FileExistsNoThrow(record->configurationInfoPath))
        GfmConfigurationInfo::Read(record->configurationInfoPath, registration.folder, registration.fileType,
                                   cached, record->unknownFiles);
    const GPathName sortingInfo = GfmConfigurationInfo::GetSortingInfoPath(record->configurationInfoPath);
    if (!sortingInfo.IsEmpty() && GFileSystem::FileExistsNoThrow(sortingInfo)) {
        try {
            record->sortingInfo.Read(sortingInfo);
        } catch (const GException&) {
        }
    }
    auto node = std::make_unique<GfmEntryNode>(collection);
    BuildSubtree(*record, *node, registration.fileType, index, cached);
    GObservedTreePosition at;
    at.Append(index);
    Change change(Change::kInsert, GObservedTreePosition(), at);
    change.holder = GfmEntryTree::Holder(std::move(node));
    rootRecords.insert(rootRecords.begin() + index, std::move(record));
    try {
        tree.Apply(change);
    } catch (...) {
        if (change.holder.IsOwned()) rootRecords.erase(rootRecords.begin() + index);
        throw;
    }
    database.AfterChange(change);
}

void GfmDatabaseRoots::BuildSubtree(GfmRootRecord& record, GfmEntryNode& node, GFileType* type,
                                    int32_t rootIndex, const GfmConfigurationInfo::EntryMap& cached) {
    auto* collection = static_cast<GfmFileCollection*>(node.GetEntry().Get());
    GArray<GfmFolderItem> items;
    collection->ListItems(items);
    for (const GfmFolderItem& item : items) {
        GRef<GfmFileBase> entry;
        auto known = cached.find(KeyOf(item.path));
        if (known != cached.end() && !known->second->IsOutdated()) {
            entry = known->second;
        } else {
            entry = CreateItemEntry(item.path, type, record);
            if (!entry) continue;
            record.dirty = true;
        }
        if (entry->GetKind() == GfmEntryKind::Link) {
            auto* link = static_cast<GfmFileLink*>(entry.Get());
            if (!IsInsideRootFolder(link->GetOriginalPath())) link->SetExternal(true);
        }
        auto child = std::make_unique<GfmEntryNode>(entry);
        if (entry->GetKind() == GfmEntryKind::Collection)
            BuildSubtree(record, *child, type, rootIndex, cached);
        // The node is not in the tree yet: no notification.
        node.AdoptChild(std::move(child));
    }
    sorting.SortNode(record, node, rootIndex);
}

GRef<GfmFileBase> GfmDatabaseRoots::CreateItemEntry(const GPathName& path, GFileType* type,
                                                    GfmRootRecord& record) {
    const std::string key = KeyOf(path);
    auto known = record.unknownFiles.find(key);
    if (known != record.unknownFiles.end()) {
        if (!known->second->IsOutdated()) return nullptr;
        record.unknownFiles.erase(known);
        record.dirty = true;
    }
    GRef<GfmFileBase> entry = GfmFileBaseFactory::CreateEntry(path, type, GfmCreateMode::Any);
    if (entry) return entry;
    if (GFileSystem::FileExistsNoThrow(path))
        record.unknownFiles[key] = GRef<GfmFileInfo>(new GfmUnknownFile(path));
    record.dirty = true;
    return nullptr;
}

void GfmDatabaseRoots::SaveRoot(int32_t index) {
    GfmRootRecord* record = GetRootRecord(index);
    GfmEntryNode* node = tree.GetRoot()->GetChildCount() > index ? tree.GetRoot()->GetChild(index) : nullptr;
    if (!record || !node) return;
    GfmConfigurationInfo::Write(*record, *node);
    const GPathName sortingInfo = GfmConfigurationInfo::GetSortingInfoPath(record->configurationInfoPath);
    if (!sortingInfo.IsEmpty()) {
        record->sortingInfo.Purge();
        record->sortingInfo.Write(sortingInfo);
    }
}

void GfmDatabaseRoots::SaveRootFolders() {
    for (int32_t i = 0; i < static_cast<int32_t>(rootRecords.size()); ++i) SaveRoot(i);
}

void GfmDatabaseRoots::RemoveRootRecord(int32_t index) {
    if (index >= 0 && index < static_cast<int32_t>(rootRecords.size()))
        rootRecords.erase(rootRecords.begin() + index);
}

void GfmDatabaseRoots::RemoveBuiltRoot(int32_t index) {
    SaveRoot(index);
    GObservedTreePosition at;
    at.Append(index);
    Change change(Change::kRemove, GObservedTreePosition(), at);
    tree.Apply(change);
    database.AfterChange(change);
    RemoveRootRecord(index);
}
