#include "base/crypto/GHmac.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/crypto/GCryptoContext.h"

namespace {

EVP_MAC_CTX* NewContext() {
    EVP_MAC* mac = EVP_MAC_fetch(GCryptoContext::Get(), "HMAC", nullptr);
    if (!mac) throw GSimpleException(GExceptionCode::kGeneral);
    EVP_MAC_CTX* context = EVP_MAC_CTX_new(mac);
    // The context holds its own reference.
    EVP_MAC_free(mac);
    if (!context) throw GMemoryException();
    return context;
}

}  // namespace

GHmac::GHmac(GDigest::Kind digest, const void* key, size_t keyLength)
    : digest(digest), context(NewContext()) {
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(
                                     OSSL_MAC_PARAM_DIGEST, const_cast<char*>(GDigest::NameOf(digest)), 0),
                                 OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(context, static_cast<const unsigned char*>(key), keyLength, params) != 1) {
        EVP_MAC_CTX_free(context);
        throw GSimpleException(GExceptionCode::kGeneral);
    }
}

GHmac::~GHmac() { EVP_MAC_CTX_free(context); }

void GHmac::Add(const void* bytes, size_t length) {
    if (length == 0) return;
    if (EVP_MAC_update(context, static_cast<const unsigned char*>(bytes), length) != 1)
        throw GSimpleException(GExceptionCode::kGeneral);
}

void GHmac::Finish(uint8_t* code) {
    size_t written = 0;
    if (EVP_MAC_final(context, code, &written, static_cast<size_t>(GetSize())) != 1)
        throw GSimpleException(GExceptionCode::kGeneral);
}
