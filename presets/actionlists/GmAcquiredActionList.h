#pragma once

#include "presets/actionlists/GmActionListFile.h"
#include "presets/database/GfmAcquiredFile.h"

// An action-list file edited through a working copy in the private
// temporary folder (made 0600, deleted with this object on every path);
// changes reach the original only through Commit or CommitAsNew.
class GmAcquiredActionList : public GfmAcquiredFileT<GmActionListFile> {
public:
    // The copy of source, opened.
    explicit GmAcquiredActionList(const GPathName& source);
    // A new list in a new working file.
    GmAcquiredActionList();

    GmActionListFile* GetActionListFile() const { return GetPresetFile(); }
    // Null when the copy holds no list.
    GmActionList* GetActionList() const;
};
