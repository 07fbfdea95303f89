#pragma once

#include <cstdint>

#include "presets/database/GfmFile.h"

class GBuffer;
class GDateValue;

// The common base of the action list and the profile: a preset's properties
// as the database asks for them, and the version and lock operations that
// callers holding either kind use. Lists and profiles are views over PDF
// dictionaries of their document and belong to its thread.
//
// The password lock is obfuscation, not secrecy: anyone with the file can
// read a locked list or profile (the key it is enciphered with is stored
// beside it), and its digest is unkeyed. What the lock enforces is in this
// interface: the lock mode and the password change only after a
// successful CheckPassword on the same object (an unlocked or new one
// needs none).
class GmMutator : public GfmFileProperties {
public:
    enum : int32_t { kActionList = 1, kProfile = 2 };

    virtual int32_t GetMutatorKind() const = 0;
    virtual void SetAuthor(const GString& author) = 0;
    virtual void SetCompany(const GString& company) = 0;
    // Writes the version when it differs.
    virtual void SetVersion(int32_t major, int32_t minor) = 0;
    // Both -1 when not valid.
    virtual void GetVersion(int32_t& major, int32_t& minor) const = 0;
    bool IsLocked() const { return GetLockMode() != 0; }
    virtual int32_t GetLockMode() const = 0;
    // False, changing nothing, without the right to change the lock.
    virtual bool SetLockMode(int32_t mode) = 0;
    // Keeps the password's check value for a later lock; false as
    // SetLockMode.
    virtual bool SetPassword(const GBuffer& password) = 0;
    // True when not locked, or when the password matches; a match grants the
    // right to change the lock.
    virtual bool CheckPassword(const GBuffer& password) = 0;

    // The date of the last change; false (date untouched) when there is
    // none.
    virtual bool GetModificationDate(GDateValue& out) const = 0;
    virtual void SetModificationDate(const GDateValue& date) = 0;

    // GfmFileProperties: the modification date, when there is one.
    void GetLastChanged(GDateValue& out) const override { GetModificationDate(out); }
};
