#pragma once

// The bodies of the public-key layer's fuzz targets, shared with the test
// that replays their seeds. Each answers false when an invariant breaks.
// They run on the small stack, with the layer started for the one input.

#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GMemoryInStream.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GEncryptionLayer.h"
#include "base/pki/GPKCS12Identity.h"
#include "base/pki/GPKCS7.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/GX509Certificate.h"

namespace vandrelfuzz {

// The data the PKCS#7 seeds sign, and the password of the key-file seeds.
constexpr const char* kPKeyFuzzData = "vandrel fuzz data\n";
constexpr const char* kPKeyFuzzPassword = "fuzz";

struct PKeyFuzzRun {
    const uint8_t* data;
    size_t size;
    bool ok;
};

// A certificate's DER form reads back to the same bytes, and its names
// read.
inline bool CertificateHolds(const GX509Certificate& certificate) {
    if (certificate.IsEmpty()) return true;
    const GBuffer der = certificate.GetDER();
    if (!(GX509Certificate::FromDER(der).GetDER() == der)) return false;
    certificate.GetIssuerName();
    certificate.GetSubjectName();
    return certificate.GetFingerprint().GetLength() == 32;
}

inline GBuffer FuzzBytes(const PKeyFuzzRun& run) {
    return run.size ? GBuffer(run.data, static_cast<int>(run.size)) : GBuffer();
}

// A fuzzed DER signature over fixed data: it is refused with the layer's
// exception, or it keeps its bytes, its certificates hold, and its
// verification answers (trusted only through the signature's own signer,
// which is its one anchor here).
inline void* PKCS7VerifyThread(void* argument) {
    auto& run = *static_cast<PKeyFuzzRun*>(argument);
    const GBuffer data(kPKeyFuzzData);
    const GBuffer bytes = FuzzBytes(run);
    GMemoryInStream in(data);
    try {
        const GPKCS7 signature(in, bytes);
        if (!(signature.GetEncoded() == bytes)) return nullptr;
        const GX509Certificate signer = signature.GetSignerCertificate();
        if (!CertificateHolds(signer)) return nullptr;
        for (const GX509Certificate& certificate : signature.GetCertificates())
            if (!CertificateHolds(certificate)) return nullptr;
        GTrustStore store;
        if (!signer.IsEmpty()) store.AddAnchor(signer);
        const GPKCS7Verification answer = signature.Verify(store);
        const GPKCS7Verification untrusted = signature.Verify(GTrustStore());
        if (untrusted.trusted || untrusted.intact != answer.intact) return nullptr;
        run.ok = true;
    } catch (const GException&) {
        run.ok = true;
    }
    return nullptr;
}

// A fuzzed key file with a fixed password: refused with the loader's
// exception, or a key and a certificate that hold.
inline void* PKCS12ParseThread(void* argument) {
    auto& run = *static_cast<PKeyFuzzRun*>(argument);
    try {
        const GPKCS12Identity identity =
            GPKCS12Identity::FromBytes(FuzzBytes(run), GBuffer(kPKeyFuzzPassword), GString("fuzz.p12"));
        if (identity.GetPrivateKey().IsEmpty() || identity.GetCertificate().IsEmpty()) return nullptr;
        if (!CertificateHolds(identity.GetCertificate())) return nullptr;
        run.ok = true;
    } catch (const GException&) {
        run.ok = true;
    }
    return nullptr;
}

// Fuzzed PEM text as a certificate: refused with the layer's exception, or
// a certificate whose PEM form reads back to the same certificate.
inline void* PEMCertificateThread(void* argument) {
    auto& run = *static_cast<PKeyFuzzRun*>(argument);
    try {
        const GX509Certificate certificate(FuzzBytes(run));
        if (!CertificateHolds(certificate)) return nullptr;
        if (!(GX509Certificate(certificate.GetEncoded()).GetDER() == certificate.GetDER())) return nullptr;
        run.ok = true;
    } catch (const GException&) {
        run.ok = true;
    }
    return nullptr;
}

inline bool RunPKeyFuzz(void* (*body)(void*), const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return true;
    if (!GEncryptionLayer::Initialize()) return false;
    PKeyFuzzRun run{data, size, false};
    const bool started = RunOnSmallStack(body, &run);
    GEncryptionLayer::Terminate();
    return started && run.ok;
}

inline bool FuzzPKCS7Verify(const uint8_t* data, size_t size) {
    return RunPKeyFuzz(PKCS7VerifyThread, data, size);
}
inline bool FuzzPKCS12Parse(const uint8_t* data, size_t size) {
    return RunPKeyFuzz(PKCS12ParseThread, data, size);
}
inline bool FuzzPEMCertificate(const uint8_t* data, size_t size) {
    return RunPKeyFuzz(PEMCertificateThread, data, size);
}

}  // namespace vandrelfuzz
