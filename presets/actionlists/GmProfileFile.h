#pragma once

#include <memory>

#include "base/io/GPathName.h"
#include "presets/actionlists/GmPresetFile.h"
#include "presets/actionlists/GmProfile.h"

// A profile file: a PDF file whose catalog holds, under "VQTR:Orvanta", one
// profile under the key of its major version ("JobProfile" for 1,
// "JobProfile2", "JobProfile3", "JobProfile4" for any other); reading takes
// the first of 4, 3, 2 and 1 it finds. A new file has one page of 500 x
// 500.
//
// The file owns its document and its profile; Save writes the whole file
// and opens it again, so a profile taken before a save is gone after it. A
// file object belongs to one thread at a time.
class GmProfileFile : public GmPresetFile<GmProfile> {
public:
    // With create, a new document and profile; otherwise opens the file at
    // path when there is one. Nothing throws: a file that does not open
    // gives no profile, and IsValid is false.
    GmProfileFile(const GPathName& path, bool create);
    ~GmProfileFile() override;

    // A valid profile in a file its reader did not have to repair.
    bool IsValid() const override;
    // True when written, or when there is nothing to write. False, writing
    // nothing, for changes to a profile that is not valid or in a repaired
    // file, for a lock the holder may not change, and when locking or
    // writing fails (the profile then stands as the document holds it).
    bool Save() override;

    // Null when the file holds no profile.
    GmProfile* GetProfile() const { return preset.get(); }

private:
    void Create() override;
    void Open() override;
    // The profile of the document's private dictionary, if any.
    void ReadProfile();
};
