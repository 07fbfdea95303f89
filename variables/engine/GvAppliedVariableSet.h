#pragma once

#include <memory>

#include "base/core/GDateValue.h"
#include "base/core/GMaybeOwned.h"
#include "base/core/GSubjectT.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmAcquiredFile.h"
#include "variables/engine/GxfXmlPresetFile.h"

class GfmFileDatabase;
class GvVariableSet;

// The process-wide variable set that an engine without a set of its own
// evaluates against: nothing, a set handed over in memory, or the set file
// of a path. A file is opened through a working copy on demand and opened
// anew when it changes: when the file database that manages the path
// reports a change, or, outside every database, when the file's
// modification date moves. There is one, between the engine's start and
// stop; nothing guards it.
class GvAppliedVariableSet : public GObserverT<> {
public:
    using File = GxfXmlPresetFile<GvVariableSet>;
    using AcquiredFile = GfmAcquiredFileT<File>;

    GvAppliedVariableSet();
    GvAppliedVariableSet(const GvAppliedVariableSet&) = delete;
    GvAppliedVariableSet& operator=(const GvAppliedVariableSet&) = delete;
    ~GvAppliedVariableSet() override;

    // Null outside the engine's start.
    static GvAppliedVariableSet* GetInstance();
    static void CreateInstance();
    static void DestroyInstance();

    // Each drops what was applied before.
    void Clear();
    void SetPath(const GPathName& path);
    // An owned set goes when something else is applied.
    void SetVariableSet(GMaybeOwned<GvVariableSet> set);

    bool HasVariableSet() const;
    // The set handed over, else the set of the file of the path; null when
    // neither is there. Failures to open the file pass.
    GvVariableSet* GetVariableSet();
    // The empty applied file when a set was handed over; the opened file of
    // the path, or null.
    AcquiredFile* GetAcquiredFile();
    const GPathName& GetPath() const { return path; }

    // Aspect 10 of the observed database drops the opened file.
    void Update(GSubjectT<>* subject, int32_t aspect) override;
    using GObserverT<>::Update;

private:
    void StopObserving();
    void DropFile();
    bool IsObserving() const;

    GMaybeOwned<GvVariableSet> variableSet;
    GPathName path;
    std::unique_ptr<AcquiredFile> acquiredFile;
    GfmFileDatabase* observedDatabase = nullptr;
    GDateValue fileDate;
    std::unique_ptr<AcquiredFile> emptyFile;
};
