#pragma once

#include "base/io/GPrefModule.h"

// The preference file that every application of the product family of a user
// shares ("Orvanta.uprefs"). It is read under a shared lock and written under
// an exclusive lock of a lock file beside it (the file's extension followed by
// "lock"), waiting for other processes as long as they hold it. A save goes
// through a private file renamed over the old one, so a reader never sees half
// a file and a failed save loses nothing.
class GPrefSharedFileModule : public GPrefModule {
public:
    // Loads the file; a failure to read it leaves the module empty.
    GPrefSharedFileModule(const GPathName& path, GEncoding* encoding);

    const GPathName& GetPath() const { return path; }
    // The lock file of a preference file.
    static GPathName LockPathOf(const GPathName& path);

    // Reads the file with the encoding its byte-order mark names; a missing
    // file leaves the module empty and is not made.
    void Load() override;
    // Only when dirty; the dirty flag stays set when the save fails.
    void Save() override;

private:
    GPathName path;
};
