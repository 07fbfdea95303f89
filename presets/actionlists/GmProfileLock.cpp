// The password lock of profiles.

#include "presets/actionlists/GmLockCopy.h"
#include "presets/actionlists/GmProfile.h"
#include "presets/actionlists/GmProfileFile.h"

bool GmProfile::HasLockData() const { return root.IsValid() && GmLock::HasLockData(root); }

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
        const bool wasValid = valid;
        valid = true;
        const bool copied = CopyFrom(*file.GetProfile());
        valid = wasValid;
        return copied;
    });
}
