#pragma once

#include <cstdint>

// The encryption and permissions a caller asks for when a document is saved.
// Every field uses 0 for "no change", so an all-zero record changes nothing.
//
// Encryption level: 1 RC4 40-bit, 2 RC4 128-bit, 3 AES 128-bit, 4 AES 256-bit.
// Printing: 1 not allowed, 2 low quality, 3 full quality. Changes: 1 none,
// 2 assembling, 3 filling forms, 4 modifying (40-bit only), 5 commenting,
// 6 everything but assembling. Copying: 1 not allowed, 2 copying, 3
// accessibility extraction only. Metadata: 1 encrypted with the document, 2
// left in clear. The RC4 levels exist for older readers; nothing picks them
// unless asked.
class GASecuritySettings {
public:
    GASecuritySettings() = default;
    // Note the order: changes before printing.
    GASecuritySettings(int32_t encryptionLevel, int32_t changes, int32_t printing, int32_t copying,
                       int32_t metadata)
        : encryptionLevel(encryptionLevel),
          printing(printing),
          changes(changes),
          copying(copying),
          metadata(metadata) {}

    int32_t GetEncryptionLevel() const { return encryptionLevel; }
    void SetEncryptionLevel(int32_t value) { encryptionLevel = value; }
    int32_t GetPrinting() const { return printing; }
    void SetPrinting(int32_t value) { printing = value; }
    int32_t GetChanges() const { return changes; }
    void SetChanges(int32_t value) { changes = value; }
    int32_t GetCopying() const { return copying; }
    void SetCopying(int32_t value) { copying = value; }
    int32_t GetMetadata() const { return metadata; }
    void SetMetadata(int32_t value) { metadata = value; }

    // True when all five fields are 0: security need not be rewritten.
    bool IsUnchanged() const {
        return encryptionLevel == 0 && printing == 0 && changes == 0 && copying == 0 && metadata == 0;
    }

    // What the encryption level asks of the Encrypt dictionary: V, R and the
    // key length in bytes, 0 each for level 0 or an unknown level. At 128-bit
    // RC4, metadata left in clear (2) needs V 4 / R 4 with RC4 crypt filters.
    int32_t GetVersion() const;
    int32_t GetRevision() const;
    int32_t GetKeyLength() const;
    bool UsesCryptFilters() const { return GetVersion() >= 4; }

    // The permission word (bit 1 lowest, as in P) after the non-zero fields:
    // each clears the bits it governs, then sets those of its value, for the
    // given revision (2 for the 40-bit level).
    uint32_t ApplyPermissions(uint32_t permissions, int32_t revision) const;

private:
    int32_t encryptionLevel = 0;
    int32_t printing = 0;
    int32_t changes = 0;
    int32_t copying = 0;
    int32_t metadata = 0;
};

// The name the document interface gives the same record.
class GAEncryptionSettings : public GASecuritySettings {
public:
    using GASecuritySettings::GASecuritySettings;
    GAEncryptionSettings(const GASecuritySettings& other) : GASecuritySettings(other) {}
};
