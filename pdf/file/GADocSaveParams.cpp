/*
 * Holds the choices for one save and settles whether they still allow an incremental one.
 * Passwords and encryption settings sit behind pointers where null means "not asked for", and
 * IsIncremental reads that state afresh on each call, so the setters may run in any order.
 */
#include "pdf/file/GADocSaveParams.h"

#include "base/core/GBuffer.h"
#include "pdf/file/GASecuritySettings.h"

GADocSaveParams::GADocSaveParams(int32_t flags) : flags(flags) {}

GADocSaveParams::GADocSaveParams(int32_t flags, const GPathName& path, int32_t major, int32_t minor)
    : GPathName(path), flags(flags), versionMajor(major), versionMinor(minor) {}

// Members are listed by hand here and in operator=; one left out would silently take its default
// in a copy and keep its old value in an assignment.
GADocSaveParams::GADocSaveParams(const GADocSaveParams& other)
    : GPathName(other),
      flags(other.flags),
      versionMajor(other.versionMajor),
      versionMinor(other.versionMinor),
      reserved(other.reserved),
      removeEncryption(other.removeEncryption),
      compression(other.compression),
      signaturePlaceholder(other.signaturePlaceholder) {
    CopyOwned(other);
}

GADocSaveParams& GADocSaveParams::operator=(const GADocSaveParams& other) {
    if (this == &other) return *this;
    GPathName::operator=(other);
    flags = other.flags;
    versionMajor = other.versionMajor;
    versionMinor = other.versionMinor;
    reserved = other.reserved;
    removeEncryption = other.removeEncryption;
    compression = other.compression;
    signaturePlaceholder = other.signaturePlaceholder;
    CopyOwned(other);
    return *this;
}

// Defined here because destroying the settings pointer needs the complete GASecuritySettings,
// which the header only declares.
GADocSaveParams::~GADocSaveParams() = default;

// Null in the source clears the target's value too, so an assignment never leaves an old password
// behind.
void GADocSaveParams::CopyOwned(const GADocSaveParams& other) {
    ownerPassword = other.ownerPassword ? std::make_unique<GSecretBuffer>(*other.ownerPassword) : nullptr;
    userPassword = other.userPassword ? std::make_unique<GSecretBuffer>(*other.userPassword) : nullptr;
    settings = other.settings ? std::make_unique<GASecuritySettings>(*other.settings) : nullptr;
}

bool GADocSaveParams::IsIncremental() const {
    // Removing the encryption rewrites every object in the clear.
    if ((flags & kIncremental) == 0 || ownerPassword || userPassword || removeEncryption) return false;
    // Held settings that report no change still allow an update. With flags 6 (2 + 4) and nothing
    // else set this gives true and IsLinearized false; adding a user password swaps both answers.
    return !settings || settings->IsUnchanged();
}

void GADocSaveParams::GetVersion(int32_t& major, int32_t& minor) const {
    major = versionMajor;
    minor = versionMinor;
}

void GADocSaveParams::SetVersion(int32_t major, int32_t minor) {
    versionMajor = major;
    versionMinor = minor;
}

// Even an empty password makes the pointer non-null, which rules out an incremental save.
void GADocSaveParams::SetOwnerPassword(const GBuffer& password) {
    if (ownerPassword)
        *ownerPassword = password;
    else
        ownerPassword = std::make_unique<GSecretBuffer>(password);
}

void GADocSaveParams::SetUserPassword(const GBuffer& password) {
    if (userPassword)
        *userPassword = password;
    else
        userPassword = std::make_unique<GSecretBuffer>(password);
}

void GADocSaveParams::SetEncryptionSettings(const GASecuritySettings& value) {
    settings = std::make_unique<GASecuritySettings>(value);
}

void GADocSaveParams::SetPath(const GPathName& path) { GPathName::SetPath(path.GetPathString()); }
