#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmAcquiredFile.h"
#include "presets/database/GfmFileBase.h"
#include "presets/database/GfmSortStrategy.h"

class GFileType;
class GfmDatabaseRoots;
class GfmDatabaseSorting;
class GfmFileCollection;
class GfmFileDatabase;
class GfmFileProperties;

// The operations of a file database on its entries: copy, move, remove,
// rename, create preset files, links and collections, import and export
// (see GfmFileDatabase). Each keeps the disk, the tree with its observers
// and the order of the collection it changes in step. The database holds
// it and delegates to it.
class GfmDatabaseOperations {
public:
    GfmDatabaseOperations(GfmFileDatabase& database, GfmEntryTree& tree, GfmDatabaseRoots& roots,
                          GfmDatabaseSorting& sorting);
    ~GfmDatabaseOperations();
    GfmDatabaseOperations(const GfmDatabaseOperations&) = delete;
    GfmDatabaseOperations& operator=(const GfmDatabaseOperations&) = delete;

    bool IsReadOnlyAt(const GObservedTreePosition& position);
    static bool IsReadOnlyPath(const GPathName& path);
    bool CopyOrMoveEntry(const GObservedTreePosition& source, const GObservedTreePosition& target,
                         GPathName& out, bool move);
    bool CopyOrMoveFrom(const GPathName& source, const GObservedTreePosition& target, GPathName& out,
                        bool move);
    bool MoveOrCopyEntry(const GObservedTreePosition& source, const GObservedTreePosition& target,
                         GPathName& out);
    bool MoveIntoCollection(const GPathName& source, const GPathName& collection, GPathName& out);
    bool CopyIntoCollection(const GPathName& source, const GPathName& collection, GPathName& out);
    bool CopyToEntry(const GPathName& source, const GPathName& target, GPathName& out);
    bool CopyOrMoveOnDisk(const GPathName& source, GPathName& target, bool move);
    GRef<GfmFileBase> CreateEntryForCopy(const GPathName& path, GFileType* type, GfmEntryKind kind,
                                         const GObservedTreePosition& target);
    GPathName RenameFileAfterName(const GPathName& path);

    bool RemoveEntry(const GObservedTreePosition& position, bool removeLinks);
    bool RemoveEntry(const GPathName& path, bool removeLinks);
    bool RemoveSingleFile(const GObservedTreePosition& position, bool removeLinks);
    bool RemoveSingleFile(const GPathName& path, bool removeLinks);

    bool RenameEntry(const GObservedTreePosition& position, const GString& name, GPathName& out);
    bool RenameEntry(const GPathName& path, const GString& name, GPathName& out);

    bool CreatePresetFile(const GObservedTreePosition& position, const GString& name, GPathName& out);
    bool CreatePresetFile(const GPathName& path, const GString& name, GPathName& out);

    bool CreateLink(const GObservedTreePosition& position, const GObservedTreePosition& target,
                    GPathName& out);
    bool CreateLink(const GObservedTreePosition& position, const GPathName& target, GPathName& out);
    bool CreateLinkInCollection(const GPathName& collection, const GObservedTreePosition& target,
                                GPathName& out);
    bool CreateLinkInCollection(const GPathName& collection, const GPathName& target, GPathName& out);
    bool RemoveLink(const GPathName& path);
    bool RemoveLink(const GObservedTreePosition& position);

    bool CreateCollection(const GObservedTreePosition& position, const GString& name, GPathName& out);
    bool EnsureCollection(const GPathName& folder);
    bool RemoveCollection(const GObservedTreePosition& position);

    bool Import(const GPathName& source, const GObservedTreePosition& position, GPathName& out,
                int32_t& error);
    bool ImportFile(const GPathName& source, const GObservedTreePosition& position, GPathName& out,
                    int32_t& error);
    bool ImportFolder(const GPathName& source, const GObservedTreePosition& position, GPathName& out);
    GfmEntryTree::Holder BuildImportedFolder(GfmFileCollection& destination, const GPathName& source);
    static bool IsReadable(const GPathName& path);
    GfmFileProperties& GetImportFileProperties();

    bool Export(const GPathName& path, const GPathName& target, bool overwrite);
    bool ExportFile(const GObservedTreePosition& position, const GPathName& target, bool overwrite);
    bool ExportCollection(const GObservedTreePosition& position, const GPathName& folder);
    bool ExportFolderTree(const GPathName& path, const GPathName& folder, GFileType* type);

private:
    // A node for entry, a collection's with its subtree read from the disk.
    std::unique_ptr<GfmEntryNode> MakeNode(GRef<GfmFileBase> entry, int32_t rootIndex);
    void InsertNode(const GObservedTreePosition& position, std::unique_ptr<GfmEntryNode> node,
                    bool afterChange);
    void ReplaceNode(const GObservedTreePosition& position, std::unique_ptr<GfmEntryNode> node);
    void TellAdded(const GObservedTreePosition& position);
    // The collection node a new child of parent goes into, links followed;
    // position and parent follow it. Null when it is none.
    GfmEntryNode* DestinationOf(GObservedTreePosition& position, GObservedTreePosition& parent);
    // A file or folder to the trash, or deleted at once on a network volume.
    static void DiscardItem(const GPathName& path);

    GfmFileDatabase& database;
    GfmEntryTree& tree;
    GfmDatabaseRoots& roots;
    GfmDatabaseSorting& sorting;
    // The file being imported while observers hear aspect 14.
    std::unique_ptr<GfmAcquiredFile> importFile;
};
