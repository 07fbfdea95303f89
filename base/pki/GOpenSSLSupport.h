#pragma once

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GSecretBuffer.h"

class GString;

// Owners of the OpenSSL objects the layer's sources make and drop.
namespace GOpenSSL {

struct FreeBIO {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeKeyContext {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct FreeCipher {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
struct FreeDigest {
    void operator()(EVP_MD* digest) const { EVP_MD_free(digest); }
};
struct FreeDigestContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FreeX509 {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FreePKCS7 {
    void operator()(PKCS7* signature) const { PKCS7_free(signature); }
};
// Frees the stack, not the certificates in it.
struct FreeX509Stack {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};
struct FreeStore {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct FreeStoreContext {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};

using BIOPtr = std::unique_ptr<BIO, FreeBIO>;
using KeyPtr = std::unique_ptr<EVP_PKEY, FreeKey>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, FreeKeyContext>;
using CipherPtr = std::unique_ptr<EVP_CIPHER, FreeCipher>;
using DigestPtr = std::unique_ptr<EVP_MD, FreeDigest>;
using DigestContextPtr = std::unique_ptr<EVP_MD_CTX, FreeDigestContext>;
using X509Ptr = std::unique_ptr<X509, FreeX509>;
using PKCS7Ptr = std::unique_ptr<PKCS7, FreePKCS7>;
using X509StackPtr = std::unique_ptr<STACK_OF(X509), FreeX509Stack>;
using StorePtr = std::unique_ptr<X509_STORE, FreeStore>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, FreeStoreContext>;

// The library's own libcrypto context (GCryptoContext), which every key,
// certificate and signature of the layer is made in; GCryptException 10000
// when libcrypto could not make it.
OSSL_LIB_CTX* Library();

// A certificate read from DER into the library's context (whatever context
// the bytes came from); null when they are no certificate.
X509Ptr ReadDER(const unsigned char* der, long length);

// A read-only memory BIO over the bytes (which must outlive it); failure
// throws GCryptException 10000.
BIOPtr ReadBIO(const GBuffer& bytes);
// A memory BIO to write to; with secret set its storage is wiped when it
// grows and when it goes (key material in the clear).
BIOPtr WriteBIO(bool secret);
// What a memory BIO holds.
GBuffer BytesOf(BIO* bio);

// The text's UTF-8 bytes, wiped when the buffer goes.
GSecretBuffer SecretUTF8(const GString& text);

// A password callback that hands OpenSSL the bytes (a GSecretBuffer*) and
// never asks a terminal.
int PasswordCallback(char* out, int size, int rwflag, void* secret);

}  // namespace GOpenSSL
