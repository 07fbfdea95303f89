#pragma once

#include "base/core/GBuffer.h"
#include "base/pki/GPrivateKey.h"
#include "base/pki/GX509Certificate.h"

class GPathName;

// A signing identity read from a PKCS#12 key file: the private key and its
// certificate (further CA certificates of the file are not taken). Modern
// files (AES-256, PBKDF2) and legacy ones (RC2-40, 3DES) load alike. The key
// goes straight from the file into the identity, never through clear text.
//
// Failures throw GCustomException 2450 whose text is that of
// GCryptErrorCode, %1 the path: the file cannot be read (10051), is not
// PKCS#12 (10052), cannot be parsed, for example with a wrong password
// (10053, followed by " : " and OpenSSL's text), holds no key (10055), holds
// no certificate (10057).
class GPKCS12Identity {
public:
    GPKCS12Identity(const GPathName& path, const GBuffer& password);

    // The same from the bytes of a key file; %1 is the name given.
    static GPKCS12Identity FromBytes(const GBuffer& bytes, const GBuffer& password, const GString& name);

    const GX509Certificate& GetCertificate() const { return certificate; }
    const GPrivateKey& GetPrivateKey() const { return privateKey; }

private:
    GPKCS12Identity() = default;
    void Load(const GBuffer& bytes, const GBuffer& password, const GString& name);

    GX509Certificate certificate;
    GPrivateKey privateKey;
};
