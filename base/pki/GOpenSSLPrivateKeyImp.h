#pragma once

#include "base/pki/GPrivateKey.h"

struct evp_pkey_st;

// A private key over OpenSSL: holds one reference on its EVP_PKEY.
class GOpenSSLPrivateKeyImp : public GPrivateKeyImp {
public:
    // Takes over the caller's reference; the key must not be null.
    explicit GOpenSSLPrivateKeyImp(evp_pkey_st* key) : key(key) {}
    ~GOpenSSLPrivateKeyImp() override;
    GOpenSSLPrivateKeyImp(const GOpenSSLPrivateKeyImp&) = delete;
    GOpenSSLPrivateKeyImp& operator=(const GOpenSSLPrivateKeyImp&) = delete;

    GString GetEncoded(const GString& password) const override;

    evp_pkey_st* GetKey() const { return key; }

    // The OpenSSL key of a handle: an empty handle throws GCryptException
    // 10006, another implementation 10002.
    static evp_pkey_st* KeyOf(const GPrivateKey& key);

private:
    evp_pkey_st* key;
};
