#include "certification/sessions/GpwHistoryCheckSumVerifier.h"

struct GpwHistoryCheckSumVerifier::DigestPair {
    GpwStampChange change;
    GpwStampDigest reconstructed;
    GpwStampDigest stored;
    int64_t position = 0;
};

GpwHistoryCheckSumVerifier::GpwHistoryCheckSumVerifier(const GADoc& doc, const GpwActiveSessionCertify1*)
    : document(doc) {}

GpwHistoryCheckSumVerifier::~GpwHistoryCheckSumVerifier() = default;

bool GpwHistoryCheckSumVerifier::VerifySession(const GpwHistorySessionCertify1&, int32_t) { return false; }

bool GpwHistoryCheckSumVerifier::VerifyDocumentStamp(const GBuffer&) { return false; }

bool GpwHistoryCheckSumVerifier::FindSignature(int64_t signedLength, GpwSignaturePlaceholder& out) const {
    const auto found = signatures.find(signedLength);
    if (found == signatures.end()) return false;
    out = found->second;
    return true;
}
