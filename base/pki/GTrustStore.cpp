/*
 * Collects trust anchors and pinned fingerprints and tells whether a certificate is pinned;
 * entries are checked when added, so the lookup compares them as they are.
 */
#include "base/pki/GTrustStore.h"

#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"

namespace {

constexpr int kFingerprintLength = 32;

}  // namespace

void GTrustStore::AddAnchor(const GX509Certificate& anchor) {
    if (anchor.IsEmpty())
        throw GCryptException(GCryptErrorCode::kInvalidArgument, GBuffer("empty certificate"));
    anchors.Append(anchor);
}

void GTrustStore::AddPinnedFingerprint(const GBuffer& sha256) {
    if (sha256.GetLength() != kFingerprintLength)
        throw GCryptException(GCryptErrorCode::kInvalidArgument, GBuffer("a fingerprint is 32 bytes"));
    pins.Append(sha256);
}

// Leaving early saves a digest when nothing is pinned, and keeps an empty certificate from
// throwing in GetFingerprint.
bool GTrustStore::IsPinned(const GX509Certificate& certificate) const {
    if (pins.IsEmpty() || certificate.IsEmpty()) return false;
    const GBuffer fingerprint = certificate.GetFingerprint();
    for (const GBuffer& pin : pins)
        if (pin == fingerprint) return true;
    return false;
}
