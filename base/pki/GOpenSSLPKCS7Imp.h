#pragma once

#include "base/pki/GPKCS7.h"

struct pkcs7_st;

// A PKCS#7 signature over OpenSSL: made by signing, or read from DER.
class GOpenSSLPKCS7Imp : public GPKCS7Imp {
public:
    // See the matching constructors of GPKCS7.
    GOpenSSLPKCS7Imp(GInStream& data, const GString& digestName, const GPrivateKey& key,
                     const GX509Certificate& signer, const GArray<GX509Certificate>& further);
    GOpenSSLPKCS7Imp(GInStream& data, const GBuffer& encoded);
    ~GOpenSSLPKCS7Imp() override;
    GOpenSSLPKCS7Imp(const GOpenSSLPKCS7Imp&) = delete;
    GOpenSSLPKCS7Imp& operator=(const GOpenSSLPKCS7Imp&) = delete;

    GBuffer GetEncoded() const override;
    GPKCS7Verification Verify(const GTrustStore& store) const override;
    GX509Certificate GetSignerCertificate() const override;
    GArray<GX509Certificate> GetCertificates() const override;

    // The largest size in DER of a signature like this one (see
    // GPKCS7::GetSignatureSize).
    int32_t GetLargestSize() const;

private:
    bool VerifyIntegrity() const;
    bool VerifyTrust(const GTrustStore& store) const;

    GInStream* data;
    GBuffer encoded;
    pkcs7_st* signature = nullptr;
    GX509Certificate signerCertificate;
    GArray<GX509Certificate> further;
};
