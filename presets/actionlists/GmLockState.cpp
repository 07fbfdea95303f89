#include "presets/actionlists/GmLockState.h"

#include <cmath>

#include "base/crypto/GRC4.h"

bool GmLockState::SetMode(int32_t newMode) {
    if (!mayChange) return false;
    mode = newMode;
    return true;
}

bool GmLockState::SetPassword(const GBuffer& password, bool keepOnEmpty) {
    if (!mayChange) return false;
    if (password.GetLength() == 0 && keepOnEmpty) return true;
    check = MakeCheckValue(password);
    return true;
}

bool GmLockState::Check(const GBuffer& password, bool emptyNeverMatches) {
    bool match = mode == 0;
    if (!match && !(emptyNeverMatches && password.GetLength() == 0)) {
        GSecretBuffer candidate(MakeCheckValue(password));
        match = candidate.bytes == check.bytes;
    }
    if (match) mayChange = true;
    return match;
}

void GmLockState::SetRead(int32_t readModeValue, const GBuffer& readCheckValue) {
    readMode = readModeValue;
    readCheck = readCheckValue;
    mayChange = readModeValue == 0;
}

void GmLockState::TakeFrom(const GmLockState& other) {
    mode = other.mode;
    check = other.check;
}

void GmLockState::Load(int32_t newMode, const GBuffer& newCheck) {
    mode = newMode;
    check = newCheck;
}

double GmLockState::StoredMode(int32_t mode) { return static_cast<double>(static_cast<uint32_t>(mode)); }

bool GmLockState::ModeFromStored(double stored, bool unsignedAllowed, int32_t& mode) {
    if (!std::isfinite(stored) || stored != std::trunc(stored)) return false;
    const double lowest = unsignedAllowed ? -2147483648.0 : 0.0;
    const double highest = unsignedAllowed ? 4294967295.0 : 2147483647.0;
    if (stored < lowest || stored > highest) return false;
    mode = stored < 0 ? static_cast<int32_t>(stored)
                      : static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(stored)));
    return true;
}

GBuffer GmLockState::MakeCheckValue(const GBuffer& password) {
    GBuffer out(password);
    if (out.GetLength() == 0) return out;
    GRC4 cipher(reinterpret_cast<const uint8_t*>(password.GetData()),
                static_cast<size_t>(password.GetLength()));
    cipher.Process(reinterpret_cast<uint8_t*>(out.GetWritableData()), static_cast<size_t>(out.GetLength()));
    return out;
}
