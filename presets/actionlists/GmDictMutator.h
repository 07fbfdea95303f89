#pragma once

#include <cstdint>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "presets/actionlists/GmLockState.h"
#include "presets/actionlists/GmMutator.h"

template <class Preset>
class GmPresetFile;

// What the action list and the profile share as views over their PDF
// dictionary: the root, validity and modification state, the lock in
// memory, the Info texts every preset has, and the version and lock
// setters. The two differ in how they store the version, in their Info
// dictionary and in the lock's rules, which each gives here.
class GmDictMutator : public GmMutator {
public:
    // How the lock treats an empty password and a negative mode.
    struct LockRules {
        // An empty password keeps the check value held (else empties it).
        bool emptyPasswordKeepsCheck;
        // An empty password never matches a locked preset.
        bool emptyPasswordNeverMatches;
        // SetLockMode refuses a negative mode.
        bool refusesNegativeMode;
        // Elm may hold the unsigned form of a negative mode.
        bool storedModeMayBeUnsigned;
    };

    ~GmDictMutator() override;

    bool IsValid() const override { return valid; }
    bool IsModified() const override { return valid && modified; }
    void GetName(GString& out) const override;
    void SetName(const GString& name) override;
    void GetAuthor(GString& out) const override;
    void GetCompany(GString& out) const override;

    void SetAuthor(const GString& author) override;
    void SetCompany(const GString& company) override;
    // When valid; touches.
    void SetVersion(int32_t major, int32_t minor) override;
    int32_t GetLockMode() const override { return lock.GetMode(); }
    // Touches, also when the mode stays.
    bool SetLockMode(int32_t mode) override;
    // Touches.
    bool SetPassword(const GBuffer& password) override;
    bool CheckPassword(const GBuffer& password) override;
    // Reads the locked form back into the plain dictionary.
    virtual bool Unlock() = 0;

    // The locked form: Elm a number, Epw, Eal and Emd5 streams.
    bool HasLockData() const;
    const GADict& GetDict() const { return root; }
    // The modification date becomes now, and the preset modified.
    void Touch();
    void ClearModified() { modified = false; }
    // Changes made since reading or the last ClearModified, valid or not:
    // what a save of a preset that is not valid cannot write.
    bool HasChanges() const { return modified; }

protected:
    explicit GmDictMutator(const LockRules& rules);
    GmDictMutator(const LockRules& rules, const GADict& dict);

    // The constructors' steps: an existing dictionary is read (a failure
    // leaves the preset not valid, and reading never leaves it modified)
    // and its lock taken as read; a new one is created with the right to
    // change its lock.
    void ReadDict();
    void CreateIn(const GADoc& doc);
    virtual void Read() = 0;
    virtual void Create(const GADoc& doc) = 0;
    // Reading's step for the lock: the mode of Elm, when there is one, and
    // the locked form unlocked. False when Elm is no mode or does not
    // unlock.
    bool ReadStoredLock();

    // The Info text under key, emptied first; the setter touches as the
    // preset's rules say.
    virtual void GetInfoText(const GName& key, GString& out) const = 0;
    virtual void SetInfoText(const GName& key, const GString& text) = 0;
    // The stored Version of major.minor.
    virtual double VersionNumber(int32_t major, int32_t minor) const = 0;

    // Unlocking takes the plain copy through copy (a CopyFrom), which
    // runs as if this preset were valid already.
    template <class Copy>
    bool CopyWhileValid(Copy&& copy) {
        const bool wasValid = valid;
        valid = true;
        const bool copied = copy();
        valid = wasValid;
        return copied;
    }

    GADict root;
    bool valid = false;
    bool modified = false;
    GmLockState lock;

private:
    // The file checks the lock's state before it writes, and keeps the
    // holder's right to change it across its reopening.
    template <class Preset>
    friend class GmPresetFile;

    LockRules rules;
};
