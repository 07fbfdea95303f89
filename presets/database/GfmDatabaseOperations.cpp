#include "presets/database/GfmDatabaseOperations.h"

#include <memory>
#include <vector>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileSystemIterator.h"
#include "base/io/GFileType.h"
#include "presets/database/GfmDatabaseRoots.h"
#include "presets/database/GfmDatabaseSorting.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFile.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmPaths.h"
#include "presets/database/GfmReadOnlyFiles.h"

namespace {

using Change = GfmEntryTree::Change;

constexpr int32_t kNetworkVolume = 2;
constexpr int32_t kEverything = 1 | 2 | 4 | 8;
// Folder names of a collection export are cut to this many units.
constexpr int32_t kExportFolderLength = 31;

GfmFileBase* EntryOf(const GfmEntryNode* node) { return node ? node->GetEntry().Get() : nullptr; }

bool IsKind(const GfmFileBase* entry, GfmEntryKind kind) { return entry && entry->GetKind() == kind; }

GObservedTreePosition ParentOf(const GObservedTreePosition& position) {
    GObservedTreePosition parent(position);
    if (!parent.IsEmpty()) parent.RemoveLast();
    return parent;
}

int32_t LastOf(const GObservedTreePosition& position) {
    return position.IsEmpty() ? -1 : position[position.GetCount() - 1];
}

bool SamePosition(const GObservedTreePosition& a, const GObservedTreePosition& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int32_t i = 0; i < a.GetCount(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

GPathName Child(const GPathName& folder, const GString& name) {
    GPathName path(folder);
    path.AppendString(name);
    return path;
}

GString NameOf(const GfmFileBase& entry) {
    GString name;
    entry.GetName(name);
    return name;
}

// The name an item gets on disk from a shown name.
GString DiskName(const GString& name) { return GfmFileCollection::CleanName(name); }

void DeleteItemNoThrow(const GPathName& path) {
    if (GFileSystem::FolderExistsNoThrow(path))
        GFileSystem::DeleteFolderNoThrow(path, kEverything, kEverything);
    else
        GFileSystem::DeleteNoThrow(path);
}

}  // namespace

// --- Shared steps ---------------------------------------------------------------------

GfmDatabaseOperations::GfmDatabaseOperations(GfmFileDatabase& database, GfmEntryTree& tree,
                                             GfmDatabaseRoots& roots, GfmDatabaseSorting& sorting)
    : database(database), tree(tree), roots(roots), sorting(sorting) {}

GfmDatabaseOperations::~GfmDatabaseOperations() = default;

std::unique_ptr<GfmEntryNode> GfmDatabaseOperations::MakeNode(GRef<GfmFileBase> entry, int32_t rootIndex) {
    if (IsKind(entry.Get(), GfmEntryKind::Link)) {
        auto* link = static_cast<GfmFileLink*>(entry.Get());
        if (!database.IsInsideRootFolder(link->GetOriginalPath())) link->SetExternal(true);
    }
    auto node = std::make_unique<GfmEntryNode>(entry);
    GfmRootRecord* record = database.GetRootRecord(rootIndex);
    if (IsKind(entry.Get(), GfmEntryKind::Collection) && record)
        roots.BuildSubtree(*record, *node, entry->GetFileType(), rootIndex, GfmConfigurationInfo::EntryMap());
    return node;
}

void GfmDatabaseOperations::InsertNode(const GObservedTreePosition& position,
                                       std::unique_ptr<GfmEntryNode> node, bool afterChange) {
    Change change(Change::kInsert, GObservedTreePosition(), position);
    change.holder = GfmEntryTree::Holder(std::move(node));
    tree.Apply(change);
    if (afterChange) database.AfterChange(change);
}

void GfmDatabaseOperations::ReplaceNode(const GObservedTreePosition& position,
                                        std::unique_ptr<GfmEntryNode> node) {
    Change change(Change::kReplace, GObservedTreePosition(), position);
    change.holder = GfmEntryTree::Holder(std::move(node));
    tree.Apply(change);
    database.AfterChange(change);
}

void GfmDatabaseOperations::TellAdded(const GObservedTreePosition& position) {
    if (std::unique_ptr<GfmSortStrategy> strategy = database.CreateSortStrategy(ParentOf(position)))
        strategy->OnChildAdded(LastOf(position));
}

GfmEntryNode* GfmDatabaseOperations::DestinationOf(GObservedTreePosition& position,
                                                   GObservedTreePosition& parent) {
    parent = ParentOf(position);
    GfmEntryNode* node = database.GetNodeAt(parent, true);
    if (!IsKind(EntryOf(node), GfmEntryKind::Collection)) return nullptr;
    GObservedTreePosition real;
    tree.PathOf(node, real);
    if (!SamePosition(real, parent)) {
        // Reached through a link: the new child goes at the end of the
        // collection itself, never below the link's node.
        parent = real;
        position = real;
        position.Append(node->GetChildCount());
    }
    if (LastOf(position) < 0 || LastOf(position) > node->GetChildCount()) return nullptr;
    return node;
}

void GfmDatabaseOperations::DiscardItem(const GPathName& path) {
    const bool network = GfmFileCollection::GetVolumeKind(path) == kNetworkVolume;
    if (GFileSystem::FileExists(path)) {
        if (network)
            GFileSystem::Delete(path);
        else
            GFileSystem::MoveToTrash(path);
    } else if (network) {
        GFileSystem::DeleteFolder(path);
    } else {
        GFileSystem::MoveFolderToTrash(path);
    }
}

bool GfmDatabaseOperations::IsReadOnlyPath(const GPathName& path) {
    return GfmReadOnlyFiles::Get().IsReadOnly(path);
}

bool GfmDatabaseOperations::IsReadOnlyAt(const GObservedTreePosition& position) {
    database.BuildPendingRootFolders();
    const GfmFileBase* entry = EntryOf(tree.NodeAt(position));
    return entry && IsReadOnlyPath(entry->GetPath());
}

// --- Copying and moving ---------------------------------------------------------------

bool GfmDatabaseOperations::CopyOrMoveEntry(const GObservedTreePosition& source,
                                            const GObservedTreePosition& target, GPathName& out, bool move) {
    database.BuildPendingRootFolders();
    GRef<GfmFileBase> entry(EntryOf(tree.NodeAt(source)));
    // A root folder belongs to its registration and stays where it is.
    if (!entry || target.IsEmpty() || (move && source.GetCount() < 2)) return false;
    if (move && SamePosition(ParentOf(source), ParentOf(target)) &&
        (LastOf(target) == LastOf(source) || LastOf(target) == LastOf(source) + 1)) {
        out = entry->GetPath();
        return true;
    }
    GObservedTreePosition at(target);
    GObservedTreePosition destinationPosition = ParentOf(target);
    if (IsReadOnlyAt(destinationPosition)) return false;
    GfmEntryNode* destinationNode = DestinationOf(at, destinationPosition);
    GfmFileBase* destination = EntryOf(destinationNode);
    // No success for a place that cannot take the entry.
    if (!destination || destination->GetFileType() != entry->GetFileType()) return false;
    // A collection never goes into itself or below itself.
    if (IsKind(entry.Get(), GfmEntryKind::Collection) &&
        GfmPaths::IsInside(destination->GetPath(), entry->GetPath()))
        return false;
    GPathName targetPath = Child(destination->GetPath(), DiskName(NameOf(*entry)));
    if (IsKind(entry.Get(), GfmEntryKind::File) && entry->GetFileType())
        targetPath.SetExtension(entry->GetFileType()->GetExtension());

    if (SamePosition(ParentOf(source), destinationPosition)) {
        if (move) {
            if (std::unique_ptr<GfmSortStrategy> strategy = database.CreateSortStrategy(destinationPosition))
                strategy->MoveChild(LastOf(source), LastOf(at));
            out = entry->GetPath();
            return true;
        }
    }
    // The copy comes first; the source goes only once its entry stands.
    try {
        const bool folder = GFileSystem::FolderExistsNoThrow(entry->GetPath());
        if (!folder && !GFileSystem::FileExistsNoThrow(entry->GetPath())) return false;
        if (folder)
            database.MakeUniqueFolderPath(targetPath, 0);
        else
            database.MakeUniqueFilePath(targetPath, 0);
        // A move carries hidden items too, since the source goes afterwards.
        GfmCopyIntoPlace(entry->GetPath(), targetPath, false, move);
    } catch (const GException&) {
        return false;
    }
    GRef<GfmFileBase> fresh = CreateEntryForCopy(targetPath, entry->GetFileType(), entry->GetKind(), at);
    if (!fresh) {
        DeleteItemNoThrow(targetPath);
        return false;
    }
    if (move) {
        try {
            if (GFileSystem::FolderExists(entry->GetPath()))
                GFileSystem::DeleteFolder(entry->GetPath(), kEverything, kEverything);
            else
                GFileSystem::Delete(entry->GetPath());
        } catch (const GException&) {
            // The source stays whole only when it is a file; a folder that
            // lost part of its items keeps the copy, which holds them all.
            if (GFileSystem::FileExistsNoThrow(entry->GetPath())) {
                DeleteItemNoThrow(targetPath);
                return false;
            }
        }
    }
    const int32_t rootIndex = at[0];
    // A moved folder's orders go first, so that its new subtree is built in them.
    if (move && IsKind(entry.Get(), GfmEntryKind::Collection))
        sorting.RekeySortingInfo(source[0], rootIndex, entry->GetPath(), targetPath);
    std::unique_ptr<GfmEntryNode> node = MakeNode(fresh, rootIndex);
    if (!move) {
        InsertNode(at, std::move(node), true);
        TellAdded(at);
    } else {
        Change moving(Change::kMove, source, at);
        tree.Apply(moving);
        const GObservedTreePosition now = moving.target;
        ReplaceNode(now, std::move(node));
        TellAdded(now);
    }
    out = RenameFileAfterName(targetPath);
    return true;
}

bool GfmDatabaseOperations::CopyOrMoveFrom(const GPathName& source, const GObservedTreePosition& target,
                                           GPathName& out, bool move) {
    database.BuildPendingRootFolders();
    GObservedTreePosition position;
    return database.GetPosition(source, position) && CopyOrMoveEntry(position, target, out, move);
}

bool GfmDatabaseOperations::MoveOrCopyEntry(const GObservedTreePosition& source,
                                            const GObservedTreePosition& target, GPathName& out) {
    return CopyOrMoveEntry(source, target, out, !IsReadOnlyAt(source));
}

bool GfmDatabaseOperations::MoveIntoCollection(const GPathName& source, const GPathName& collection,
                                               GPathName& out) {
    database.BuildPendingRootFolders();
    GObservedTreePosition from;
    GObservedTreePosition into;
    if (!database.GetPosition(source, from) || !database.GetPosition(collection, into)) return false;
    GfmEntryNode* node = tree.NodeAt(into);
    into.Append(node->GetChildCount());
    return CopyOrMoveEntry(from, into, out, !IsReadOnlyAt(from));
}

bool GfmDatabaseOperations::CopyIntoCollection(const GPathName& source, const GPathName& collection,
                                               GPathName& out) {
    database.BuildPendingRootFolders();
    GObservedTreePosition from;
    GObservedTreePosition into;
    if (!database.GetPosition(source, from) || !database.GetPosition(collection, into)) return false;
    GfmEntryNode* node = tree.NodeAt(into);
    into.Append(node->GetChildCount());
    return CopyOrMoveEntry(from, into, out, false);
}

bool GfmDatabaseOperations::CopyToEntry(const GPathName& source, const GPathName& target, GPathName& out) {
    database.BuildPendingRootFolders();
    GObservedTreePosition from;
    GObservedTreePosition to;
    if (!database.GetPosition(source, from) || !database.GetPosition(target, to)) return false;
    GfmEntryNode* node = tree.NodeAt(to);
    if (IsKind(EntryOf(node), GfmEntryKind::Collection)) to.Append(node->GetChildCount());
    return CopyOrMoveEntry(from, to, out, false);
}

bool GfmDatabaseOperations::CopyOrMoveOnDisk(const GPathName& source, GPathName& target, bool move) {
    try {
        const bool folder = GFileSystem::FolderExistsNoThrow(source);
        if (!folder && !GFileSystem::FileExistsNoThrow(source)) return false;
        if (folder)
            database.MakeUniqueFolderPath(target, 0);
        else
            database.MakeUniqueFilePath(target, 0);
        // A move carries hidden items too, since the source goes afterwards.
        GfmCopyIntoPlace(source, target, false, move);
        if (move) {
            if (folder)
                GFileSystem::DeleteFolder(source, kEverything, kEverything);
            else
                GFileSystem::Delete(source);
        }
        return true;
    } catch (const GException&) {
        return false;
    }
}

GRef<GfmFileBase> GfmDatabaseOperations::CreateEntryForCopy(const GPathName& path, GFileType* type,
                                                            GfmEntryKind kind,
                                                            const GObservedTreePosition& target) {
    if (kind != GfmEntryKind::File) return GfmFileBaseFactory::CreateByKind(path, type, kind);
    const GfmEntryNode* parent = tree.NodeAt(ParentOf(target));
    if (!parent) return nullptr;
    std::unique_ptr<GfmAcquiredFile> acquired = GfmFileBaseFactory::Acquire(path, type);
    if (GFileSystem::FileExistsNoThrow(path) && !GFileSystem::IsWritable(path))
        GFileSystem::SetWritable(path, true);
    if (!acquired) return nullptr;
    GString name;
    acquired->GetProperties().GetName(name);
    GString candidate = name;
    for (int32_t i = parent->GetChildCount(); i-- > 0;) {
        const GfmFileBase* child = EntryOf(parent->GetChild(i));
        if (child && NameOf(*child) == candidate) {
            GString::IncrementCopySuffix(candidate, 0);
            i = parent->GetChildCount();
        }
    }
    if (!(candidate == name)) {
        acquired->GetProperties().SetName(candidate);
        if (!acquired->Commit()) return nullptr;
    }
    return GfmFileBaseFactory::CreateEntry(acquired->GetOriginalPath(), type, GfmCreateMode::Single);
}

GPathName GfmDatabaseOperations::RenameFileAfterName(const GPathName& path) {
    database.BuildPendingRootFolders();
    GObservedTreePosition position;
    if (!database.GetPosition(path, position)) return path;
    GRef<GfmFileBase> entry = database.GetEntryAt(position, true);
    if (!IsKind(entry.Get(), GfmEntryKind::File)) return path;
    const GString name = DiskName(NameOf(*entry));
    if (name == path.GetNameWithoutExtension()) return path;
    GPathName renamed(path);
    renamed.SetNameKeepExtension(name);
    if (GFileSystem::FileExistsNoThrow(renamed) || GFileSystem::FolderExistsNoThrow(renamed)) return path;
    try {
        GPathName moved(path);
        GfmRenameIntoPlace(moved, renamed.GetName());
        GRef<GfmFileBase> fresh =
            GfmFileBaseFactory::CreateByKind(moved, entry->GetFileType(), entry->GetKind());
        if (!fresh) {
            // The old name again, so the tree and the disk agree.
            GFileSystem::RenameFile(moved, path.GetName());
            return path;
        }
        ReplaceNode(position, std::make_unique<GfmEntryNode>(fresh));
        if (std::unique_ptr<GfmSortStrategy> strategy = database.CreateSortStrategy(ParentOf(position)))
            strategy->OnChildRenamed(LastOf(position));
        return fresh->GetPath();
    } catch (const GException&) {
        return path;
    }
}

// --- Removing -------------------------------------------------------------------------

bool GfmDatabaseOperations::RemoveEntry(const GObservedTreePosition& position, bool removeLinks) {
    database.BuildPendingRootFolders();
    if (position.IsEmpty() || IsReadOnlyAt(position)) return false;
    GfmEntryNode* node = tree.NodeAt(position);
    GfmFileBase* entry = EntryOf(node);
    if (!entry) return false;
    try {
        GfmFileBase* parent = EntryOf(node->GetParent());
        if (IsKind(parent, GfmEntryKind::Collection))
            static_cast<GfmFileCollection*>(parent)->DeleteItem(entry->GetPath());
        else
            DiscardItem(entry->GetPath());
    } catch (const GException&) {
        return false;
    }
    const bool topLevel = position.GetCount() == 1;
    Change change(Change::kRemove, GObservedTreePosition(), position);
    tree.Apply(change);
    if (topLevel) roots.RemoveRootRecord(position[0]);
    if (!removeLinks) {
        database.AfterChange(change);
        return true;
    }
    std::vector<GPathName> links;
    try {
        GObservedTreeIterator<GRef<GfmFileBase>> walk(change.holder.Get());
        while (walk.Next()) {
            const GfmFileBase* removed = EntryOf(walk.GetCurrent());
            if (!IsKind(removed, GfmEntryKind::File)) continue;
            for (GfmLinkIterator it(tree, *removed, false); it.Next();)
                links.push_back(it.GetLink()->GetPath());
        }
    } catch (const GException&) {
        return false;
    }
    for (size_t i = links.size(); i-- > 0;) {
        try {
            database.BuildPendingRootFolders();
            GObservedTreePosition at;
            if (!database.GetPosition(links[i], at)) continue;
            DiscardItem(links[i]);
            Change gone(Change::kRemove, GObservedTreePosition(), at);
            tree.Apply(gone);
        } catch (const GException&) {
        }
    }
    return true;
}

bool GfmDatabaseOperations::RemoveEntry(const GPathName& path, bool removeLinks) {
    database.BuildPendingRootFolders();
    GObservedTreePosition position;
    return database.GetPosition(path, position) && RemoveEntry(position, removeLinks);
}

bool GfmDatabaseOperations::RemoveSingleFile(const GObservedTreePosition& position, bool removeLinks) {
    database.BuildPendingRootFolders();
    return IsKind(EntryOf(tree.NodeAt(position)), GfmEntryKind::File) && RemoveEntry(position, removeLinks);
}

bool GfmDatabaseOperations::RemoveSingleFile(const GPathName& path, bool removeLinks) {
    database.BuildPendingRootFolders();
    GObservedTreePosition position;
    return database.GetPosition(path, position) && RemoveSingleFile(position, removeLinks);
}

// --- Renaming -------------------------------------------------------------------------

bool GfmDatabaseOperations::RenameEntry(const GPathName& path, const GString& name, GPathName& out) {
    database.BuildPendingRootFolders();
    GObservedTreePosition position;
    return database.GetPosition(path, position) && RenameEntry(position, name, out);
}

bool GfmDatabaseOperations::RenameEntry(const GObservedTreePosition& position, const GString& name,
                                        GPathName& out) {
    if (name.IsEmpty()) return false;
    try {
        database.BuildPendingRootFolders();
        GfmEntryNode* node = database.GetNodeAt(position, true);
        GRef<GfmFileBase> entry(EntryOf(node));
        if (!entry) return false;
        GObservedTreePosition working;
        tree.PathOf(node, working);
        if (IsReadOnlyAt(working)) return false;
        if (IsKind(entry.Get(), GfmEntryKind::Collection)) {
            // A root folder is a registration: its name is the host's.
            if (working.GetCount() < 2) return false;
            const GString folderName = DiskName(name);
            if (folderName == entry->GetPath().GetName()) {
                out = entry->GetPath();
                return true;
            }
            GPathName renamed = Child(entry->GetPath().GetParent(), folderName);
            database.MakeUniqueFolderPath(renamed, 0);
            GPathName moved(entry->GetPath());
            static_cast<GfmFileCollection*>(EntryOf(node->GetParent()))->RenameItem(moved, renamed.GetName());
            GRef<GfmFileBase> fresh =
                GfmFileBaseFactory::CreateCollection(moved, entry->GetFileType(), false, true);
            if (!fresh) {
                Change change(Change::kRemove, GObservedTreePosition(), working);
                tree.Apply(change);
                database.AfterChange(change);
                return false;
            }
            sorting.RekeySortingInfo(working[0], working[0], entry->GetPath(), moved);
            ReplaceNode(working, MakeNode(fresh, working[0]));
            TellAdded(working);
            out = moved;
            return true;
        }
        if (!IsKind(entry.Get(), GfmEntryKind::File)) return false;
        std::unique_ptr<GfmAcquiredFile> acquired =
            GfmFileBaseFactory::Acquire(entry->GetPath(), entry->GetFileType());
        if (!acquired) return false;
        GFileSystem::SetWritable(entry->GetPath(), true);
        acquired->GetProperties().SetName(name);
        if (!acquired->Commit()) return false;
        GfmRootRecord* record = database.GetRootRecord(working[0]);
        GRef<GfmFileBase> fresh = record
                                      ? roots.CreateItemEntry(entry->GetPath(), entry->GetFileType(), *record)
                                      : GRef<GfmFileBase>();
        if (!fresh) return false;
        ReplaceNode(working, std::make_unique<GfmEntryNode>(fresh));
        TellAdded(working);
        const GPathName renamed = RenameFileAfterName(entry->GetPath());
        if (SamePosition(position, working)) {
            out = renamed;
        } else {
            database.BuildPendingRootFolders();
            if (const GfmFileBase* link = EntryOf(tree.NodeAt(position))) out = link->GetPath();
        }
        return true;
    } catch (const GException&) {
        return false;
    }
}

// --- Creating preset files ------------------------------------------------------------

bool GfmDatabaseOperations::CreatePresetFile(const GPathName& path, const GString& name, GPathName& out) {
    database.BuildPendingRootFolders();
    GfmEntryNode* node = database.FindNode(path, false);
    if (!EntryOf(node)) return false;
    GObservedTreePosition position;
    tree.PathOf(node, position);
    if (IsKind(EntryOf(node), GfmEntryKind::Collection))
        position.Append(node->GetChildCount());
    else
        position[position.GetCount() - 1] += 1;
    return CreatePresetFile(position, name, out);
}

bool GfmDatabaseOperations::CreatePresetFile(const GObservedTreePosition& position, const GString& name,
                                             GPathName& out) {
    database.BuildPendingRootFolders();
    if (position.IsEmpty()) return false;
    const GObservedTreePosition parentPosition = ParentOf(position);
    GfmEntryNode* parent = tree.NodeAt(parentPosition);
    if (!IsKind(EntryOf(parent), GfmEntryKind::Collection) || IsReadOnlyAt(parentPosition)) return false;
    if (LastOf(position) < 0 || LastOf(position) > parent->GetChildCount()) return false;
    GString candidate = name.IsEmpty() ? GString("Untitled") : name;
    for (int32_t i = parent->GetChildCount(); i-- > 0;) {
        const GfmFileBase* child = EntryOf(parent->GetChild(i));
        if (!child) continue;
        GString childName = NameOf(*child);
        if (childName.IsEmpty()) childName = GString("Untitled");
        if (childName == candidate) {
            GString::IncrementCopySuffix(candidate, 0);
            i = parent->GetChildCount();
        }
    }
    auto* collection = static_cast<GfmFileCollection*>(EntryOf(parent));
    GPathName written;
    collection->CreateFile(candidate, written);
    if (written.IsEmpty() || !GFileSystem::FileExistsNoThrow(written)) return false;
    GRef<GfmFileBase> entry =
        GfmFileBaseFactory::CreateEntry(written, collection->GetFileType(), GfmCreateMode::Single);
    if (!entry) {
        GFileSystem::DeleteNoThrow(written);
        return false;
    }
    InsertNode(position, std::make_unique<GfmEntryNode>(entry), false);
    TellAdded(position);
    out = entry->GetPath();
    return true;
}

// --- Links ----------------------------------------------------------------------------

bool GfmDatabaseOperations::CreateLink(const GObservedTreePosition& position,
                                       const GObservedTreePosition& target, GPathName& out) {
    database.BuildPendingRootFolders();
    if (position.IsEmpty()) return false;
    const GObservedTreePosition parentPosition = ParentOf(position);
    GfmEntryNode* parent = tree.NodeAt(parentPosition);
    // A link goes only into a collection that may be written.
    if (!IsKind(EntryOf(parent), GfmEntryKind::Collection) || IsReadOnlyAt(parentPosition)) return false;
    if (LastOf(position) < 0 || LastOf(position) > parent->GetChildCount()) return false;
    GRef<GfmFileBase> original(EntryOf(tree.NodeAt(target)));
    if (!original) return false;
    GPathName linkPath = Child(EntryOf(parent)->GetPath(), DiskName(NameOf(*original)) + GString(".ln_"));
    database.MakeUniqueFilePath(linkPath, 0);
    // Written beside its place and renamed into it.
    GPathName temporary = Child(linkPath.GetParent(), GString(".") + linkPath.GetName() + GString(".vdtmp"));
    GfmFileCollection::MakeUniquePath(temporary);
    GRef<GfmFileLink> link;
    try {
        if (!GfmFileBaseFactory::WriteLink(temporary, *original)) {
            GFileSystem::DeleteNoThrow(temporary);
            return false;
        }
        GPathName moved(temporary);
        GfmRenameIntoPlace(moved, linkPath.GetName());
    } catch (...) {
        GFileSystem::DeleteNoThrow(temporary);
        throw;
    }
    link = GfmFileBaseFactory::ReadLink(linkPath, original->GetFileType(), false);
    if (!link) {
        GFileSystem::DeleteNoThrow(linkPath);
        return false;
    }
    out = linkPath;
    InsertNode(position, MakeNode(GRef<GfmFileBase>(link), position[0]), false);
    TellAdded(position);
    return true;
}

bool GfmDatabaseOperations::CreateLink(const GObservedTreePosition& position, const GPathName& target,
                                       GPathName& out) {
    database.BuildPendingRootFolders();
    GObservedTreePosition at;
    return database.GetPosition(target, at) && CreateLink(position, at, out);
}

bool GfmDatabaseOperations::CreateLinkInCollection(const GPathName& collection,
                                                   const GObservedTreePosition& target, GPathName& out) {
    database.BuildPendingRootFolders();
    GObservedTreePosition position;
    if (!database.GetPosition(collection, position)) return false;
    position.Append(tree.NodeAt(position)->GetChildCount());
    return CreateLink(position, target, out);
}

bool GfmDatabaseOperations::CreateLinkInCollection(const GPathName& collection, const GPathName& target,
                                                   GPathName& out) {
    database.BuildPendingRootFolders();
    GObservedTreePosition at;
    return database.GetPosition(target, at) && CreateLinkInCollection(collection, at, out);
}

bool GfmDatabaseOperations::RemoveLink(const GPathName& path) {
    database.BuildPendingRootFolders();
    GObservedTreePosition position;
    return database.GetPosition(path, position) && RemoveLink(position);
}

bool GfmDatabaseOperations::RemoveLink(const GObservedTreePosition& position) {
    database.BuildPendingRootFolders();
    return IsKind(EntryOf(tree.NodeAt(position)), GfmEntryKind::Link) && RemoveEntry(position, false);
}

// --- Collections ----------------------------------------------------------------------

bool GfmDatabaseOperations::CreateCollection(const GObservedTreePosition& position, const GString& name,
                                             GPathName& out) {
    database.BuildPendingRootFolders();
    if (position.IsEmpty()) return false;
    GObservedTreePosition at(position);
    GObservedTreePosition parentPosition = ParentOf(position);
    if (IsReadOnlyAt(parentPosition)) return false;
    GfmEntryNode* parent = DestinationOf(at, parentPosition);
    if (!parent) return false;
    auto* collection = static_cast<GfmFileCollection*>(EntryOf(parent));
    GPathName folder;
    collection->CreateFolder(name, folder);
    GRef<GfmFileBase> entry =
        GfmFileBaseFactory::CreateEntry(folder, collection->GetFileType(), GfmCreateMode::Collection);
    if (!IsKind(entry.Get(), GfmEntryKind::Collection)) {
        // The folder was made empty a moment ago: nothing of the user's goes.
        GFileSystem::DeleteFolderNoThrow(folder, 0, 0);
        return false;
    }
    InsertNode(at, std::make_unique<GfmEntryNode>(entry), false);
    TellAdded(at);
    out = entry->GetPath();
    return true;
}

bool GfmDatabaseOperations::EnsureCollection(const GPathName& folder) {
    database.BuildPendingRootFolders();
    if (GfmEntryNode* node = database.FindNode(folder, false))
        return IsKind(EntryOf(node), GfmEntryKind::Collection);
    GfmEntryNode* parent = database.FindNode(folder.GetParent(), false);
    if (!IsKind(EntryOf(parent), GfmEntryKind::Collection)) return false;
    GObservedTreePosition position;
    tree.PathOf(parent, position);
    position.Append(parent->GetChildCount());
    GPathName out;
    return CreateCollection(position, folder.GetName(), out);
}

bool GfmDatabaseOperations::RemoveCollection(const GObservedTreePosition& position) {
    database.BuildPendingRootFolders();
    return IsKind(EntryOf(tree.NodeAt(position)), GfmEntryKind::Collection) && RemoveEntry(position, false);
}

// --- Importing ------------------------------------------------------------------------

bool GfmDatabaseOperations::IsReadable(const GPathName& path) {
    try {
        if (path.IsEmpty()) return false;
        if (!GFileSystem::FileExists(path) && !GFileSystem::FolderExists(path)) return false;
        bool read = false;
        bool write = false;
        bool execute = false;
        GFileSystem::GetAccessRights(path, 8, read, write, execute);
        return read;
    } catch (const GException&) {
        return false;
    }
}

GfmFileProperties& GfmDatabaseOperations::GetImportFileProperties() {
    if (!importFile) throw GSimpleException(GExceptionCode::kGeneral);
    return importFile->GetProperties();
}

bool GfmDatabaseOperations::Import(const GPathName& source, const GObservedTreePosition& position,
                                   GPathName& out, int32_t& error) {
    error = 0;
    if (GFileSystem::FileExistsNoThrow(source)) return ImportFile(source, position, out, error);
    if (GFileSystem::FolderExistsNoThrow(source)) return ImportFolder(source, position, out);
    error = 1;
    return false;
}

bool GfmDatabaseOperations::ImportFile(const GPathName& source, const GObservedTreePosition& position,
                                       GPathName& out, int32_t& error) {
    error = 0;
    database.BuildPendingRootFolders();
    if (position.IsEmpty()) {
        error = 3;
        return false;
    }
    GObservedTreePosition at(position);
    GObservedTreePosition parentPosition = ParentOf(position);
    if (IsReadOnlyAt(parentPosition) || !IsReadable(source)) {
        error = 2;
        return false;
    }
    GfmEntryNode* parent = DestinationOf(at, parentPosition);
    if (!parent) {
        error = 3;
        return false;
    }
    auto* destination = static_cast<GfmFileCollection*>(EntryOf(parent));
    GFileType* type = destination->GetFileType();
    importFile = GfmFileBaseFactory::Acquire(source, type);
    struct Release {
        std::unique_ptr<GfmAcquiredFile>& file;
        ~Release() { file.reset(); }
    } release{importFile};
    if (!importFile) {
        error = 1;
        return false;
    }
    database.Notify(GfmFileDatabase::kAspectImport);
    GPathName copy;
    destination->ImportItem(source, copy);
    GRef<GfmFileBase> entry = CreateEntryForCopy(copy, type, GfmEntryKind::File, at);
    if (!entry) {
        GFileSystem::DeleteNoThrow(copy);
        error = 1;
        return false;
    }
    InsertNode(at, std::make_unique<GfmEntryNode>(entry), false);
    TellAdded(at);
    out = entry->GetPath();
    return true;
}

bool GfmDatabaseOperations::ImportFolder(const GPathName& source, const GObservedTreePosition& position,
                                         GPathName& out) {
    database.BuildPendingRootFolders();
    if (position.IsEmpty()) return false;
    GObservedTreePosition at(position);
    GObservedTreePosition parentPosition = ParentOf(position);
    if (IsReadOnlyAt(parentPosition)) return false;
    GfmEntryNode* parent = DestinationOf(at, parentPosition);
    if (!parent) return false;
    auto* destination = static_cast<GfmFileCollection*>(EntryOf(parent));
    if (GfmPaths::IsInside(destination->GetPath(), source)) return false;
    GfmEntryTree::Holder holder = BuildImportedFolder(*destination, source);
    if (!holder.Get()) return false;
    out = EntryOf(holder.Get())->GetPath();
    Change change(Change::kInsert, GObservedTreePosition(), at);
    change.holder = std::move(holder);
    tree.Apply(change);
    TellAdded(at);
    return true;
}

GfmEntryTree::Holder GfmDatabaseOperations::BuildImportedFolder(GfmFileCollection& destination,
                                                                const GPathName& source) {
    GPathName folder;
    destination.CreateFolder(source.GetName(), folder);
    GRef<GfmFileBase> entry =
        GfmFileBaseFactory::CreateEntry(folder, destination.GetFileType(), GfmCreateMode::Collection);
    if (!IsKind(entry.Get(), GfmEntryKind::Collection)) return GfmEntryTree::Holder();
    auto* collection = static_cast<GfmFileCollection*>(entry.Get());
    GFileType* type = destination.GetFileType();
    GfmEntryTree::Holder holder(std::make_unique<GfmEntryNode>(entry));
    GArray<GPathName> items;
    for (GFileSystemIterator it(source, GFileSystem::kFiles | GFileSystem::kFolders, 0); it.HasCurrent();
         it.Next())
        items.Append(*it.GetCurrent());
    for (const GPathName& item : items) {
        if (GFileSystem::FolderExistsNoThrow(item)) {
            GfmEntryTree::Holder sub = BuildImportedFolder(*collection, item);
            if (sub) holder->AdoptChild(sub.Release());
        } else if (GFileSystem::FileExistsNoThrow(item)) {
            importFile = GfmFileBaseFactory::Acquire(item, type);
            struct Release {
                std::unique_ptr<GfmAcquiredFile>& file;
                ~Release() { file.reset(); }
            } release{importFile};
            if (!importFile) continue;
            database.Notify(GfmFileDatabase::kAspectImport);
            GPathName copy;
            collection->ImportItem(item, copy);
            if (GRef<GfmFileBase> child = GfmFileBaseFactory::CreateEntry(copy, type, GfmCreateMode::Any))
                holder->AdoptChild(std::make_unique<GfmEntryNode>(child));
        }
    }
    return holder;
}

// --- Exporting ------------------------------------------------------------------------

bool GfmDatabaseOperations::Export(const GPathName& path, const GPathName& target, bool overwrite) {
    GfmEntryNode* node = database.FindNode(path, false);
    const GfmFileBase* entry = EntryOf(node);
    if (!entry) return false;
    GObservedTreePosition position;
    tree.PathOf(node, position);
    if (IsKind(entry, GfmEntryKind::Collection)) return ExportCollection(position, target);
    if (!IsKind(entry, GfmEntryKind::File)) return false;
    GPathName to(target);
    if (to.GetExtension().IsEmpty()) to.AppendString(path.GetName());
    return ExportFile(position, to, overwrite);
}

bool GfmDatabaseOperations::ExportFile(const GObservedTreePosition& position, const GPathName& target,
                                       bool overwrite) {
    database.BuildPendingRootFolders();
    if (IsReadOnlyPath(target)) return false;
    GfmEntryNode* node = tree.NodeAt(position);
    const GfmFileBase* entry = EntryOf(node);
    if (!entry) return false;
    GPathName to(target);
    GString name = to.GetName();
    GPathName::ReplaceIllegalChars(name, 4, '_');
    to.SetName(name);
    if (!overwrite) database.MakeUniqueFilePath(to, 0);
    try {
        GfmFileBase* parent = EntryOf(node->GetParent());
        if (IsKind(parent, GfmEntryKind::Collection))
            static_cast<GfmFileCollection*>(parent)->CopyItem(entry->GetPath(), to, overwrite ? 1 : 0);
        else
            GfmCopyIntoPlace(entry->GetPath(), to, overwrite, false);
    } catch (const GException&) {
        return false;
    }
    return true;
}

bool GfmDatabaseOperations::ExportCollection(const GObservedTreePosition& position, const GPathName& folder) {
    if (IsReadOnlyPath(folder)) return false;
    database.BuildPendingRootFolders();
    GRef<GfmFileBase> collection = database.GetEntryAt(position, true);
    if (!IsKind(collection.Get(), GfmEntryKind::Collection)) return false;
    return ExportFolderTree(collection->GetPath(), folder, collection->GetFileType());
}

bool GfmDatabaseOperations::ExportFolderTree(const GPathName& path, const GPathName& folder,
                                             GFileType* type) {
    GfmEntryNode* node = database.FindNode(path, false);
    if (!IsKind(EntryOf(node), GfmEntryKind::Collection)) return false;
    bool complete = true;
    try {
        GPathName made = Child(folder, DiskName(NameOf(*EntryOf(node))));
        database.MakeUniqueFolderPath(made, kExportFolderLength);
        GFileSystem::CreateFolder(made);
        std::vector<GRef<GfmFileBase>> children;
        for (int32_t i = 0; i < node->GetChildCount(); ++i) children.emplace_back(EntryOf(node->GetChild(i)));
        for (const GRef<GfmFileBase>& child : children) {
            if (!child) continue;
            if (IsKind(child.Get(), GfmEntryKind::Collection)) {
                complete = ExportFolderTree(child->GetPath(), made, type) && complete;
                continue;
            }
            GPathName to = Child(made, child->GetPath().GetName());
            if (std::unique_ptr<GfmAcquiredFile> acquired =
                    GfmFileBaseFactory::Acquire(child->GetPath(), type)) {
                GString presetName;
                acquired->GetProperties().GetName(presetName);
                GString fileName = DiskName(presetName);
                if (type && !type->GetExtension().IsEmpty()) fileName += GString(".") + type->GetExtension();
                to = Child(made, fileName);
            }
            database.MakeUniqueFilePath(to, 0);
            GObservedTreePosition at;
            if (!database.GetPosition(child->GetPath(), at) || !ExportFile(at, to, true)) complete = false;
        }
    } catch (const GException&) {
        return false;
    }
    return complete;
}
