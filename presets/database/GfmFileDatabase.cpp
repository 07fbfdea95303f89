#include "presets/database/GfmFileDatabase.h"

#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "presets/database/GfmDatabaseRegistry.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmFileSingle.h"
#include "presets/database/GfmPaths.h"

namespace {

using Change = GfmEntryTree::Change;

enum : int32_t { kAnyForm = 0, kFileForm = 1, kFolderForm = 2 };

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
    scan.Close();
    if (!roots.HasPendingRootFolders()) {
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
    InsertRootFolder(roots.GetRegisteredRootFolderCount(), folder, type, configurationInfo,
                     useConfigurationInfo);
}

void GfmFileDatabase::InsertRootFolder(int32_t index, const GPathName& folder, GFileType* type,
                                       const GPathName& configurationInfo, bool useConfigurationInfo) {
    roots.InsertRootFolder(index, GfmRootFolder{folder, type, configurationInfo, useConfigurationInfo});
    if (GetObserverCount() > 0) BuildPendingRootFolders();
}

void GfmFileDatabase::RemoveRootFolder(const GPathName& folder) {
    GRef<GfmFileBase> entry = FindEntry(folder, false);
    if (entry) roots.RemoveRootFolder(folder, entry->GetFileType());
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
    return roots.FindRegistration(folder, type);
}

int32_t GfmFileDatabase::FindBuiltRoot(const GPathName& folder, const GFileType* type) const {
    return roots.FindBuiltRoot(folder, type);
}

bool GfmFileDatabase::IsRootBuilt(const GPathName& folder, const GFileType* type) const {
    return roots.IsRootBuilt(folder, type);
}

bool GfmFileDatabase::IsRegisteredRootFolder(const GPathName& path) const {
    return roots.IsRegisteredRootFolder(path);
}

bool GfmFileDatabase::IsInsideRootFolder(const GPathName& path) const {
    return roots.IsInsideRootFolder(path);
}

void GfmFileDatabase::GetRegisteredRootFolders(GArray<GPathName>& out) const {
    roots.GetRegisteredRootFolders(out);
}

bool GfmFileDatabase::GetContainingRootFolder(const GPathName& path, GPathName& folder) const {
    return roots.GetContainingRootFolder(path, folder);
}

GfmRootRecord* GfmFileDatabase::GetRootRecord(int32_t index) { return roots.GetRootRecord(index); }

void GfmFileDatabase::BuildPendingRootFolders() { roots.BuildPendingRootFolders(); }

void GfmFileDatabase::SaveRootFolders() { roots.SaveRootFolders(); }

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
    return sorting.GetSortMode(position);
}

GfmSortingInfo* GfmFileDatabase::GetSortingInfo(const GObservedTreePosition& position) {
    return sorting.GetSortingInfo(position);
}

std::unique_ptr<GfmSortStrategy> GfmFileDatabase::CreateSortStrategy(const GObservedTreePosition& position) {
    return sorting.CreateSortStrategy(position);
}

void GfmFileDatabase::SetDefaultSortMode(int32_t mode) {
    if (mode == sorting.GetDefaultSortMode()) return;
    BuildPendingRootFolders();
    Notify(kAspectSorting);
    sorting.SetDefaultSortMode(mode);
    Notify(kAspectSorted);
}

void GfmFileDatabase::SetRootSortMode(int32_t rootIndex, int32_t mode) {
    if (!sorting.SetRootSortMode(rootIndex, mode)) return;
    BuildPendingRootFolders();
    Notify(kAspectSorting);
    const int32_t built = roots.GetBuiltIndex(rootIndex);
    if (built >= 0) sorting.SortRoot(built);
    Notify(kAspectSorted);
}

// --- Changes and links ---------------------------------------------------------------

void GfmFileDatabase::ApplyChange(Change& change) {
    tree.Apply(change);
    if (!change.target.IsEmpty()) {
        if (GfmRootRecord* record = GetRootRecord(change.target[0])) record->dirty = true;
    }
}

void GfmFileDatabase::AfterChange(Change& change) { links.AfterChange(change); }

bool GfmFileDatabase::RetargetLink(const GPathName& link, const GPathName& target) {
    return links.RetargetLink(link, target);
}

void GfmFileDatabase::UpdateLinksTo(const GPathName& path) { links.UpdateLinksTo(path); }

void GfmFileDatabase::CollectLinksTo(const GPathName& path, std::vector<GPathName>& out) {
    links.CollectLinksTo(path, out);
}

// --- Scanning ------------------------------------------------------------------------

void GfmFileDatabase::SetScanDelay(uint32_t seconds) { scan.SetScanDelay(seconds); }

void GfmFileDatabase::StartScan() { scan.StartScan(); }

void GfmFileDatabase::StopScan() { scan.StopScan(); }

void GfmFileDatabase::Rescan(bool synchronous) { scan.Rescan(synchronous); }

void GfmFileDatabase::RescanPath(const GPathName& path) { scan.RescanPath(path); }

void GfmFileDatabase::RescanPosition(const GObservedTreePosition& position) { scan.RescanPosition(position); }

void GfmFileDatabase::RescanRootFoldersContaining(const GPathName& path) {
    scan.RescanRootFoldersContaining(path);
}

void GfmFileDatabase::CollectRescanFolders(GfmEntryNode* node, std::vector<GPathName>& folders) {
    scan.CollectRescanFolders(node, folders);
}

bool GfmFileDatabase::OnIdle() { return scan.OnIdle(); }

void GfmFileDatabase::Receive(int32_t id, const GEmptyMessage&) { scan.OnIdleMessage(id); }

// --- Operations ----------------------------------------------------------------------

bool GfmFileDatabase::IsReadOnlyAt(const GObservedTreePosition& position) {
    return operations.IsReadOnlyAt(position);
}

bool GfmFileDatabase::IsReadOnlyPath(const GPathName& path) {
    return GfmDatabaseOperations::IsReadOnlyPath(path);
}

bool GfmFileDatabase::CopyOrMoveEntry(const GObservedTreePosition& source,
                                      const GObservedTreePosition& target, GPathName& out, bool move) {
    return operations.CopyOrMoveEntry(source, target, out, move);
}

bool GfmFileDatabase::MoveEntry(const GObservedTreePosition& source, const GObservedTreePosition& target) {
    GPathName out;
    return operations.CopyOrMoveEntry(source, target, out, true);
}

bool GfmFileDatabase::MoveEntry(const GObservedTreePosition& source, const GObservedTreePosition& target,
                                GPathName& out) {
    return operations.CopyOrMoveEntry(source, target, out, true);
}

bool GfmFileDatabase::MoveEntry(const GPathName& source, const GObservedTreePosition& target) {
    GPathName out;
    return operations.CopyOrMoveFrom(source, target, out, true);
}

bool GfmFileDatabase::MoveEntry(const GPathName& source, const GObservedTreePosition& target,
                                GPathName& out) {
    return operations.CopyOrMoveFrom(source, target, out, true);
}

bool GfmFileDatabase::CopyEntry(const GObservedTreePosition& source, const GObservedTreePosition& target) {
    GPathName out;
    return operations.CopyOrMoveEntry(source, target, out, false);
}

bool GfmFileDatabase::CopyEntry(const GObservedTreePosition& source, const GObservedTreePosition& target,
                                GPathName& out) {
    return operations.CopyOrMoveEntry(source, target, out, false);
}

bool GfmFileDatabase::CopyEntry(const GPathName& source, const GObservedTreePosition& target) {
    GPathName out;
    return operations.CopyOrMoveFrom(source, target, out, false);
}

bool GfmFileDatabase::CopyEntry(const GPathName& source, const GObservedTreePosition& target,
                                GPathName& out) {
    return operations.CopyOrMoveFrom(source, target, out, false);
}

bool GfmFileDatabase::MoveOrCopyEntry(const GObservedTreePosition& source,
                                      const GObservedTreePosition& target, GPathName& out) {
    return operations.MoveOrCopyEntry(source, target, out);
}

bool GfmFileDatabase::MoveIntoCollection(const GPathName& source, const GPathName& collection,
                                         GPathName& out) {
    return operations.MoveIntoCollection(source, collection, out);
}

bool GfmFileDatabase::CopyIntoCollection(const GPathName& source, const GPathName& collection,
                                         GPathName& out) {
    return operations.CopyIntoCollection(source, collection, out);
}

bool GfmFileDatabase::CopyToEntry(const GPathName& source, const GPathName& target) {
    GPathName out;
    return operations.CopyToEntry(source, target, out);
}

bool GfmFileDatabase::CopyToEntry(const GPathName& source, const GPathName& target, GPathName& out) {
    return operations.CopyToEntry(source, target, out);
}

bool GfmFileDatabase::CopyOrMoveOnDisk(const GPathName& source, GPathName& target, bool move) {
    return operations.CopyOrMoveOnDisk(source, target, move);
}

GRef<GfmFileBase> GfmFileDatabase::CreateEntryForCopy(const GPathName& path, GFileType* type,
                                                      GfmEntryKind kind,
                                                      const GObservedTreePosition& target) {
    return operations.CreateEntryForCopy(path, type, kind, target);
}

GPathName GfmFileDatabase::RenameFileAfterName(const GPathName& path) {
    return operations.RenameFileAfterName(path);
}

bool GfmFileDatabase::RemoveEntry(const GObservedTreePosition& position, bool removeLinks) {
    return operations.RemoveEntry(position, removeLinks);
}

bool GfmFileDatabase::RemoveEntry(const GPathName& path, bool removeLinks) {
    return operations.RemoveEntry(path, removeLinks);
}

bool GfmFileDatabase::RemoveSingleFile(const GObservedTreePosition& position, bool removeLinks) {
    return operations.RemoveSingleFile(position, removeLinks);
}

bool GfmFileDatabase::RemoveSingleFile(const GPathName& path, bool removeLinks) {
    return operations.RemoveSingleFile(path, removeLinks);
}

bool GfmFileDatabase::RenameEntry(const GObservedTreePosition& position, const GString& name) {
    GPathName out;
    return operations.RenameEntry(position, name, out);
}

bool GfmFileDatabase::RenameEntry(const GObservedTreePosition& position, const GString& name,
                                  GPathName& out) {
    return operations.RenameEntry(position, name, out);
}

bool GfmFileDatabase::RenameEntry(const GPathName& path, const GString& name) {
    GPathName out;
    return operations.RenameEntry(path, name, out);
}

bool GfmFileDatabase::RenameEntry(const GPathName& path, const GString& name, GPathName& out) {
    return operations.RenameEntry(path, name, out);
}

bool GfmFileDatabase::CreatePresetFile(const GObservedTreePosition& position, const GString& name) {
    GPathName out;
    return operations.CreatePresetFile(position, name, out);
}

bool GfmFileDatabase::CreatePresetFile(const GObservedTreePosition& position, const GString& name,
                                       GPathName& out) {
    return operations.CreatePresetFile(position, name, out);
}

bool GfmFileDatabase::CreatePresetFile(const GPathName& path, const GString& name) {
    GPathName out;
    return operations.CreatePresetFile(path, name, out);
}

bool GfmFileDatabase::CreatePresetFile(const GPathName& path, const GString& name, GPathName& out) {
    return operations.CreatePresetFile(path, name, out);
}

bool GfmFileDatabase::CreateLink(const GObservedTreePosition& position, const GObservedTreePosition& target,
                                 GPathName& out) {
    return operations.CreateLink(position, target, out);
}

bool GfmFileDatabase::CreateLink(const GObservedTreePosition& position, const GPathName& target,
                                 GPathName& out) {
    return operations.CreateLink(position, target, out);
}

bool GfmFileDatabase::CreateLinkInCollection(const GPathName& collection, const GObservedTreePosition& target,
                                             GPathName& out) {
    return operations.CreateLinkInCollection(collection, target, out);
}

bool GfmFileDatabase::CreateLinkInCollection(const GPathName& collection, const GPathName& target,
                                             GPathName& out) {
    return operations.CreateLinkInCollection(collection, target, out);
}

bool GfmFileDatabase::CreateLinkInCollection(const GPathName& collection, const GPathName& target) {
    GPathName out;
    return operations.CreateLinkInCollection(collection, target, out);
}

bool GfmFileDatabase::RemoveLink(const GPathName& path) { return operations.RemoveLink(path); }

bool GfmFileDatabase::RemoveLink(const GObservedTreePosition& position) {
    return operations.RemoveLink(position);
}

bool GfmFileDatabase::CreateCollection(const GObservedTreePosition& position, const GString& name,
                                       GPathName& out) {
    return operations.CreateCollection(position, name, out);
}

bool GfmFileDatabase::EnsureCollection(const GPathName& folder) {
    return operations.EnsureCollection(folder);
}

bool GfmFileDatabase::RemoveCollection(const GObservedTreePosition& position) {
    return operations.RemoveCollection(position);
}

bool GfmFileDatabase::Import(const GPathName& source, const GObservedTreePosition& position, GPathName& out) {
    int32_t error = 0;
    return operations.Import(source, position, out, error);
}

bool GfmFileDatabase::Import(const GPathName& source, const GObservedTreePosition& position, GPathName& out,
                             int32_t& error) {
    return operations.Import(source, position, out, error);
}

bool GfmFileDatabase::ImportFile(const GPathName& source, const GObservedTreePosition& position,
                                 GPathName& out, int32_t& error) {
    return operations.ImportFile(source, position, out, error);
}

bool GfmFileDatabase::ImportFolder(const GPathName& source, const GObservedTreePosition& position,
                                   GPathName& out) {
    return operations.ImportFolder(source, position, out);
}

GfmEntryTree::Holder GfmFileDatabase::BuildImportedFolder(GfmFileCollection& destination,
                                                          const GPathName& source) {
    return operations.BuildImportedFolder(destination, source);
}

bool GfmFileDatabase::IsReadable(const GPathName& path) { return GfmDatabaseOperations::IsReadable(path); }

GfmFileProperties& GfmFileDatabase::GetImportFileProperties() { return operations.GetImportFileProperties(); }

void GfmFileDatabase::AttachWithoutRescan(Observer* observer) { GSubjectT<>::Attach(observer, 0); }

bool GfmFileDatabase::Export(const GPathName& path, const GPathName& target, bool overwrite) {
    return operations.Export(path, target, overwrite);
}

bool GfmFileDatabase::ExportFile(const GObservedTreePosition& position, const GPathName& target,
                                 bool overwrite) {
    return operations.ExportFile(position, target, overwrite);
}

bool GfmFileDatabase::ExportCollection(const GObservedTreePosition& position, const GPathName& folder) {
    return operations.ExportCollection(position, folder);
}

bool GfmFileDatabase::ExportFolderTree(const GPathName& path, const GPathName& folder, GFileType* type) {
    return operations.ExportFolderTree(path, folder, type);
}

// --- Observers -----------------------------------------------------------------------

void GfmFileDatabase::Attach(Observer* observer, int32_t priority) {
    if (GetObserverCount() == 0) Rescan(true);
    GSubjectT<>::Attach(observer, priority);
    scan.UpdateIdleSubscription();
}

void GfmFileDatabase::Update(GSubjectT<>* subject, int32_t aspect) {
    if (subject != &tree) return;
    if (aspect == GfmEntryTree::kAspectAfter) scan.OnTreeChanged();
    if (aspect == GfmEntryTree::kAspectBefore)
        Notify(kAspectChanging);
    else if (aspect == GfmEntryTree::kAspectAfter)
        Notify(kAspectChanged);
}
