#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/pki/GPrivateKey.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/GX509Certificate.h"

class GInStream;
class GString;

// The two answers of a verification. intact: the signature verifies over
// the data (the data's digest matches, and the signer's key made the
// signature). trusted: the signer chains to an anchor of the trust store, or
// its fingerprint is pinned there. A signature is valid only when both
// hold; without a configured store no signer is trusted.
struct GPKCS7Verification {
    bool intact = false;
    bool trusted = false;

    bool IsValid() const { return intact && trusted; }
};

// What a PKCS#7 signature does, whatever holds it; GOpenSSLPKCS7Imp is the
// one implementation.
class GPKCS7Imp : public GThreadSafeRefCount {
public:
    ~GPKCS7Imp() override;
    virtual GBuffer GetEncoded() const = 0;
    virtual GPKCS7Verification Verify(const GTrustStore& store) const = 0;
    virtual GX509Certificate GetSignerCertificate() const = 0;
    virtual GArray<GX509Certificate> GetCertificates() const = 0;
};

// A detached PKCS#7 signed-data signature (no signed attributes) over the
// bytes of an input stream: made from a key and its certificate, or read
// from its DER form to be verified. A counted handle; copies share the
// signature. Failures throw GCryptException (GCryptErrorCode).
//
// The data stream is not owned: it must stay alive while the signing
// constructor runs and, for a signature to verify, as long as the object.
// The stream is reset before each use.
class GPKCS7 {
public:
    GPKCS7() = default;

    // Signs all bytes of data with the key; the signature carries the signer
    // certificate and then the further certificates, in order.
    //
    // Digest names, compared byte for byte: "SHA-256", "SHA-384", "SHA-512"
    // and "RIPEMD-160" sign with that digest; "SHA-1" signs with the key's
    // default digest, which is SHA-256 for RSA, DSA and EC keys (no SHA-1
    // signature is made). Any other name (for example "SHA-224" or "sha-256"):
    // 10003; a digest the key's kind cannot sign with in PKCS#7 (DSA with
    // SHA-384, SHA-512 or RIPEMD-160): 10003.
    // An empty key or certificate, or a key that does not belong to the
    // certificate: 10006; any failure of the signing itself: 10000. Each
    // failure carries OpenSSL's text where OpenSSL gave one; no failure gives
    // an empty signature.
    GPKCS7(GInStream& data, const GString& digestName, const GPrivateKey& key, const GX509Certificate& signer,
           const GArray<GX509Certificate>& further);
    // Reads a DER signature to verify over data. Bytes after the DER object
    // (the zero padding of a PDF placeholder) are ignored. Undecodable bytes:
    // 10004 with OpenSSL's text; a PKCS#7 object that is not signed data:
    // 10001.
    GPKCS7(GInStream& data, const GBuffer& encoded);

    bool IsEmpty() const { return !imp; }

    // The DER form; for a read signature the bytes it was read from,
    // padding included.
    GBuffer GetEncoded() const;
    // Verifies the signature over the data; see GPKCS7Verification.
    GPKCS7Verification Verify(const GTrustStore& store) const;
    // The first signer's certificate; empty when the signature names none
    // that it carries.
    GX509Certificate GetSignerCertificate() const;
    // The signature's other certificates, in their order.
    GArray<GX509Certificate> GetCertificates() const;

    // The number of bytes a signature by this key and these certificates
    // takes in DER: a trial signature's length, with its signature value
    // counted at the key's largest size (DSA and EC signature values vary
    // in length). Fails as signing does.
    static int32_t GetSignatureSize(const GString& digestName, const GPrivateKey& key,
                                    const GX509Certificate& signer, const GArray<GX509Certificate>& further);

private:
    GPKCS7Imp& Imp() const;

    GRef<GPKCS7Imp> imp;
};
