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
using X509Ptr = std::unique_ptr<X509, FreeX509>;
using PKCS7Ptr = std::unique_ptr<PKCS7, FreePKCS7>;
using X509StackPtr = std::unique_ptr<STACK_OF(X509), FreeX509Stack>;
using StorePtr = std::unique_ptr<X509_STORE, FreeStore>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, FreeStoreContext>;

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
