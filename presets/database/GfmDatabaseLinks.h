#pragma once

#include <vector>

#include "presets/database/GfmSortStrategy.h"

class GPathName;
class GfmFileDatabase;

// The link maintenance of a file database: after its tree changes, the
// links to what changed are brought up to date, re-pointed into a renamed
// collection, or marked broken. The database holds it and delegates to it.
class GfmDatabaseLinks {
public:
    GfmDatabaseLinks(GfmFileDatabase& database, GfmEntryTree& tree);
    GfmDatabaseLinks(const GfmDatabaseLinks&) = delete;
    GfmDatabaseLinks& operator=(const GfmDatabaseLinks&) = delete;

    // Link maintenance after a change of kind 1, 3 or 4.
    void AfterChange(GfmEntryTree::Change& change);
    // Rewrites the link file at link for the entry at target; false without
    // either entry, and when the new target leads back to the link.
    bool RetargetLink(const GPathName& link, const GPathName& target);
    // Brings the links to path (or into it) up to date, and the links to
    // those in later rounds; each link is handled once per call.
    void UpdateLinksTo(const GPathName& path);
    void CollectLinksTo(const GPathName& path, std::vector<GPathName>& out);

private:
    // Whether following links from path reaches link.
    bool LeadsTo(const GPathName& path, const GPathName& link);

    GfmFileDatabase& database;
    GfmEntryTree& tree;
};
