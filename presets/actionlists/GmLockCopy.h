#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "pdf/objects/GADict.h"
#include "presets/actionlists/GmLib.h"
#include "presets/actionlists/GmLock.h"
#include "presets/actionlists/GmLockState.h"

// The lock's road through a plain copy, the same for lists and profiles: a
// file of the kind (File, made with a path and a create flag) in a private
// temporary file that goes when the operation ends.

// Locks root: fill makes the plain copy in a new File and saves it (false
// stops); clear then empties what the locked form keeps only enciphered,
// and the locked form is written. False, writing nothing, without a check
// value.
template <class File, class Fill, class Clear>
bool GmLockThroughCopy(GADict& root, GmLockState& lock, Fill&& fill, Clear&& clear) {
    if (lock.GetCheck().GetLength() == 0) return false;
    GBuffer plain;
    {
        GTempFileGuard temporary = GmLock::MakePlainCopyFile();
        {
            File copy(temporary.GetPath(), true);
            if (!fill(copy)) return false;
        }
        GmLock::ReadFile(temporary, plain);
    }
    clear();
    const bool wrap = lock.IsWrapped() || GmLib::GetWrapPasswords();
    if (GmLock::WriteLockedForm(root, lock.GetMode(), lock.GetCheck(), plain, wrap)) lock.SetWrapped(true);
    return true;
}

// Unlocks root: the plain copy of the locked form, opened as File, goes to
// take when it is valid. The lock keeps its mode and holds the stored check
// value, whatever comes of it; an engine failure answers false.
template <class File, class Take>
bool GmUnlockThroughCopy(GADict& root, GmLockState& lock, Take&& take) {
    const int32_t mode = lock.GetMode();
    GBuffer check;
    bool result = false;
    try {
        GBuffer plain;
        bool wrapped = lock.IsWrapped();
        const bool read = GmLock::ReadLockedForm(root, mode, check, plain, wrapped);
        lock.SetWrapped(wrapped);
        if (read) {
            GTempFileGuard temporary = GmLock::MakePlainCopyFile();
            GmLock::WriteFile(temporary, plain);
            File copy(temporary.GetPath(), false);
            if (copy.IsValid()) result = take(copy);
        }
    } catch (const GException&) {
        result = false;
    }
    lock.Load(mode, check);
    return result;
}
