#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/core/GString.h"
#include "base/pki/GX509Name.h"

class GInStream;
class GPrivateKey;

// What an X.509 certificate does, whatever holds it;
// GOpenSSLX509CertificateImp is the one implementation.
class GX509CertificateImp : public GThreadSafeRefCount {
public:
    ~GX509CertificateImp() override;
    // PEM text ("BEGIN CERTIFICATE").
    virtual GBuffer GetEncoded() const = 0;
    // The DER form.
    virtual GBuffer GetDER() const = 0;
    virtual GX509Name GetIssuerName() const = 0;
    virtual GX509Name GetSubjectName() const = 0;
};

// A counted handle over a certificate; copies share it. A handle may be
// empty. Failures throw GCryptException (GCryptErrorCode).
class GX509Certificate {
public:
    GX509Certificate() = default;
    // A PEM certificate from the bytes or from the stream's bytes;
    // unreadable: 10004 with OpenSSL's text.
    explicit GX509Certificate(const GBuffer& pem);
    explicit GX509Certificate(GInStream& pem);
    // A new self-signed version-3 certificate of the key: subject and issuer
    // are the name, the serial 64 random bits with the top bit set, valid
    // from now for days × 86,400 s, signed with SHA-256. A key that is not
    // an OpenSSL key: 10002; an empty key: 10006; a failure: 10000.
    GX509Certificate(const GX509Name& name, const GPrivateKey& key, int32_t days);
    // Null gives an empty handle.
    explicit GX509Certificate(GRef<GX509CertificateImp> imp) : imp(std::move(imp)) {}

    // A certificate from DER bytes; unreadable: 10004.
    static GX509Certificate FromDER(const GBuffer& der);

    bool IsEmpty() const { return !imp; }
    // On an empty handle these throw 10006.
    GBuffer GetEncoded() const;
    GBuffer GetDER() const;
    GX509Name GetIssuerName() const;
    GX509Name GetSubjectName() const;
    // The SHA-256 digest of the DER form (32 bytes), as GTrustStore pins it.
    GBuffer GetFingerprint() const;

    GX509CertificateImp* GetImp() const { return imp.Get(); }

private:
    GX509CertificateImp& Imp() const;

    GRef<GX509CertificateImp> imp;
};
