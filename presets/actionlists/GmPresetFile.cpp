#include "presets/actionlists/GmPresetFile.h"

#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "pdf/document/GODocument.h"
#include "presets/actionlists/GmActionList.h"
#include "presets/actionlists/GmProfile.h"

template <class Preset>
GmPresetFile<Preset>::GmPresetFile(const GPathName& p) : GfmFile(p) {}

template <class Preset>
GmPresetFile<Preset>::~GmPresetFile() {
    preset.reset();
    document.reset();
}

template <class Preset>
const GfmFileProperties& GmPresetFile<Preset>::GetProperties() const {
    return preset ? static_cast<const GfmFileProperties&>(*preset) : noPreset;
}

template <class Preset>
GfmFileProperties& GmPresetFile<Preset>::GetProperties() {
    return preset ? static_cast<GfmFileProperties&>(*preset) : noPreset;
}

template <class Preset>
bool GmPresetFile<Preset>::CreateOrOpen(bool create) {
    try {
        if (create) {
            Create();
        } else if (GFileSystem::FileExistsNoThrow(path)) {
            Open();
        }
    } catch (const GException&) {
        return false;
    }
    return true;
}

template <class Preset>
void GmPresetFile<Preset>::OpenDocument() {
    document = std::make_unique<GODocument>(path);
    const GADoc& doc = document->GetGADoc();
    repaired = doc.WasRebuilt() || doc.IsCatalogRecovered();
}

template <class Preset>
std::optional<bool> GmPresetFile<Preset>::AnswerWithoutWriting() {
    if (!IsValid()) return !preset || !preset->HasChanges();
    if (!preset->IsModified()) return true;
    const GmLockState& lock = preset->lock;
    if (!lock.MayChange() && lock.ChangedSinceRead()) return false;
    if (preset->IsLocked() && !preset->Lock()) return false;
    return std::nullopt;
}

template <class Preset>
bool GmPresetFile<Preset>::MayChangeLock() const {
    return preset->lock.MayChange();
}

template <class Preset>
void GmPresetFile<Preset>::KeepLockRight(bool mayChangeLock) {
    if (preset && mayChangeLock) preset->lock.Grant();
}

template <class Preset>
void GmPresetFile<Preset>::Reopen(bool mayChangeLock) {
    document.reset();
    repaired = false;
    try {
        Open();
    } catch (const GException&) {
        preset.reset();
    }
    KeepLockRight(mayChangeLock);
}

template class GmPresetFile<GmActionList>;
template class GmPresetFile<GmProfile>;
