#include "presets/database/GfmFileDatabase.h"

#include <algorithm>

#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "presets/database/GfmConfigurationInfo.h"
#include "presets/database/GfmDatabaseRegistry.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmFileSingle.h"
#include "presets/database/GfmPaths.h"

namespace {

using Change = GfmEntryTree::Change;

enum : int32_t { kAnyForm = 0, kFileForm = 1, kFolderForm = 2 };

std::string KeyOf(const GPathName& path) { return GfmPaths::Key(path); }

GfmFileBase* EntryOf(const GfmEntryNode* node) { return node ? node->GetEntry().Get() : nullptr; }

template <class T>
GRef<T> OfKind(GRef<GfmFileBase> entry, GfmEntryKind kind) {
    if (!entry || entry->GetKind() != kind) return nullptr;
    return GRef<T>(static_cast<T*>(entry.Get()));
}

// Units of a text (UTF-16, host order) and back.
GBuffer UnitsOf(const GString& text) { return text.ToBuffer(GEncoding::GetUnicode()); }
int32_t UnitCount(const GString& text) { return UnitsOf(text).GetLength() / 2; }
GString FirstUnits(const GString& text, int32_t n) {
    GBuffer units = UnitsOf(text);
    const auto* data = reinterpret_cast<const uint16_t*>(units.GetData());
    if (n > 0 && data[n - 1] >= 0xD800 && data[n - 1] <= 0xDBFF) --n;
    return GString(GBuffer(units.GetData(), n * 2), GEncoding::GetUnicode(), true);
}

}  // namespace

GfmFileDatabase::GfmFileDatabase() {
    Change root(Change::kReplaceRoot, GObservedTreePosition(), GObservedTreePosition());
    root.holder = GfmEntryTree::Holder(std::make_unique<GfmEntryNode>());
    tree.Apply(root);
    tree.Attach(this, 0);
}

GfmFileDatabase::~GfmFileDatabase() {
    tree.Detach(this);
    if (IsConnected(100)) Disconnect(100);
    scanner.reset();
    if (pendingRoots.IsEmpty()) {
        try {
            SaveRootFolders();
        } catch (const GException&) {
        }
    }
    // Registered for any type, with or without root folders of that type.
    GfmDatabaseRegistry::UnregisterAll(this);
}

// --- Root folders ------------------------------------------------------------------

void GfmFileDatabase::AddRootFolder(const GPathName& folder, GFileType* type,
                                    const GPathName& configurationInfo, bool useConfigurationInfo) {
    InsertRootFolder(registeredRoots.GetCount(), folder, type, configurationInfo, useConfigurationInfo);
}

void GfmFileDatabase::InsertRootFolder(int32_t index, const GPathName& folder, GFileType* type,
                                       const GPathName& configurationInfo, bool useConfigurationInfo) {
    GfmRootFolder registration{folder, type, configurationInfo, useConfigurationInfo};
    pendingRoots.Append(registration);
    registeredRoots.InsertAt(std::clamp(index, 0, registeredRoots.GetCount()), registration);
    if (GetObserverCount() > 0) BuildPendingRootFolders();
}

void GfmFileDatabase::RemoveRootFolder(const GPathName& folder) {
    GRef<GfmFileBase> entry = FindEntry(folder, false);
    if (!entry) return;
    GFileType* type = entry->GetFileType();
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

int32_t GfmFileDatabase::GetRootFolderCount() {
    BuildPendingRootFolders();
    return tree.GetRoot()->GetChildCount();
}

int32_t GfmFileDatabase::FindRootFolder(const GPathName& folder) {
    BuildPendingRootFolders();
    const GfmEntryNode* root = tree.GetRoot();
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
        if (GfmPaths::IsEqual(EntryOf(root->GetChild(i))->GetPath(), folder)) return i;
    return -1;
}

GfmEntryNode* GfmFileDatabase::GetRootFolderNode(int32_t index) {
    BuildPendingRootFolders();
    GfmEntryNode* root = tree.GetRoot();
    return index >= 0 && index < root->GetChildCount() ? root->GetChild(index) : nullptr;
}

GfmEntryNode* GfmFileDatabase::GetRootNode() {
    BuildPendingRootFolders();
    return tree.GetRoot();
}

int32_t GfmFileDatabase::FindRegistration(const GPathName& folder, const GFileType* type) const {
    for (int32_t i = 0; i < registeredRoots.GetCount(); ++i)
        if (registeredRoots[i].fileType == type && GfmPaths::IsEqual(registeredRoots[i].folder, folder))
            return i;
    return -1;
}

int32_t GfmFileDatabase::FindBuiltRoot(const GPathName& folder, const GFileType* type) const {
    const GfmEntryNode* root = tree.GetRoot();
    for (int32_t i = root->GetChildCount(); i-- > 0;) {
        const GfmFileBase* entry = EntryOf(root->GetChild(i));
        if (entry && entry->GetFileType() == type && GfmPaths::IsEqual(entry->GetPath(), folder)) return i;
    }
    return -1;
}

bool GfmFileDatabase::IsRootBuilt(const GPathName& folder, const GFileType* type) const {
    return FindBuiltRoot(folder, type) >= 0;
}

bool GfmFileDatabase::IsRegisteredRootFolder(const GPathName& path) const {
    for (const GfmRootFolder& r : registeredRoots)
        if (GfmPaths::IsEqual(r.folder, path)) return true;
    return false;
}

bool GfmFileDatabase::IsInsideRootFolder(const GPathName& path) const {
    GPathName folder;
    return GetContainingRootFolder(path, folder);
}

void GfmFileDatabase::GetRegisteredRootFolders(GArray<GPathName>& out) const {
    out.SetSize(0);
    for (const GfmRootFolder& r : registeredRoots) out.Append(r.folder);
}

bool GfmFileDatabase::GetContainingRootFolder(const GPathName& path, GPathName& folder) const {
    if (path.IsEmpty()) return false;
    for (const GfmRootFolder& r : registeredRoots) {
        if (GfmPaths::IsInside(path, r.folder)) {
            folder = r.folder;
            return true;
        }
    }
    return false;
}

GfmRootRecord* GfmFileDatabase::GetRootRecord(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(rootRecords.size())
               ? rootRecords[static_cast<size_t>(index)].get()
               : nullptr;
}

void GfmFileDatabase::BuildPendingRootFolders() {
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

int32_t GfmFileDatabase::InsertionIndexOf(const GfmRootFolder& registration) const {
    const int32_t j = FindRegistration(registration.folder, registration.fileType);
    if (j < 0) return tree.GetRoot()->GetChildCount();
    int32_t index = j;
    for (int32_t k = j - 1; k >= 0; --k)
        if (!IsRootBuilt(registeredRoots[k].folder, registeredRoots[k].fileType)) --index;
    return std::min(index, tree.GetRoot()->GetChildCount());
}

void GfmFileDatabase::BuildRootFolder(const GfmRootFolder& registration) {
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
    AfterChange(change);
}

void GfmFileDatabase::BuildSubtree(GfmRootRecord& record, GfmEntryNode& node, GFileType* type,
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
    SortNode(record, node, rootIndex);
}

GRef<GfmFileBase> GfmFileDatabase::CreateItemEntry(const GPathName& path, GFileType* type,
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

void GfmFileDatabase::SaveRoot(int32_t index) {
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

void GfmFileDatabase::SaveRootFolders() {
    for (int32_t i = 0; i < static_cast<int32_t>(rootRecords.size()); ++i) SaveRoot(i);
}

void GfmFileDatabase::RemoveBuiltRoot(int32_t index) {
    SaveRoot(index);
    GObservedTreePosition at;
    at.Append(index);
    Change change(Change::kRemove, GObservedTreePosition(), at);
    tree.Apply(change);
    AfterChange(change);
    if (index < static_cast<int32_t>(rootRecords.size())) rootRecords.erase(rootRecords.begin() + index);
}

// --- Lookups -------------------------------------------------------------------------

GfmEntryTree& GfmFileDatabase::GetTree() {
    BuildPendingRootFolders();
    return tree;
}

GfmEntryNode* GfmFileDatabase::FindNodeInTree(const GPathName& path) {
    BuildPendingRootFolders();
    GObservedTreeIterator<GRef<GfmFileBase>> walk(tree.GetRoot());
    bool more = walk.Next();
    while (more) {
        GfmEntryNode* node = walk.GetCurrent();
        const GfmFileBase* entry = EntryOf(node);
        if (!entry) {
            more = walk.Next();
            continue;
        }
        if (GfmPaths::IsEqual(entry->GetPath(), path)) return node;
        const bool enter =
            entry->GetKind() == GfmEntryKind::Collection && GfmPaths::IsInside(path, entry->GetPath());
        more = enter ? walk.Next() : walk.NextSibling();
    }
    return nullptr;
}

bool GfmFileDatabase::GetPosition(const GPathName& path, GObservedTreePosition& position) {
    GfmEntryNode* node = FindNodeInTree(path);
    if (!node) return false;
    position.SetSize(0);
    tree.PathOf(node, position);
    return true;
}

bool GfmFileDatabase::GetPositionOfEntry(const GfmFileBase* entry, GObservedTreePosition& position) {
    if (!entry) return false;
    BuildPendingRootFolders();
    GObservedTreeIterator<GRef<GfmFileBase>> walk(tree.GetRoot());
    while (walk.Next()) {
        if (EntryOf(walk.GetCurrent()) == entry) {
            position.SetSize(0);
            tree.PathOf(walk.GetCurrent(), position);
            return true;
        }
    }
    return false;
}

void GfmFileDatabase::GetPositions(const GArray<GString>& paths, GArray<GObservedTreePosition>& positions) {
    for (const GString& text : paths) {
        GObservedTreePosition position;
        if (GetPosition(GPathName(text), position)) positions.Append(position);
    }
}

GfmEntryNode* GfmFileDatabase::GetNodeAt(const GObservedTreePosition& position, bool followLinks) {
    BuildPendingRootFolders();
    GfmEntryNode* node = tree.NodeAt(position);
    for (int32_t hops = 0;
         followLinks && node && EntryOf(node) && EntryOf(node)->GetKind() == GfmEntryKind::Link; ++hops) {
        if (hops == kMaxLinkHops) return nullptr;
        node = FindNodeInTree(static_cast<GfmFileLink*>(EntryOf(node))->GetOriginalPath());
    }
    return node;
}

GRef<GfmFileBase> GfmFileDatabase::GetEntryAt(const GObservedTreePosition& position, bool followLinks) {
    return GRef<GfmFileBase>(EntryOf(GetNodeAt(position, followLinks)));
}

GRef<GfmFileSingle> GfmFileDatabase::GetSingleFileAt(const GObservedTreePosition& position) {
    return OfKind<GfmFileSingle>(GetEntryAt(position, true), GfmEntryKind::File);
}

GRef<GfmFileCollection> GfmFileDatabase::GetCollectionAt(const GObservedTreePosition& position) {
    return OfKind<GfmFileCollection>(GetEntryAt(position, true), GfmEntryKind::Collection);
}

GRef<GfmFileLink> GfmFileDatabase::GetLinkAt(const GObservedTreePosition& position) {
    return OfKind<GfmFileLink>(GetEntryAt(position, false), GfmEntryKind::Link);
}

GfmEntryNode* GfmFileDatabase::FindNode(const GPathName& path, bool followLinks) {
    GObservedTreePosition position;
    return GetPosition(path, position) ? GetNodeAt(position, followLinks) : nullptr;
}

GRef<GfmFileBase> GfmFileDatabase::FindEntry(const GPathName& path, bool followLinks) {
    return GRef<GfmFileBase>(EntryOf(FindNode(path, followLinks)));
}

GRef<GfmFileSingle> GfmFileDatabase::FindSingleFile(const GPathName& path) {
    return OfKind<GfmFileSingle>(FindEntry(path, true), GfmEntryKind::File);
}

GRef<GfmFileCollection> GfmFileDatabase::FindCollection(const GPathName& path) {
    return OfKind<GfmFileCollection>(FindEntry(path, true), GfmEntryKind::Collection);
}

GRef<GfmFileLink> GfmFileDatabase::FindLink(const GPathName& path) {
    return OfKind<GfmFileLink>(FindEntry(path, false), GfmEntryKind::Link);
}

// --- Unique names --------------------------------------------------------------------

bool GfmFileDatabase::IsTaken(const GPathName& path, int32_t form) {
    switch (form) {
        case kFileForm:
            return FindSingleFile(path) || GFileSystem::FileExistsNoThrow(path);
        case kFolderForm:
            return FindCollection(path) || GFileSystem::FolderExistsNoThrow(path);
        default:
            return FindEntry(path, false) || GFileSystem::FileExistsNoThrow(path) ||
                   GFileSystem::FolderExistsNoThrow(path);
    }
}

void GfmFileDatabase::MakeUnique(GPathName& path, int32_t maxLength, int32_t form) {
    GString name = path.GetNameWithoutExtension();
    if (maxLength > 0) {
        const int32_t nameLength = UnitCount(name);
        if (form == kFolderForm) {
            if (nameLength > maxLength) name = FirstUnits(name, maxLength);
        } else {
            const int32_t extensionLength = UnitCount(path.GetExtension());
            const int32_t cut = nameLength + extensionLength - maxLength + 1;
            if (nameLength + extensionLength >= maxLength && cut < nameLength)
                name = FirstUnits(name, nameLength - cut);
        }
        path.SetNameKeepExtension(name);
    }
    while (IsTaken(path, form)) {
        GString::IncrementCopySuffix(name, 0);
        path.SetNameKeepExtension(name);
    }
}

void GfmFileDatabase::MakeUniqueEntryPath(GPathName& path, int32_t maxLength) {
    MakeUnique(path, maxLength, kAnyForm);
}
void GfmFileDatabase::MakeUniqueFilePath(GPathName& path, int32_t maxLength) {
    MakeUnique(path, maxLength, kFileForm);
}
void GfmFileDatabase::MakeUniqueFolderPath(GPathName& path, int32_t maxLength) {
    MakeUnique(path, maxLength, kFolderForm);
}

// --- Sort modes ----------------------------------------------------------------------

int32_t GfmFileDatabase::GetSortMode(const GObservedTreePosition& position) const {
    if (!position.IsEmpty()) {
        auto it = rootSortModes.find(position[0]);
        if (it != rootSortModes.end()) return it->second;
    }
    return defaultSortMode;
}

GfmSortingInfo* GfmFileDatabase::GetSortingInfo(const GObservedTreePosition& position) {
    GfmRootRecord* record = position.IsEmpty() ? nullptr : GetRootRecord(position[0]);
    GfmFileBase* entry = EntryOf(tree.NodeAt(position));
    if (!record || !entry) return nullptr;
    return &record->sortingInfo.GetOrCreate(entry->GetPath());
}

std::unique_ptr<GfmSortStrategy> GfmFileDatabase::CreateSortStrategy(const GObservedTreePosition& position) {
    GfmEntryNode* node = tree.NodeAt(position);
    if (!node) return nullptr;
    if (GetSortMode(position) == 0) {
        GfmSortingInfo* info = GetSortingInfo(position);
        if (info && info->GetSortMode() == GfmSortingInfo::kManual)
            return std::make_unique<GfmManualSortStrategy>(*node, &tree, *info);
    }
    return std::make_unique<GfmAlphabeticSortStrategy>(*node, &tree);
}

void GfmFileDatabase::SortNode(GfmRootRecord& record, GfmEntryNode& node, int32_t rootIndex) {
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

void GfmFileDatabase::SortRoot(int32_t topIndex) {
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

void GfmFileDatabase::SetDefaultSortMode(int32_t mode) {
    if (mode == defaultSortMode) return;
    BuildPendingRootFolders();
    Notify(kAspectSorting);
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
    Notify(kAspectSorted);
}

void GfmFileDatabase::SetRootSortMode(int32_t rootIndex, int32_t mode) {
    auto it = rootSortModes.find(rootIndex);
    if (mode == 2) {
        if (it == rootSortModes.end()) return;
        const int32_t removed = it->second;
        rootSortModes.erase(it);
        if (removed == defaultSortMode) return;
    } else {
        if (it != rootSortModes.end() && it->second == mode) return;
        const bool fresh = it == rootSortModes.end();
        rootSortModes[rootIndex] = mode;
        if (fresh && mode == defaultSortMode) return;
    }
    BuildPendingRootFolders();
    Notify(kAspectSorting);
    if (rootIndex >= 0 && rootIndex < registeredRoots.GetCount()) {
        const GfmRootFolder& registration = registeredRoots[rootIndex];
        if (IsRootBuilt(registration.folder, registration.fileType)) SortRoot(InsertionIndexOf(registration));
    }
    Notify(kAspectSorted);
}

// --- Changes and links ---------------------------------------------------------------

void GfmFileDatabase::ApplyChange(Change& change) {
    tree.Apply(change);
    if (!change.target.IsEmpty()) {
        if (GfmRootRecord* record = GetRootRecord(change.target[0])) record->dirty = true;
    }
}

void GfmFileDatabase::CollectLinksTo(const GPathName& path, std::vector<GPathName>& out) {
    GObservedTreeIterator<GRef<GfmFileBase>> walk(tree.GetRoot());
    while (walk.Next()) {
        const GfmFileBase* entry = EntryOf(walk.GetCurrent());
        if (entry && entry->GetKind() == GfmEntryKind::Link &&
            GfmPaths::IsInside(static_cast<const GfmFileLink*>(entry)->GetOriginalPath(), path))
            out.push_back(entry->GetPath());
    }
}

bool GfmFileDatabase::LeadsTo(const GPathName& path, const GPathName& link) {
    GPathName at = path;
    for (int32_t hops = 0; hops <= kMaxLinkHops; ++hops) {
        if (GfmPaths::IsEqual(at, link)) return true;
        GRef<GfmFileLink> next = FindLink(at);
        if (!next) return false;
        at = next->GetOriginalPath();
    }
    return true;
}

bool GfmFileDatabase::RetargetLink(const GPathName& link, const GPathName& target) {
    GObservedTreePosition position;
    if (!GetPosition(link, position)) return false;
    GRef<GfmFileBase> entry = FindEntry(target, false);
    if (!entry || LeadsTo(target, link)) return false;
    GRef<GfmFileLink> rewritten = GfmFileBaseFactory::WriteLink(link, *entry);
    if (!rewritten) return false;
    Change change(Change::kReplace, GObservedTreePosition(), position);
    change.holder = GfmEntryTree::Holder(std::make_unique<GfmEntryNode>(GRef<GfmFileBase>(rewritten)));
    tree.Apply(change);
    return true;
}

void GfmFileDatabase::UpdateLinksTo(const GPathName& path) {
    std::vector<GPathName> work;
    CollectLinksTo(path, work);
    // Each link once per update: links pointing at each other cannot keep
    // the rounds going.
    std::set<std::string> handled;
    while (!work.empty()) {
        std::vector<GPathName> next;
        for (const GPathName& linkPath : work) {
            if (!handled.insert(KeyOf(linkPath)).second) continue;
            GRef<GfmFileLink> link = FindLink(linkPath);
            if (!link) continue;
            GRef<GfmFileBase> target = FindEntry(link->GetOriginalPath(), false);
            GRef<GfmFileLink> fresh;
            if (target && link->MatchesOriginal(*target)) {
                if (!link->IsBroken()) continue;
                fresh = GfmFileBaseFactory::ReadLink(linkPath, link->GetFileType(), false);
            } else if (target) {
                if (LeadsTo(link->GetOriginalPath(), linkPath)) continue;
                fresh = GfmFileBaseFactory::WriteLink(linkPath, *target);
            } else {
                if (link->IsBroken()) continue;
                fresh = GfmFileBaseFactory::ReadLink(linkPath, link->GetFileType(), true);
            }
            if (!fresh) continue;
            GObservedTreePosition position;
            if (!GetPosition(linkPath, position)) continue;
            Change change(Change::kReplace, GObservedTreePosition(), position);
            change.holder = GfmEntryTree::Holder(std::make_unique<GfmEntryNode>(GRef<GfmFileBase>(fresh)));
            tree.Apply(change);
            CollectLinksTo(linkPath, next);
            GObservedTreePosition parent(position);
            parent.RemoveLast();
            if (std::unique_ptr<GfmSortStrategy> strategy = CreateSortStrategy(parent))
                strategy->OnChildAdded(position[position.GetCount() - 1]);
        }
        work = std::move(next);
    }
}

void GfmFileDatabase::AfterChange(Change& change) {
    switch (change.kind) {
        case Change::kReplace: {
            const GfmFileBase* old = EntryOf(change.holder.Get());
            const GfmFileBase* now = EntryOf(tree.NodeAt(change.target));
            if (!old || !now) break;
            if (old->GetKind() == GfmEntryKind::File) {
                UpdateLinksTo(old->GetPath());
            } else if (old->GetKind() == GfmEntryKind::Collection &&
                       !GfmPaths::IsEqual(old->GetPath(), now->GetPath())) {
                std::vector<GPathName> links;
                CollectLinksTo(old->GetPath(), links);
                const GBuffer oldPrefix = old->GetPath().GetPathString().ToBuffer(GEncoding::GetUTF8());
                for (const GPathName& linkPath : links) {
                    GRef<GfmFileLink> link = FindLink(linkPath);
                    if (!link || FindEntry(link->GetOriginalPath(), false)) continue;
                    const GBuffer original =
                        link->GetOriginalPath().GetPathString().ToBuffer(GEncoding::GetUTF8());
                    if (original.GetLength() <= oldPrefix.GetLength()) continue;
                    GPathName rebased(now->GetPath());
                    rebased.AppendString(GString(original.GetData() + oldPrefix.GetLength() + 1,
                                                 original.GetLength() - oldPrefix.GetLength() - 1,
                                                 GEncoding::GetUTF8(), true));
                    if (FindEntry(rebased, false)) RetargetLink(linkPath, rebased);
                }
            }
            break;
        }
        case Change::kRemove: {
            std::vector<GPathName> files;
            GObservedTreeIterator<GRef<GfmFileBase>> walk(change.holder.Get());
            while (walk.Next()) {
                const GfmFileBase* entry = EntryOf(walk.GetCurrent());
                if (entry && entry->GetKind() == GfmEntryKind::File) files.push_back(entry->GetPath());
            }
            for (const GPathName& file : files) UpdateLinksTo(file);
            break;
        }
        case Change::kInsert:
            if (const GfmFileBase* entry = EntryOf(tree.NodeAt(change.target)))
                UpdateLinksTo(entry->GetPath());
            break;
        default:
            break;
    }
}

// --- Observers -----------------------------------------------------------------------

void GfmFileDatabase::Attach(Observer* observer, int32_t priority) {
    if (GetObserverCount() == 0) Rescan(true);
    GSubjectT<>::Attach(observer, priority);
    UpdateIdleSubscription();
}

void GfmFileDatabase::Update(GSubjectT<>* subject, int32_t aspect) {
    if (subject != &tree) return;
    if (aspect == GfmEntryTree::kAspectAfter && scanner && !scanApplying) scanBroken = true;
    if (aspect == GfmEntryTree::kAspectBefore)
        Notify(kAspectChanging);
    else if (aspect == GfmEntryTree::kAspectAfter)
        Notify(kAspectChanged);
}
