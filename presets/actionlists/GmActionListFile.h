#pragma once

#include <memory>

#include "base/io/GPathName.h"
#include "presets/actionlists/GmActionList.h"
#include "presets/actionlists/GmContentRepository.h"
#include "presets/actionlists/GmPresetFile.h"

// An action-list file: a PDF file whose catalog holds, under
// "VQTR:Orvanta" and "Quenlor", a database of exactly one action list
// ("NextIDWithinDatabase", "ActionListDatabase"), with at least two pages
// of which page index 1 is the content repository's page.
//
// The file owns its document and its list; Save writes the whole file and
// opens it again, so a list taken before a save is gone after it. A file
// object belongs to one thread at a time.
class GmActionListFile : public GmPresetFile<GmActionList> {
public:
    // With create, a new document and list (pages of 500 x 500); otherwise
    // opens the file at path when there is one. Nothing throws: a file that
    // does not open gives no list, and IsValid is false.
    GmActionListFile(const GPathName& path, bool create);
    ~GmActionListFile() override;

    // A valid list in a file its reader did not have to repair, which has
    // the action-list or the temporary file type or else carries no current
    // GlobalChangeInfo. A stale GlobalChangeInfo is removed on the way,
    // without marking anything changed.
    bool IsValid() const override;
    // True when written, or when there is nothing to write (an unchanged
    // list). False, writing nothing, for changes to a list that is not
    // valid or in a repaired file, for a lock the holder may not change,
    // and when locking or writing fails (the list then stands as the
    // document holds it). Locked lists are written in the locked form. The
    // file gets the version of its document, 1.5 to 1.9 lowered to 1.4,
    // and is written without object or cross-reference streams up to 1.4.
    bool Save() override;

    // Null when the file holds no list.
    GmActionList* GetActionList() const { return preset.get(); }
    // The content repository of the list; null when the file holds no list.
    GmContentRepository* GetRepository() const { return preset ? repository.get() : nullptr; }
    // Locks the list and writes the file, without the validity and change
    // tests of Save; false when the lock fails.
    bool LockAndWrite();

private:
    void Create() override;
    void Open() override;
    // The repository over the document; it adds pages of 500 x 500 before
    // the first until there are two, and never saves.
    void MakeRepository();
    // Writes and reopens; false when the write fails.
    bool Write();
    void RebuildList();

    std::unique_ptr<GmContentRepository> repository;
};
