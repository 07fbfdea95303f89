#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/core/GSecretBuffer.h"
#include "base/io/GPathName.h"

class GBuffer;
class GASecuritySettings;
struct GASignaturePlaceholder;

// How a document is to be saved: the target file (empty: the document's own
// file), the form (bit 0 merge identical objects, bit 1 incremental, bit 2
// linearised), object compression and changes to the encryption. The
// optional values are owned and copied with the parameters.
class GADocSaveParams : public GPathName {
public:
    enum : int32_t { kMergeIdentical = 1, kIncremental = 2, kLinearized = 4 };

    explicit GADocSaveParams(int32_t flags);
    GADocSaveParams(int32_t flags, const GPathName& path, int32_t major, int32_t minor);
    GADocSaveParams(const GADocSaveParams& other);
    GADocSaveParams& operator=(const GADocSaveParams& other);
    ~GADocSaveParams();

    int32_t GetFlags() const { return flags; }
    void SetMergeIdentical(bool on) { SetFlag(kMergeIdentical, on); }
    void SetIncremental(bool on) { SetFlag(kIncremental, on); }
    void SetLinearized(bool on) { SetFlag(kLinearized, on); }
    bool IsMergeIdentical() const { return (flags & kMergeIdentical) != 0; }
    // An incremental save that also asks for linearisation stays incremental.
    bool IsLinearized() const { return (flags & kLinearized) != 0 && !IsIncremental(); }
    // Bit 1 set, no new passwords or encryption settings held, and the
    // encryption not to be removed.
    bool IsIncremental() const;

    void GetVersion(int32_t& major, int32_t& minor) const;
    void SetVersion(int32_t major, int32_t minor);
    bool GetReserved() const { return reserved; }
    void SetReserved(bool value) { reserved = value; }

    void SetOwnerPassword(const GBuffer& password);
    void SetUserPassword(const GBuffer& password);
    const GBuffer* GetOwnerPassword() const { return ownerPassword ? &ownerPassword->bytes : nullptr; }
    const GBuffer* GetUserPassword() const { return userPassword ? &userPassword->bytes : nullptr; }
    void SetEncryptionSettings(const GASecuritySettings& settings);
    // The held settings or null.
    const GASecuritySettings* GetEncryptionSettings() const { return settings.get(); }
    void SetRemoveEncryption(bool value) { removeEncryption = value; }
    bool GetRemoveEncryption() const { return removeEncryption; }
    using GPathName::SetPath;
    void SetPath(const GPathName& path);
    // 0 keep as read, 1 and 2 nothing reached from the catalog or the
    // information compressed, 3 pack into object streams.
    int32_t GetCompression() const { return compression; }
    void SetCompression(int32_t mode) { compression = mode; }
    // A signature dictionary whose placement the save notes; copies of the
    // parameters share it. A save with one is never linearised.
    void SetSignaturePlaceholder(std::shared_ptr<GASignaturePlaceholder> placeholder) {
        signaturePlaceholder = std::move(placeholder);
    }
    GASignaturePlaceholder* GetSignaturePlaceholder() const { return signaturePlaceholder.get(); }

private:
    void SetFlag(int32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    void CopyOwned(const GADocSaveParams& other);

    int32_t flags = 0;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    bool reserved = false;
    std::unique_ptr<GSecretBuffer> ownerPassword;
    std::unique_ptr<GSecretBuffer> userPassword;
    std::unique_ptr<GASecuritySettings> settings;
    bool removeEncryption = false;
    int32_t compression = 0;
    std::shared_ptr<GASignaturePlaceholder> signaturePlaceholder;
};
