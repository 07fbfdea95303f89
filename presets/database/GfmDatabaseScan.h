#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "base/core/GStopwatch.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmSortStrategy.h"

class GfmDatabaseRoots;
class GfmFileDatabase;

// The scans of a file database. A scan walks the roots from the last to the
// first, one folder per step, and turns every difference from the disk into
// tree changes. It keeps folder paths, never nodes, between steps, and ends
// when the tree is changed by anything but itself. In the background a scan
// runs a step at a time in idle time, the delay after the previous one
// ended. The database holds it and delegates to it; its receiver and its
// idle-time client are the database's.
class GfmDatabaseScan {
public:
    GfmDatabaseScan(GfmFileDatabase& database, GfmEntryTree& tree, GfmDatabaseRoots& roots);
    ~GfmDatabaseScan();
    GfmDatabaseScan(const GfmDatabaseScan&) = delete;
    GfmDatabaseScan& operator=(const GfmDatabaseScan&) = delete;

    void SetScanDelay(uint32_t seconds);
    uint32_t GetScanDelay() const { return scanDelay; }
    void StartScan();
    void StopScan();
    bool IsScanning() const { return scanner != nullptr; }
    void Rescan(bool synchronous);
    void RescanPath(const GPathName& path);
    void RescanPosition(const GObservedTreePosition& position);
    void RescanRootFoldersContaining(const GPathName& path);
    void CollectRescanFolders(GfmEntryNode* node, std::vector<GPathName>& folders);
    // One step of the background scan; false when no scan is left.
    bool OnIdle();
    // The idle message starts the next scan after the delay.
    void OnIdleMessage(int32_t id);
    // Subscribes to the idle message while no scan runs, the delay is set
    // and the database has observers; unsubscribes otherwise.
    void UpdateIdleSubscription();
    // The tree changed: a change the scan did not apply ends it.
    void OnTreeChanged();
    // The scan ends and the database leaves the idle message.
    void Close();

private:
    // The folders still to scan, by path; roots are queued from the last to
    // the first, sub-folders after the folder that found them.
    struct ScanItem {
        GPathName folder;
        // Where the folder's node was when it was queued; checked by path.
        GObservedTreePosition hint;
    };
    // The folder a scan is in: checked, then one listing item a step, then
    // one child a step for the removals, then sorted. Its node stays put
    // while the scan runs, since any change but the scan's own ends it.
    struct FolderScan {
        GfmEntryNode* node = nullptr;
        GObservedTreePosition position;
        int32_t phase = 0;
        GArray<GfmFolderItem> listing;
        int32_t index = 0;
        // The children not yet seen on disk, with their index when listed
        // (a hint: re-sorting may move them).
        std::unordered_map<std::string, std::pair<GRef<GfmFileBase>, int32_t>> unmatched;
        int32_t child = -1;
    };
    struct Scanner {
        bool started = false;
        std::deque<ScanItem> folders;
        std::unique_ptr<FolderScan> current;
    };
    bool StepScanner(Scanner& scan);
    // Opens the folder scan of item; false when its folder is gone.
    bool OpenFolder(const ScanItem& item, FolderScan& folder);
    // One unit of the folder's scan; false when the folder is done.
    bool StepFolder(FolderScan& folder, Scanner& scan);
    void ScanListed(FolderScan& folder, const GfmFolderItem& listed, Scanner& scan);
    void ReplaceChild(GfmEntryNode& node, int32_t index, GRef<GfmFileBase> fresh);
    void RemoveChild(GfmEntryNode& node, int32_t index);
    void LeaveIdleTime();

    GfmFileDatabase& database;
    GfmEntryTree& tree;
    GfmDatabaseRoots& roots;
    uint32_t scanDelay = 0;
    GStopwatch idleStopwatch;
    std::unique_ptr<Scanner> scanner;
    // Set while a scan applies its own changes; any other change ends it.
    bool scanApplying = false;
    bool scanBroken = false;
};
