// The password lock of profiles.

#include "presets/actionlists/GmLockCopy.h"
#include "presets/actionlists/GmProfile.h"
#include "presets/actionlists/GmProfileFile.h"

bool GmProfile::Lock() {
    if (!valid) return false;
    return GmLockThroughCopy<GmProfileFile>(
        root, lock,
        [this](GmProfileFile& file) {
            GmProfile* copy = file.GetProfile();
            if (!copy || !copy->CopyFrom(*this)) return false;
            copy->SetPassword(GBuffer());
            copy->SetLockMode(0);
            return file.Save();
        },
        [this] {
            UnloadActionLists();
            data.RemoveAll();
        });
}

bool GmProfile::Unlock() {
    return GmUnlockThroughCopy<GmProfileFile>(root, lock, [this](GmProfileFile& file) {
        return CopyWhileValid([&] { return CopyFrom(*file.GetProfile()); });
    });
}
