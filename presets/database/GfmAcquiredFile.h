#pragma once

#include <memory>

#include "base/io/GPathName.h"
#include "base/io/GTempFileGuard.h"
#include "presets/database/GfmFile.h"

// A temporary working copy of a preset file. The preset reads and writes the
// copy; only Commit puts the result over the original, so a failed save
// never damages it. The copy is a new file "tmpAcquiredFile_NNNNNNN.tmp" in
// the library's temporary folder, created exclusively and private to the
// user (0600) with digits from the system's random source; it is deleted
// with the acquired file, committed or not, or when the process exits.
class GfmAcquiredFile {
public:
    // Makes the working copy of original (an empty path, or a path where no
    // file is, starts from an empty copy). Exceptions of the base library
    // pass, and then no working file stays behind.
    explicit GfmAcquiredFile(const GPathName& original);
    GfmAcquiredFile(const GfmAcquiredFile&) = delete;
    GfmAcquiredFile& operator=(const GfmAcquiredFile&) = delete;
    virtual ~GfmAcquiredFile();

    virtual bool IsValid() const = 0;
    // False for an empty or read-only original (in the read-only set, or a
    // file the process may not write) and when the file cannot save itself
    // into the working copy; otherwise the copy replaces the
    // original in one step (a new file renamed over it).
    virtual bool Commit();
    // As Commit, but an existing original is kept: the copy goes to a new
    // file beside it named with " (2)", " (3)", ..., which then becomes the
    // original path.
    virtual bool CommitAsNew();
    virtual const GfmFile* GetFile() const = 0;
    virtual GfmFile* GetFile() = 0;

    const GPathName& GetOriginalPath() const { return originalPath; }
    // The next commit goes there.
    void SetOriginalPath(const GPathName& path) { originalPath = path; }
    const GPathName& GetWorkingPath() const { return working.GetPath(); }
    const GfmFileProperties& GetProperties() const { return GetFile()->GetProperties(); }
    GfmFileProperties& GetProperties() { return GetFile()->GetProperties(); }

    // The name template of the working copies.
    static const char* const kWorkingNameTemplate;

private:
    bool SaveIntoWorkingCopy();

    GPathName originalPath;
    GTempFileGuard working;
};

// The acquired file of a preset file class F (a GfmFile). F is made over the
// working path by the kind's factory client and owned here.
template <class F>
class GfmAcquiredFileT : public GfmAcquiredFile {
public:
    using GfmAcquiredFile::GfmAcquiredFile;

    bool IsValid() const override { return file && file->IsValid(); }
    const GfmFile* GetFile() const override { return file.get(); }
    GfmFile* GetFile() override { return file.get(); }

    F* GetPresetFile() const { return file.get(); }
    void SetPresetFile(std::unique_ptr<F> newFile) { file = std::move(newFile); }

private:
    std::unique_ptr<F> file;
};
