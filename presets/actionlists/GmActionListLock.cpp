// The password lock of action lists.

#include "pdf/objects/GAString.h"
#include "presets/actionlists/GmActionList.h"
#include "presets/actionlists/GmActionListFile.h"
#include "presets/actionlists/GmActionListKeys.h"
#include "presets/actionlists/GmLockCopy.h"
#include "presets/actionlists/TypedDictAccessors.h"

using namespace GmActionListKeys;

void GmActionList::RemoveLockData() { GmLock::RemoveLockData(root); }

bool GmActionList::Lock() {
    if (!valid) return false;
    int32_t major = 0;
    int32_t minor = 0;
    const bool locked = GmLockThroughCopy<GmActionListFile>(
        root, lock,
        [&](GmActionListFile& file) {
            GmActionList* copy = file.GetActionList();
            if (!copy || !copy->CopyFrom(*this)) return false;
            copy->SetPassword(GBuffer());
            copy->SetLockMode(0);
            if (!file.Save() || !file.GetActionList()) return false;
            file.GetActionList()->GetVersion(major, minor);
            return true;
        },
        [&] {
            SetVersion(major, minor);
            // The locked form carries its actions and their content only
            // enciphered.
            ClearActions();
            RemoveCosmetics();
        });
    return locked;
}

bool GmActionList::Unlock() {
    return GmUnlockThroughCopy<GmActionListFile>(root, lock, [this](GmActionListFile& file) {
        return CopyWhileValid([&] { return CopyFrom(*file.GetActionList()); });
    });
}

void GmActionList::ConvertOldLockForm() {
    bool locked = false;
    if (!info || !info->Get(kLockState, locked) || !locked) return;
    // The password stands in the file in plain: taken as its bytes, never
    // shown, and blanked in the dictionary now (in the file at the next
    // changed save).
    GBuffer password;
    const GAObject stored = info->GetDict().Get(kPassword);
    if (stored.GetType() == kGAStringType) GAString(stored).GetBytes(password);
    lock.Load(1, GmLockState::MakeCheckValue(password));
    info->Set(kPassword, GString());
    info->Set(kLockState, false);
}
