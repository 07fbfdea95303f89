#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GIdleTimeManager.h"
#include "base/core/GRef.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/core/GSubjectT.h"
#include "base/io/GPathName.h"
#include "presets/database/GObservedTree.h"
#include "presets/database/GfmDatabaseLinks.h"
#include "presets/database/GfmDatabaseOperations.h"
#include "presets/database/GfmDatabaseRoots.h"
#include "presets/database/GfmDatabaseScan.h"
#include "presets/database/GfmDatabaseSorting.h"
#include "presets/database/GfmFileBase.h"
#include "presets/database/GfmSortStrategy.h"

class GFileType;
class GfmFileCollection;
class GfmFileLink;
class GfmFileSingle;
class GfmAcquiredFile;
class GfmFileProperties;

// The preset files of one kind in a set of root folders, as an observed tree
// of entries: one top-level node per built root. Roots are registered first
// and built at the first query. Observers hear 11 before and 10 after every
// tree change (the tree's own aspects exchanged), 13 and 12 around
// re-sorting. Paths compare as the preset layer compares them (GfmPaths).
//
// The database itself keeps the tree, its lookups and the unique names;
// each other concern has a part of its own that the database holds and
// delegates to: the root folders (GfmDatabaseRoots), the sort modes
// (GfmDatabaseSorting), the link maintenance (GfmDatabaseLinks), the scans
// (GfmDatabaseScan) and the operations on entries (GfmDatabaseOperations).
class GfmFileDatabase : public GReceiver<GEmptyMessage>,
                        public GIdleTimeClient,
                        public GSubjectT<>,
                        public GObserverT<> {
public:
    enum : int32_t {
        kAspectChanged = 10,
        kAspectChanging = 11,
        kAspectSorted = 12,
        kAspectSorting = 13,
        kAspectImport = 14,
    };
    // How many links a lookup follows before it takes the chain for a cycle.
    static constexpr int32_t kMaxLinkHops = 64;

    GfmFileDatabase();
    ~GfmFileDatabase() override;

    // Root folders.
    void AddRootFolder(const GPathName& folder, GFileType* type, const GPathName& configurationInfo,
                       bool useConfigurationInfo);
    void InsertRootFolder(int32_t index, const GPathName& folder, GFileType* type,
                          const GPathName& configurationInfo, bool useConfigurationInfo);
    void RemoveRootFolder(const GPathName& folder);
    int32_t GetRootFolderCount();
    int32_t FindRootFolder(const GPathName& folder);
    GfmEntryNode* GetRootFolderNode(int32_t index);
    GfmEntryNode* GetRootNode();
    int32_t FindRegistration(const GPathName& folder, const GFileType* type) const;
    int32_t FindBuiltRoot(const GPathName& folder, const GFileType* type) const;
    bool IsRootBuilt(const GPathName& folder, const GFileType* type) const;
    bool IsRegisteredRootFolder(const GPathName& path) const;
    bool IsInsideRootFolder(const GPathName& path) const;
    int32_t GetRegisteredRootFolderCount() const { return roots.GetRegisteredRootFolderCount(); }
    void GetRegisteredRootFolders(GArray<GPathName>& out) const;
    bool GetContainingRootFolder(const GPathName& path, GPathName& folder) const;
    void BuildPendingRootFolders();
    GfmRootRecord* GetRootRecord(int32_t index);
    // Writes each built root's configuration info (when dirty) and sorting
    // info; the destructor does so unless registrations are pending.
    void SaveRootFolders();

    // Lookups.
    bool GetPosition(const GPathName& path, GObservedTreePosition& position);
    bool GetPositionOfEntry(const GfmFileBase* entry, GObservedTreePosition& position);
    void GetPositions(const GArray<GString>& paths, GArray<GObservedTreePosition>& positions);
    // With followLinks a link gives the entry of its original; a chain
    // longer than kMaxLinkHops (a cycle) gives none.
    GRef<GfmFileBase> GetEntryAt(const GObservedTreePosition& position, bool followLinks);
    GRef<GfmFileSingle> GetSingleFileAt(const GObservedTreePosition& position);
    GRef<GfmFileCollection> GetCollectionAt(const GObservedTreePosition& position);
    GRef<GfmFileLink> GetLinkAt(const GObservedTreePosition& position);
    GfmEntryNode* GetNodeAt(const GObservedTreePosition& position, bool followLinks);
    GfmEntryNode* FindNodeInTree(const GPathName& path);
    GRef<GfmFileBase> FindEntry(const GPathName& path, bool followLinks);
    GRef<GfmFileSingle> FindSingleFile(const GPathName& path);
    GRef<GfmFileCollection> FindCollection(const GPathName& path);
    GRef<GfmFileLink> FindLink(const GPathName& path);
    GfmEntryNode* FindNode(const GPathName& path, bool followLinks);
    GfmEntryTree& GetTree();
    GfmEntryTree& GetTreeUnbuilt() { return tree; }
    const GfmEntryTree::Change* GetCurrentChange() const { return tree.GetCurrentChange(); }

    // Unique names: the path changes in place until it is free; maxLength
    // (UTF-16 units, 0 for none) first shortens the name.
    void MakeUniqueEntryPath(GPathName& path, int32_t maxLength);
    void MakeUniqueFilePath(GPathName& path, int32_t maxLength);
    void MakeUniqueFolderPath(GPathName& path, int32_t maxLength);

    // Sort modes: 0 leaves the choice to each folder's sorting info, any
    // other alphabetic order; SetRootSortMode with 2 removes a root's own.
    int32_t GetDefaultSortMode() const { return sorting.GetDefaultSortMode(); }
    void SetDefaultSortMode(int32_t mode);
    void SetRootSortMode(int32_t rootIndex, int32_t mode);
    int32_t GetSortMode(const GObservedTreePosition& position) const;
    std::unique_ptr<GfmSortStrategy> CreateSortStrategy(const GObservedTreePosition& position);
    GfmSortingInfo* GetSortingInfo(const GObservedTreePosition& position);

    // Changes.
    void ApplyChange(GfmEntryTree::Change& change);
    // Link maintenance after a change of kind 1, 3 or 4.
    void AfterChange(GfmEntryTree::Change& change);
    // Rewrites the link file at link for the entry at target; false without
    // either entry, and when the new target leads back to the link.
    bool RetargetLink(const GPathName& link, const GPathName& target);
    // Brings the links to path (or into it) up to date, and the links to
    // those in later rounds; each link is handled once per call.
    void UpdateLinksTo(const GPathName& path);
    void CollectLinksTo(const GPathName& path, std::vector<GPathName>& out);

    // Scanning. A scan walks the roots from the last to the first, one
    // folder per step, and turns every difference from the disk into tree
    // changes. It keeps folder paths, never nodes, between steps, and ends
    // when the tree is changed by anything but itself.
    void SetScanDelay(uint32_t seconds);
    uint32_t GetScanDelay() const { return scan.GetScanDelay(); }
    void StartScan();
    void StopScan();
    bool IsScanning() const { return scan.IsScanning(); }
    // With synchronous the whole scan runs now; else it starts in idle time.
    void Rescan(bool synchronous);
    // Rescans the deepest entry at or above path, inside a root.
    void RescanPath(const GPathName& path);
    // Rescans the folders behind the entry at position: its collection and
    // the folders its links lead to.
    void RescanPosition(const GObservedTreePosition& position);
    // Rescans every built root that is path or holds it.
    void RescanRootFoldersContaining(const GPathName& path);
    // The folders a rescan of node covers; folders inside one already listed
    // are left out.
    void CollectRescanFolders(GfmEntryNode* node, std::vector<GPathName>& folders);
    // One scan step (the idle-time client's turn); false when no scan is left.
    bool OnIdle() override;
    // The idle message (100) starts the next scan after the delay.
    void Receive(int32_t id, const GEmptyMessage& message) override;

    // Operations. Each answers whether it did what it was asked; a refusal
    // changes nothing. Every item is written under a temporary name in its
    // folder and renamed into place, so a failure leaves no half-written
    // item; a move copies first and removes the source last.
    bool IsReadOnlyAt(const GObservedTreePosition& position);
    static bool IsReadOnlyPath(const GPathName& path);
    bool CopyOrMoveEntry(const GObservedTreePosition& source, const GObservedTreePosition& target,
                         GPathName& out, bool move);
    bool MoveEntry(const GObservedTreePosition& source, const GObservedTreePosition& target);
    bool MoveEntry(const GObservedTreePosition& source, const GObservedTreePosition& target, GPathName& out);
    bool MoveEntry(const GPathName& source, const GObservedTreePosition& target);
    bool MoveEntry(const GPathName& source, const GObservedTreePosition& target, GPathName& out);
    bool CopyEntry(const GObservedTreePosition& source, const GObservedTreePosition& target);
    bool CopyEntry(const GObservedTreePosition& source, const GObservedTreePosition& target, GPathName& out);
    bool CopyEntry(const GPathName& source, const GObservedTreePosition& target);
    bool CopyEntry(const GPathName& source, const GObservedTreePosition& target, GPathName& out);
    // Copies instead when the source is read-only.
    bool MoveOrCopyEntry(const GObservedTreePosition& source, const GObservedTreePosition& target,
                         GPathName& out);
    bool MoveIntoCollection(const GPathName& source, const GPathName& collection, GPathName& out);
    bool CopyIntoCollection(const GPathName& source, const GPathName& collection, GPathName& out);
    // Into a collection at its end; in front of any other entry.
    bool CopyToEntry(const GPathName& source, const GPathName& target);
    bool CopyToEntry(const GPathName& source, const GPathName& target, GPathName& out);
    // target may become a unique path.
    bool CopyOrMoveOnDisk(const GPathName& source, GPathName& target, bool move);
    GRef<GfmFileBase> CreateEntryForCopy(const GPathName& path, GFileType* type, GfmEntryKind kind,
                                         const GObservedTreePosition& target);
    // The single file at path is renamed after its preset name; the path it
    // has afterwards.
    GPathName RenameFileAfterName(const GPathName& path);

    // With removeLinks the links to removed preset files go too.
    bool RemoveEntry(const GObservedTreePosition& position, bool removeLinks);
    bool RemoveEntry(const GPathName& path, bool removeLinks);
    bool RemoveSingleFile(const GObservedTreePosition& position, bool removeLinks);
    bool RemoveSingleFile(const GPathName& path, bool removeLinks);

    bool RenameEntry(const GObservedTreePosition& position, const GString& name);
    bool RenameEntry(const GObservedTreePosition& position, const GString& name, GPathName& out);
    bool RenameEntry(const GPathName& path, const GString& name);
    bool RenameEntry(const GPathName& path, const GString& name, GPathName& out);

    bool CreatePresetFile(const GObservedTreePosition& position, const GString& name);
    bool CreatePresetFile(const GObservedTreePosition& position, const GString& name, GPathName& out);
    bool CreatePresetFile(const GPathName& path, const GString& name);
    bool CreatePresetFile(const GPathName& path, const GString& name, GPathName& out);

    bool CreateLink(const GObservedTreePosition& position, const GObservedTreePosition& target,
                    GPathName& out);
    bool CreateLink(const GObservedTreePosition& position, const GPathName& target, GPathName& out);
    bool CreateLinkInCollection(const GPathName& collection, const GObservedTreePosition& target,
                                GPathName& out);
    bool CreateLinkInCollection(const GPathName& collection, const GPathName& target, GPathName& out);
    bool CreateLinkInCollection(const GPathName& collection, const GPathName& target);
    bool RemoveLink(const GPathName& path);
    bool RemoveLink(const GObservedTreePosition& position);

    bool CreateCollection(const GObservedTreePosition& position, const GString& name, GPathName& out);
    // Makes one level only: the parent folder must be a collection.
    bool EnsureCollection(const GPathName& folder);
    bool RemoveCollection(const GObservedTreePosition& position);

    // Import error codes: 1 nothing importable, 2 read-only or unreadable,
    // 3 the destination is no collection.
    bool Import(const GPathName& source, const GObservedTreePosition& position, GPathName& out);
    bool Import(const GPathName& source, const GObservedTreePosition& position, GPathName& out,
                int32_t& error);
    bool ImportFile(const GPathName& source, const GObservedTreePosition& position, GPathName& out,
                    int32_t& error);
    bool ImportFolder(const GPathName& source, const GObservedTreePosition& position, GPathName& out);
    GfmEntryTree::Holder BuildImportedFolder(GfmFileCollection& destination, const GPathName& source);
    // An existing item this process may read.
    static bool IsReadable(const GPathName& path);
    // The file being imported, while observers hear aspect 14; throws 2450
    // at any other time.
    GfmFileProperties& GetImportFileProperties();
    void AttachWithoutRescan(Observer* observer);

    bool Export(const GPathName& path, const GPathName& target, bool overwrite);
    bool ExportFile(const GObservedTreePosition& position, const GPathName& target, bool overwrite);
    bool ExportCollection(const GObservedTreePosition& position, const GPathName& folder);
    // False when anything in the tree could not be exported.
    bool ExportFolderTree(const GPathName& path, const GPathName& folder, GFileType* type);

    // The first observer runs a complete scan first.
    void Attach(Observer* observer, int32_t priority) override;
    // The tree's notifications, passed on with 10 and 11 exchanged.
    void Update(GSubjectT<>* subject, int32_t aspect) override;

private:
    void MakeUnique(GPathName& path, int32_t maxLength, int32_t form);
    bool IsTaken(const GPathName& path, int32_t form);

    // The tree first: the parts refer to it, and to the parts before them.
    GfmEntryTree tree;
    GfmDatabaseSorting sorting{*this, tree};
    GfmDatabaseLinks links{*this, tree};
    GfmDatabaseRoots roots{*this, tree, sorting};
    GfmDatabaseScan scan{*this, tree, roots};
    GfmDatabaseOperations operations{*this, tree, roots, sorting};
};
