#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GSecretBuffer.h"

// The lock of one action list or profile as it stands in memory: the lock
// mode (0 not locked), the password check value, whether the stored check
// value was wrapped with the process-wide lock key, and whether the holder
// may change the lock.
//
// The right to change the lock comes with a new or unlocked object and with
// a successful CheckPassword; without it the mode and the password stay,
// and a save may not write a lock other than the one read.
class GmLockState {
public:
    int32_t GetMode() const { return mode; }
    const GBuffer& GetCheck() const { return check.bytes; }
    bool IsWrapped() const { return wrapped; }
    void SetWrapped(bool value) { wrapped = value; }
    bool MayChange() const { return mayChange; }

    // Without the right: false, nothing changed.
    bool SetMode(int32_t newMode);
    // The check value of the password; an empty password keeps the one held
    // when keepOnEmpty, else empties it.
    bool SetPassword(const GBuffer& password, bool keepOnEmpty);
    // True when not locked; otherwise whether the password's check value is
    // the one held (an empty password never matches when emptyNeverMatches).
    // True grants the right to change the lock.
    bool Check(const GBuffer& password, bool emptyNeverMatches);

    // What the reading found, taken as read: the right follows an unlocked
    // state.
    void SetRead(int32_t readMode, const GBuffer& readCheck);
    // Another object's mode and check value (not its wrapping or right).
    void TakeFrom(const GmLockState& other);
    // Mode and check value set without the rules (the reading's own steps).
    void Load(int32_t newMode, const GBuffer& newCheck);
    // New objects and the holder that proved the password.
    void Grant() { mayChange = true; }
    // Mode or check value differ from what was read.
    bool ChangedSinceRead() const { return mode != readMode || check.bytes != readCheck.bytes; }

    // The mode as Elm stores it: its unsigned 32-bit value (-1 is
    // 4294967295).
    static double StoredMode(int32_t mode);
    // A stored Elm back to the mode. With unsignedAllowed (action lists) an
    // integer from -2147483648 to 4294967295, values from 2147483648 on
    // standing for the negative modes; without it (profiles) an integer from
    // 0 to 2147483647. False for any other number.
    static bool ModeFromStored(double stored, bool unsignedAllowed, int32_t& mode);

    // The password check value: the password enciphered with RC4 under
    // itself (empty for an empty password).
    static GBuffer MakeCheckValue(const GBuffer& password);

private:
    int32_t mode = 0;
    GSecretBuffer check;
    bool wrapped = false;
    bool mayChange = true;
    int32_t readMode = 0;
    GSecretBuffer readCheck;
};
