#pragma once

#include <memory>

#include "base/io/GTempFileGuard.h"
#include "presets/actionlists/GmActionListFile.h"

class GAStream;

// An action list that another object carries as a PDF stream, opened
// through a temporary file of its own ("tmpCachedActionList_NNNNNNNN.tmp"
// in the private temporary folder, 0600), which goes with this object. A
// stream that does not decode, decodes to more than 64 MiB or holds no
// action-list file gives a file without a list, and no temporary file.
class GmCachedActionList {
public:
    explicit GmCachedActionList(const GAStream& stream);
    ~GmCachedActionList();
    GmCachedActionList(const GmCachedActionList&) = delete;
    GmCachedActionList& operator=(const GmCachedActionList&) = delete;

    GmActionListFile& GetFile() const { return *file; }
    // The temporary file; empty when none was made.
    const GPathName& GetPath() const { return temporary.GetPath(); }

    static const char* const kNameTemplate;

private:
    // Declared first: the file goes before its temporary file does.
    GTempFileGuard temporary;
    std::unique_ptr<GmActionListFile> file;
};
