#include "presets/database/GfmDatabaseScan.h"

#include <algorithm>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GIdleTimeManager.h"
#include "base/core/GProgressCenter.h"
#include "base/io/GFileSystem.h"
#include "presets/database/GfmDatabaseRoots.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmPaths.h"

namespace {

using Change = GfmEntryTree::Change;

constexpr int32_t kIdleTick = 100;

GfmFileBase* EntryOf(const GfmEntryNode* node) { return node ? node->GetEntry().Get() : nullptr; }

}  // namespace

GfmDatabaseScan::GfmDatabaseScan(GfmFileDatabase& database, GfmEntryTree& tree, GfmDatabaseRoots& roots)
    : database(database), tree(tree), roots(roots) {}

GfmDatabaseScan::~GfmDatabaseScan() = default;

void GfmDatabaseScan::SetScanDelay(uint32_t seconds) {
    scanDelay = seconds;
    if (seconds != 0) {
        StartScan();
    } else {
        scanner.reset();
        LeaveIdleTime();
        UpdateIdleSubscription();
    }
}

void GfmDatabaseScan::StartScan() {
    scanner = std::make_unique<Scanner>();
    scanBroken = false;
    if (GIdleTimeManager* manager = GIdleTimeManager::GetInstance()) manager->AddClient(&database);
    UpdateIdleSubscription();
}

void GfmDatabaseScan::StopScan() {
    scanner.reset();
    LeaveIdleTime();
    UpdateIdleSubscription();
}

void GfmDatabaseScan::LeaveIdleTime() {
    if (GIdleTimeManager* manager = GIdleTimeManager::GetInstance()) manager->RemoveClient(&database);
}

void GfmDatabaseScan::UpdateIdleSubscription() {
    if (!scanner && scanDelay != 0 && database.GetObserverCount() > 0) {
        if (!database.IsConnected(kIdleTick)) {
            idleStopwatch.Start();
            database.Connect(kIdleTick);
        }
    } else if (database.IsConnected(kIdleTick)) {
        database.Disconnect(kIdleTick);
        idleStopwatch.Stop();
    }
}

void GfmDatabaseScan::OnIdleMessage(int32_t id) {
    if (id == kIdleTick && idleStopwatch.GetSeconds() >= scanDelay && database.GetObserverCount() > 0)
        StartScan();
}

bool GfmDatabaseScan::OnIdle() {
    if (scanner && !StepScanner(*scanner)) {
        // Leaving the manager happens through the answer; no more turns.
        scanner.reset();
        UpdateIdleSubscription();
    }
    return scanner != nullptr;
}

void GfmDatabaseScan::Rescan(bool synchronous) {
    if (!synchronous) {
        StartScan();
        return;
    }
    StopScan();
    Scanner scan;
    scanBroken = false;
    while (StepScanner(scan)) {
    }
    if (idleStopwatch.IsRunning()) idleStopwatch.Start();
}

void GfmDatabaseScan::RescanPath(const GPathName& path) {
    database.BuildPendingRootFolders();
    GPathName at = path;
    while (!at.IsEmpty() && database.IsInsideRootFolder(at)) {
        GObservedTreePosition position;
        if (database.GetPosition(at, position)) {
            RescanPosition(position);
            return;
        }
        GPathName parent = at.GetParent();
        if (GfmPaths::IsEqual(parent, at)) return;
        at = parent;
    }
}

void GfmDatabaseScan::RescanPosition(const GObservedTreePosition& position) {
    StopScan();
    database.BuildPendingRootFolders();
    if (position.IsEmpty()) return;
    std::vector<GPathName> folders;
    CollectRescanFolders(tree.NodeAt(position), folders);
    for (size_t i = folders.size(); i-- > 0;) {
        GPathName root;
        if (!database.FindNodeInTree(folders[i]) || !database.GetContainingRootFolder(folders[i], root) ||
            database.FindRootFolder(root) < 0)
            continue;
        Scanner scan;
        scan.started = true;
        scan.folders.push_back(ScanItem{folders[i], GObservedTreePosition()});
        scanBroken = false;
        while (StepScanner(scan)) {
        }
    }
    if (idleStopwatch.IsRunning()) idleStopwatch.Start();
}

void GfmDatabaseScan::RescanRootFoldersContaining(const GPathName& path) {
    StopScan();
    database.BuildPendingRootFolders();
    std::vector<GPathName> containing;
    const GfmEntryNode* top = tree.GetRoot();
    for (int32_t i = 0; i < top->GetChildCount(); ++i) {
        const GfmFileBase* entry = EntryOf(top->GetChild(i));
        if (entry && GfmPaths::IsInside(path, entry->GetPath())) containing.push_back(entry->GetPath());
    }
    for (const GPathName& root : containing) {
        Scanner scan;
        scan.started = true;
        scan.folders.push_back(ScanItem{root, GObservedTreePosition()});
        scanBroken = false;
        while (StepScanner(scan)) {
        }
    }
    if (idleStopwatch.IsRunning()) idleStopwatch.Start();
}

void GfmDatabaseScan::CollectRescanFolders(GfmEntryNode* node, std::vector<GPathName>& folders) {
    // Links are followed through a work list; a folder inside one already
    // listed ends its branch, so link cycles end too.
    std::vector<GfmEntryNode*> work{node};
    while (!work.empty()) {
        GfmEntryNode* at = work.back();
        work.pop_back();
        while (at && EntryOf(at) && EntryOf(at)->GetKind() != GfmEntryKind::Collection) at = at->GetParent();
        if (!EntryOf(at)) continue;
        while (at->GetParent() && at->GetParent() != tree.GetRoot() && EntryOf(at)->IsOutdated())
            at = at->GetParent();
        const GPathName folder = EntryOf(at)->GetPath();
        bool covered = false;
        for (const GPathName& listed : folders) covered = covered || GfmPaths::IsInside(folder, listed);
        if (covered) continue;
        folders.erase(
            std::remove_if(folders.begin(), folders.end(),
                           [&](const GPathName& listed) { return GfmPaths::IsInside(listed, folder); }),
            folders.end());
        folders.push_back(folder);
        std::vector<GfmEntryNode*> targets;
        GObservedTreeIterator<GRef<GfmFileBase>> walk(at);
        while (walk.Next()) {
            const GfmFileBase* entry = EntryOf(walk.GetCurrent());
            if (entry && entry->GetKind() == GfmEntryKind::Link)
                if (GfmEntryNode* target =
                        database.FindNodeInTree(static_cast<const GfmFileLink*>(entry)->GetOriginalPath()))
                    targets.push_back(target);
        }
        work.insert(work.end(), targets.rbegin(), targets.rend());
    }
}

bool GfmDatabaseScan::StepScanner(Scanner& scan) {
    // Each step is a progress step of its own, so a pending abort ends it.
    GProgressCenter::BeginStep(0);
    struct StepEnd {
        ~StepEnd() { GProgressCenter::EndStep(); }
    } stepEnd;
    if (!scan.started) {
        database.BuildPendingRootFolders();
        scan.started = true;
        const GfmEntryNode* root = tree.GetRoot();
        for (int32_t i = root->GetChildCount(); i-- > 0;) {
            GObservedTreePosition hint;
            hint.Append(i);
            scan.folders.push_back(ScanItem{EntryOf(root->GetChild(i))->GetPath(), hint});
        }
        return true;
    }
    if (scanBroken) {
        // The tree changed under the scan: what it queued may be stale.
        scan.folders.clear();
        scanBroken = false;
        return false;
    }
    struct Applying {
        bool& flag;
        ~Applying() { flag = false; }
    } applying{scanApplying};
    scanApplying = true;
    if (!scan.current) {
        if (scan.folders.empty()) return false;
        const ScanItem item = scan.folders.front();
        scan.folders.pop_front();
        scan.current = std::make_unique<FolderScan>();
        if (!OpenFolder(item, *scan.current)) scan.current.reset();
        return scan.current || !scan.folders.empty();
    }
    if (!StepFolder(*scan.current, scan)) scan.current.reset();
    return scan.current || !scan.folders.empty();
}

void GfmDatabaseScan::ReplaceChild(GfmEntryNode& node, int32_t index, GRef<GfmFileBase> fresh) {
    GObservedTreePosition position;
    tree.PathOf(&node, position);
    position.Append(index);
    auto child = std::make_unique<GfmEntryNode>(fresh);
    GfmRootRecord* record = database.GetRootRecord(position[0]);
    if (fresh->GetKind() == GfmEntryKind::Collection && record)
        roots.BuildSubtree(*record, *child, fresh->GetFileType(), position[0],
                           GfmConfigurationInfo::EntryMap());
    Change change(Change::kReplace, GObservedTreePosition(), position);
    change.holder = GfmEntryTree::Holder(std::move(child));
    database.ApplyChange(change);
    database.AfterChange(change);
}

void GfmDatabaseScan::RemoveChild(GfmEntryNode& node, int32_t index) {
    GObservedTreePosition position;
    tree.PathOf(&node, position);
    position.Append(index);
    Change change(Change::kRemove, GObservedTreePosition(), position);
    database.ApplyChange(change);
    database.AfterChange(change);
}

bool GfmDatabaseScan::OpenFolder(const ScanItem& item, FolderScan& folder) {
    GfmEntryNode* node = item.hint.IsEmpty() ? nullptr : tree.NodeAt(item.hint);
    if (!EntryOf(node) || !GfmPaths::IsEqual(EntryOf(node)->GetPath(), item.folder))
        node = database.FindNodeInTree(item.folder);
    if (!node || !EntryOf(node) || EntryOf(node)->GetKind() != GfmEntryKind::Collection) return false;
    folder.node = node;
    tree.PathOf(node, folder.position);
    return database.GetRootRecord(folder.position[0]) != nullptr;
}

bool GfmDatabaseScan::StepFolder(FolderScan& folder, Scanner& scan) {
    GfmEntryNode* node = folder.node;
    const GObservedTreePosition& position = folder.position;
    GfmRootRecord* record = database.GetRootRecord(position[0]);
    if (!record) return false;
    switch (folder.phase) {
        case 0: {
            // A root whose folder came or went gets a fresh collection.
            GFileType* type = EntryOf(node)->GetFileType();
            if (node->GetParent() == tree.GetRoot() && EntryOf(node)->IsOutdated()) {
                GRef<GfmFileBase> fresh =
                    GfmFileBaseFactory::CreateCollection(EntryOf(node)->GetPath(), type, true, true);
                if (fresh) {
                    Change change(Change::kReplace, GObservedTreePosition(), position);
                    auto replacement = std::make_unique<GfmEntryNode>(fresh);
                    roots.BuildSubtree(*record, *replacement, type, position[0],
                                       GfmConfigurationInfo::EntryMap());
                    change.holder = GfmEntryTree::Holder(std::move(replacement));
                    database.ApplyChange(change);
                    database.AfterChange(change);
                    return false;
                }
            }
            for (int32_t i = 0; i < node->GetChildCount(); ++i)
                if (GfmFileBase* entry = EntryOf(node->GetChild(i)))
                    folder.unmatched[GfmPaths::Key(entry->GetPath())] = {GRef<GfmFileBase>(entry), i};
            static_cast<GfmFileCollection*>(EntryOf(node))->ListItems(folder.listing);
            folder.phase = 1;
            return true;
        }
        case 1:
            if (folder.index < folder.listing.GetCount()) {
                ScanListed(folder, folder.listing[folder.index++], scan);
                return true;
            }
            folder.listing.SetSize(0);
            folder.child = node->GetChildCount() - 1;
            folder.phase = 2;
            return true;
        case 2:
            // Children gone from the disk, from the last to the first.
            folder.child = std::min(folder.child, node->GetChildCount() - 1);
            if (folder.child >= 0) {
                GfmFileBase* entry = EntryOf(node->GetChild(folder.child));
                if (entry && folder.unmatched.count(GfmPaths::Key(entry->GetPath())))
                    RemoveChild(*node, folder.child);
                --folder.child;
                return true;
            }
            if (std::unique_ptr<GfmSortStrategy> strategy = database.CreateSortStrategy(position))
                strategy->Sort();
            return false;
        default:
            return false;
    }
}

void GfmDatabaseScan::ScanListed(FolderScan& folder, const GfmFolderItem& listed, Scanner& scan) {
    GfmEntryNode* node = folder.node;
    const GObservedTreePosition& position = folder.position;
    GfmRootRecord& record = *database.GetRootRecord(position[0]);
    GFileType* type = EntryOf(node)->GetFileType();
    auto known = folder.unmatched.find(GfmPaths::Key(listed.path));
    if (known != folder.unmatched.end()) {
        GRef<GfmFileBase> entry = known->second.first;
        const int32_t listedIndex = known->second.second;
        folder.unmatched.erase(known);
        if (entry->IsOutdated()) {
            int32_t index = -1;
            for (int32_t i = 0; i < node->GetChildCount() && index < 0; ++i)
                if (EntryOf(node->GetChild(i)) == entry.Get()) index = i;
            if (index < 0) return;
            GRef<GfmFileBase> fresh = roots.CreateItemEntry(listed.path, entry->GetFileType(), record);
            if (fresh && fresh->GetKind() == GfmEntryKind::Link &&
                !database.IsInsideRootFolder(static_cast<GfmFileLink*>(fresh.Get())->GetOriginalPath()))
                static_cast<GfmFileLink*>(fresh.Get())->SetExternal(true);
            if (fresh)
                ReplaceChild(*node, index, fresh);
            else
                RemoveChild(*node, index);
            return;
        }
        if (entry->GetKind() == GfmEntryKind::Collection) {
            GObservedTreePosition hint(position);
            hint.Append(listedIndex);
            scan.folders.push_back(ScanItem{entry->GetPath(), hint});
        }
        return;
    }
    GRef<GfmFileBase> fresh = roots.CreateItemEntry(listed.path, type, record);
    if (!fresh) return;
    if (fresh->GetKind() == GfmEntryKind::Link &&
        !database.IsInsideRootFolder(static_cast<GfmFileLink*>(fresh.Get())->GetOriginalPath()))
        static_cast<GfmFileLink*>(fresh.Get())->SetExternal(true);
    auto child = std::make_unique<GfmEntryNode>(fresh);
    if (fresh->GetKind() == GfmEntryKind::Collection)
        roots.BuildSubtree(record, *child, type, position[0], GfmConfigurationInfo::EntryMap());
    GObservedTreePosition at(position);
    at.Append(node->GetChildCount());
    Change change(Change::kInsert, GObservedTreePosition(), at);
    change.holder = GfmEntryTree::Holder(std::move(child));
    database.ApplyChange(change);
    if (std::unique_ptr<GfmSortStrategy> strategy = database.CreateSortStrategy(position))
        strategy->OnChildAdded(at[at.GetCount() - 1]);
    database.AfterChange(change);
}

void GfmDatabaseScan::OnTreeChanged() {
    if (scanner && !scanApplying) scanBroken = true;
}

void GfmDatabaseScan::Close() {
    if (database.IsConnected(kIdleTick)) database.Disconnect(kIdleTick);
    scanner.reset();
}
