#pragma once

#include "base/pki/GX509Certificate.h"

struct x509_st;

// A certificate over OpenSSL: holds one reference on its X509, so that
// certificates taken from a signature stay valid after it.
class GOpenSSLX509CertificateImp : public GX509CertificateImp {
public:
    // Takes over the caller's reference; the certificate must not be null.
    explicit GOpenSSLX509CertificateImp(x509_st* certificate) : certificate(certificate) {}
    ~GOpenSSLX509CertificateImp() override;
    GOpenSSLX509CertificateImp(const GOpenSSLX509CertificateImp&) = delete;
    GOpenSSLX509CertificateImp& operator=(const GOpenSSLX509CertificateImp&) = delete;

    GBuffer GetEncoded() const override;
    GBuffer GetDER() const override;
    GX509Name GetIssuerName() const override;
    GX509Name GetSubjectName() const override;

    x509_st* GetCertificate() const { return certificate; }

    // A handle sharing the certificate (one more reference on it).
    static GX509Certificate Share(x509_st* certificate);
    // The OpenSSL certificate of a handle: an empty handle throws
    // GCryptException 10006, another implementation 10002.
    static x509_st* CertificateOf(const GX509Certificate& certificate);

private:
    x509_st* certificate;
};
