#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GRef.h"
#include "base/core/GRefCount.h"

class GInStream;
class GString;

// What a private key does, whatever holds it; GOpenSSLPrivateKeyImp is the
// one implementation.
class GPrivateKeyImp : public GThreadSafeRefCount {
public:
    ~GPrivateKeyImp() override;
    // PEM text of the key: with a non-empty password an encrypted PKCS#8
    // key (AES-256-CBC), with an empty one the plain PKCS#8 form.
    virtual GString GetEncoded(const GString& password) const = 0;
};

// A counted handle over a private key; copies share the key. A handle may be
// empty. Failures throw GCryptException (GCryptErrorCode).
class GPrivateKey {
public:
    enum Kind : int32_t { kRSA = 0, kDSA = 1 };

    GPrivateKey() = default;
    // A new key of that kind and size in bits (RSA with exponent 65537; DSA
    // with new parameters). Another kind: 10006; a failure: 10000 with
    // OpenSSL's text.
    GPrivateKey(int32_t kind, int32_t bits);
    // A PEM private key of any form (PKCS#1, PKCS#8, encrypted or not) read
    // from the stream's bytes or from the text, decrypted with the password
    // when it is encrypted. Unreadable, or a wrong password: 10002. No
    // terminal prompt is ever made.
    GPrivateKey(GInStream& pem, const GString& password);
    GPrivateKey(const GString& pem, const GString& password);
    // Null gives an empty handle.
    explicit GPrivateKey(GRef<GPrivateKeyImp> imp) : imp(std::move(imp)) {}

    bool IsEmpty() const { return !imp; }
    // See GPrivateKeyImp::GetEncoded; an empty key: 10006.
    GString GetEncoded(const GString& password) const;

    GPrivateKeyImp* GetImp() const { return imp.Get(); }

private:
    GRef<GPrivateKeyImp> imp;
};
