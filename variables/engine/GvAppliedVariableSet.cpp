#include "variables/engine/GvAppliedVariableSet.h"

#include "base/io/GFileSystem.h"
#include "presets/database/GfmDatabaseRegistry.h"
#include "presets/database/GfmFileDatabase.h"
#include "variables/engine/GvVariableSet.h"

namespace {

GvAppliedVariableSet* instance = nullptr;

}  // namespace

GvAppliedVariableSet::GvAppliedVariableSet() {
    // The empty applied file: a working copy of no file, with a new set.
    try {
        emptyFile = std::make_unique<AcquiredFile>(GPathName());
        emptyFile->SetPresetFile(std::make_unique<File>(emptyFile->GetWorkingPath(), true));
    } catch (const GException&) {
        emptyFile.reset();
    }
}

GvAppliedVariableSet::~GvAppliedVariableSet() { Clear(); }

GvAppliedVariableSet* GvAppliedVariableSet::GetInstance() { return instance; }

void GvAppliedVariableSet::CreateInstance() {
    if (!instance) instance = new GvAppliedVariableSet();
}

void GvAppliedVariableSet::DestroyInstance() {
    delete instance;
    instance = nullptr;
}

bool GvAppliedVariableSet::IsObserving() const {
    if (!observedDatabase) return false;
    // A database that went away has left the list on its own.
    for (GSubjectT<>* subject : GetSubjects()) {
        if (subject == static_cast<GSubjectT<>*>(observedDatabase)) return true;
    }
    return false;
}

void GvAppliedVariableSet::StopObserving() {
    if (IsObserving()) observedDatabase->Detach(this);
    observedDatabase = nullptr;
}

void GvAppliedVariableSet::DropFile() { acquiredFile.reset(); }

void GvAppliedVariableSet::Clear() {
    StopObserving();
    DropFile();
    variableSet = GMaybeOwned<GvVariableSet>();
    path = GPathName();
}

void GvAppliedVariableSet::SetPath(const GPathName& newPath) {
    Clear();
    path = newPath;
}

void GvAppliedVariableSet::SetVariableSet(GMaybeOwned<GvVariableSet> set) {
    Clear();
    variableSet = std::move(set);
}

bool GvAppliedVariableSet::HasVariableSet() const { return variableSet || !path.IsEmpty(); }

GvVariableSet* GvAppliedVariableSet::GetVariableSet() {
    if (variableSet) return variableSet.Get();
    AcquiredFile* file = GetAcquiredFile();
    File* preset = file ? file->GetPresetFile() : nullptr;
    return preset ? &preset->GetPreset() : nullptr;
}

GvAppliedVariableSet::AcquiredFile* GvAppliedVariableSet::GetAcquiredFile() {
    if (variableSet) return emptyFile.get();
    if (observedDatabase && !IsObserving()) {
        // The database was destroyed: its notifications no longer come.
        observedDatabase = nullptr;
        DropFile();
    }
    if (acquiredFile && !observedDatabase) {
        try {
            GDateValue date;
            GFileSystem::GetModificationDate(path, date);
            if (!(date == fileDate)) DropFile();
        } catch (const GException&) {
            if (acquiredFile->IsValid()) DropFile();
        }
    }
    if (!path.IsEmpty() && !acquiredFile) {
        auto file = std::make_unique<AcquiredFile>(path);
        file->SetPresetFile(std::make_unique<File>(file->GetWorkingPath(), false));
        acquiredFile = std::move(file);
        GfmFileDatabase* database = GfmDatabaseRegistry::Find(GetVariableSetFileType());
        if (database && database->IsInsideRootFolder(path)) {
            observedDatabase = database;
            database->Attach(this, 0);
        } else {
            try {
                GFileSystem::GetModificationDate(path, fileDate);
            } catch (const GException&) {
                fileDate = GDateValue(true);
            }
        }
    }
    return acquiredFile.get();
}

void GvAppliedVariableSet::Update(GSubjectT<>* subject, int32_t aspect) {
    if (!observedDatabase || subject != static_cast<GSubjectT<>*>(observedDatabase)) return;
    if (aspect != GfmFileDatabase::kAspectChanged) return;
    StopObserving();
    DropFile();
}
