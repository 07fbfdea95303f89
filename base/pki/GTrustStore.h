#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/pki/GX509Certificate.h"

// Whom a signature's signer may be: the host's trust anchors, and pinned
// certificate fingerprints (for the audit trail, the one certificate the
// site signs with). A signer is trusted when its chain, built from the
// signature's own certificates, ends at an anchor (an anchor need not be
// self-signed), or when its own fingerprint is pinned. A new store trusts
// nobody.
class GTrustStore {
public:
    GTrustStore() = default;

    // An empty certificate throws GCryptException 10006.
    void AddAnchor(const GX509Certificate& anchor);
    // The SHA-256 digest of a certificate's DER form (GX509Certificate::
    // GetFingerprint); any other length throws GCryptException 10006.
    void AddPinnedFingerprint(const GBuffer& sha256);

    // Whether anything was added.
    bool IsConfigured() const { return !anchors.IsEmpty() || !pins.IsEmpty(); }
    const GArray<GX509Certificate>& GetAnchors() const { return anchors; }
    const GArray<GBuffer>& GetPinnedFingerprints() const { return pins; }
    bool IsPinned(const GX509Certificate& certificate) const;

private:
    GArray<GX509Certificate> anchors;
    GArray<GBuffer> pins;
};
