#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"

class GADict;
class GASecuritySettings;
class GInStream;

// How the strings or the streams of an encrypted document are enciphered.
enum GACryptMethod : int32_t {
    kGACryptIdentity = 1,
    kGACryptNone = 2,
    kGACryptV2 = 4,
    kGACryptAESV2 = 8,
    kGACryptAESV3 = 16,
};

// The values of an Encrypt dictionary, with the defaults a document starts
// from for keys that are absent.
struct GAEncryptValues {
    GBuffer filter;
    GBuffer o, u, oe, ue, perms;
    int32_t p = -1;
    int32_t r = -1;
    int32_t v = 0;
    int32_t keyLength = 5;
    bool encryptMetadata = true;
    int32_t streamMethod = kGACryptIdentity;
    int32_t stringMethod = kGACryptIdentity;
};

// The standard security handler: authenticates the opening password of an
// encrypted document (revisions 2, 3, 4 and 6), derives the file key and
// enciphers or deciphers the strings and streams of each object. Failures
// throw GAExLowLevel with the 10001xx codes of the encryption messages.
// Passwords and keys are cleared when the handler goes.
class GAStdSecurityHandler {
public:
    // Fills values from the dictionary; keys that are absent keep values'
    // entries (V absent gives 0). A value of the wrong kind throws
    // GAExWrongObjectType; unknown crypt filter names and key lengths outside
    // 5 to 16 bytes 1000124; an unknown V 1000121.
    static void ReadEncryptDict(const GADict& dict, GAEncryptValues& values);
    // The stream method and the string method the crypt filters name.
    static void ReadCryptFilters(const GADict& dict, int32_t& streamMethod, int32_t& stringMethod);
    // The file key's length in bytes for V. A V 4 Length above 16 counts as
    // bits.
    static int32_t GetKeyLength(const GADict& dict, int32_t v);

    // Opens with revisions 2 to 4 (classic) or with revision 6 (AESV3 stream
    // method); 1000123 when the password (nor the empty one) gives access.
    GAStdSecurityHandler(const GAEncryptValues& values, const GBuffer& fileId, const GBuffer& password);
    // New encryption for a document that had none: both accesses, P 0, no
    // crypt methods, then SetPasswords. Settings that name no method (or
    // none) give AES-256.
    GAStdSecurityHandler(const GBuffer& userPassword, const GBuffer& ownerPassword, const GBuffer& filter,
                         const GBuffer& fileId, const GASecuritySettings* settings);
    GAStdSecurityHandler(const GAStdSecurityHandler& other);
    GAStdSecurityHandler& operator=(const GAStdSecurityHandler& other);
    ~GAStdSecurityHandler();

    // The passwords learnt; false when that access was not established.
    bool GetOwnerPassword(GBuffer& out) const;
    bool GetUserPassword(GBuffer& out) const;
    bool HasOwnerAccess() const { return ownerAccess; }
    bool HasUserAccess() const { return userAccess; }

    // Replace the bytes of a string of object number/generation in place.
    void EncryptString(GBuffer& bytes, int32_t number, int32_t generation) const;
    void DecryptString(GBuffer& bytes, int32_t number, int32_t generation) const;
    // A stream that owns source and yields its enciphered (deciphered)
    // bytes; source itself for Identity and None; null (source deleted) for
    // a method the version does not use.
    std::unique_ptr<GInStream> EncryptStream(std::unique_ptr<GInStream> source, int32_t number,
                                             int32_t generation) const;
    std::unique_ptr<GInStream> DecryptStream(std::unique_ptr<GInStream> source, int32_t number,
                                             int32_t generation) const;

    // New passwords (null keeps one) and settings (null for none): new O, U,
    // file key, and for revision 6 OE, UE and Perms. 1000126 without owner
    // access; 1000128 when the user password is unknown and the empty one
    // does not open; 1000129 for a password SASLprep refuses.
    void SetPasswords(const GBuffer* newUser, const GBuffer* newOwner, const GASecuritySettings* settings);
    // Version, revision, key length, methods and permissions from the
    // settings (all zero: nothing); 1000119 to 1000122 for a result that
    // cannot be written.
    void ApplySettings(const GASecuritySettings& settings);
    // The settings ask for AES-256, or keep the method of a handler that
    // uses it.
    bool UsesAES256(const GASecuritySettings* settings) const;
    const GAEncryptValues& GetValues() const { return values; }
    const GBuffer& GetFileId() const { return fileId; }

    // Whether the handler was made from these values and file identifier.
    bool IsSame(const GAEncryptValues& other, const GBuffer& otherFileId) const;

    int32_t GetVersion() const { return values.v; }
    int32_t GetRevision() const { return values.r; }
    int32_t GetKeyLength() const { return values.keyLength; }
    int32_t GetPermissions() const { return values.p; }
    int32_t GetStreamMethod() const { return values.streamMethod; }
    int32_t GetStringMethod() const { return values.stringMethod; }
    bool GetEncryptMetadata() const { return values.encryptMetadata; }
    // The length of deciphered data differs from the enciphered length
    // (AES: vector and padding).
    bool ChangesStreamLength() const;

    static constexpr int32_t kAESBufferSize = 102400;

private:
    void OpenClassic(const GBuffer& password);
    void OpenAES256(const GBuffer& password);
    void CheckVersion();
    void ComputeFileKey(const GBuffer& userPassword, GBuffer& key) const;
    bool CheckUser(const GBuffer& password) const;
    bool CheckOwner(const GBuffer& password, GBuffer& userPassword) const;
    void ObjectKey(int32_t number, int32_t generation, bool aes, GBuffer& out) const;
    void Crypt(GBuffer& bytes, int32_t number, int32_t generation, bool encrypt) const;
    std::unique_ptr<GInStream> CryptStream(std::unique_ptr<GInStream> source, int32_t number,
                                           int32_t generation, bool encrypt) const;
    void Clear();
    void ApplyPermissionLevels(const GASecuritySettings& settings);
    void ComputeClassicValues();
    void ComputeAES256Values(const GBuffer* newUser, const GBuffer* newOwner);
    void ComputePerms();

    GAEncryptValues values;
    GBuffer ownerPassword;
    GBuffer userPassword;
    bool userAccess = false;
    bool ownerAccess = false;
    GBuffer fileKey;
    GBuffer fileId;
    GBuffer fileKey256;
};

// The password of revision 6 prepared by SASLprep (unassigned code points
// allowed when asked) as UTF-8; false when it is not UTF-8 or SASLprep
// rejects it.
bool GAPreparePassword(const GBuffer& password, GBuffer& out, bool allowUnassigned);
