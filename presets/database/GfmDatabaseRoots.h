#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmConfigurationInfo.h"
#include "presets/database/GfmFileInfo.h"
#include "presets/database/GfmSortStrategy.h"

class GFileType;
class GfmDatabaseSorting;
class GfmFileDatabase;

// One registration of a root folder.
struct GfmRootFolder {
    GPathName folder;
    GFileType* fileType = nullptr;
    GPathName configurationInfoPath;
    bool useConfigurationInfo = false;
};

// What the database keeps of one built root.
struct GfmRootRecord {
    // The registration's path when it uses configuration info, else empty.
    GPathName configurationInfoPath;
    // Files no factory accepts, by their path's native bytes.
    std::unordered_map<std::string, GRef<GfmFileInfo>> unknownFiles;
    GfmSortingInfoMap sortingInfo;
    // The configuration info no longer matches the tree.
    bool dirty = false;
};

// The root folders of a file database: the registrations, pending until the
// first query builds them, and for each built root its record, with what
// its configuration info and sorting info remember. A built root is one
// top-level node of the tree. The database holds it and delegates to it.
class GfmDatabaseRoots {
public:
    GfmDatabaseRoots(GfmFileDatabase& database, GfmEntryTree& tree, GfmDatabaseSorting& sorting);
    ~GfmDatabaseRoots();
    GfmDatabaseRoots(const GfmDatabaseRoots&) = delete;
    GfmDatabaseRoots& operator=(const GfmDatabaseRoots&) = delete;

    // A registration, pending and at index among the registered ones
    // (clipped to the list).
    void InsertRootFolder(int32_t index, const GfmRootFolder& registration);
    // The first pending and the first registered registration of the folder
    // and type go, and the built root with them.
    void RemoveRootFolder(const GPathName& folder, const GFileType* type);
    int32_t FindRegistration(const GPathName& folder, const GFileType* type) const;
    int32_t FindBuiltRoot(const GPathName& folder, const GFileType* type) const;
    bool IsRootBuilt(const GPathName& folder, const GFileType* type) const;
    // The top-level index of the built root of a registration; -1 when it
    // is not built, or there is no such registration.
    int32_t GetBuiltIndex(int32_t registration) const;
    bool IsRegisteredRootFolder(const GPathName& path) const;
    bool IsInsideRootFolder(const GPathName& path) const;
    int32_t GetRegisteredRootFolderCount() const { return registeredRoots.GetCount(); }
    void GetRegisteredRootFolders(GArray<GPathName>& out) const;
    bool GetContainingRootFolder(const GPathName& path, GPathName& folder) const;
    bool HasPendingRootFolders() const { return !pendingRoots.IsEmpty(); }
    void BuildPendingRootFolders();

    GfmRootRecord* GetRootRecord(int32_t index);
    // The record of a top-level node that left the tree.
    void RemoveRootRecord(int32_t index);
    void SaveRootFolders();

    // Reads the folder of a collection node into it, item by item, each
    // collection below in turn, from the configuration info's entries where
    // they are not outdated; the node is sorted as its root sorts.
    void BuildSubtree(GfmRootRecord& record, GfmEntryNode& node, GFileType* type, int32_t rootIndex,
                      const GfmConfigurationInfo::EntryMap& cached);
    // The entry of an item the disk holds; null for an item no factory
    // takes, which the record keeps among its unknown files.
    GRef<GfmFileBase> CreateItemEntry(const GPathName& path, GFileType* type, GfmRootRecord& record);

private:
    int32_t InsertionIndexOf(const GfmRootFolder& registration) const;
    void BuildRootFolder(const GfmRootFolder& registration);
    void SaveRoot(int32_t index);
    void RemoveBuiltRoot(int32_t index);

    GfmFileDatabase& database;
    GfmEntryTree& tree;
    GfmDatabaseSorting& sorting;
    bool building = false;
    GArray<GfmRootFolder> pendingRoots;
    GArray<GfmRootFolder> registeredRoots;
    std::vector<std::unique_ptr<GfmRootRecord>> rootRecords;
};
