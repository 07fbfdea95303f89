#include "base/crypto/GKeyDerivation.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>

#include "base/core/GException.h"
#include "base/crypto/GCryptoContext.h"

namespace {

struct KdfFree {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

// EVP_KDF takes its byte parameters as non-const pointers it only reads.
void* Bytes(const void* bytes) { return const_cast<void*>(bytes); }

bool Derive(const char* name, const OSSL_PARAM* params, uint8_t* out, size_t length) {
    OSSL_LIB_CTX* library = nullptr;
    try {
        library = GCryptoContext::Get();
    } catch (const GException&) {
        OPENSSL_cleanse(out, length);
        return false;
    }
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(library, name, nullptr));
    std::unique_ptr<EVP_KDF_CTX, KdfFree> context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (context && EVP_KDF_derive(context.get(), out, length, params) == 1) return true;
    OPENSSL_cleanse(out, length);
    return false;
}

}  // namespace

namespace GKeyDerivation {

bool PBKDF2(GDigest::Kind digest, const void* password, size_t passwordLength, const void* salt,
            size_t saltLength, uint32_t iterations, uint8_t* out, size_t length) {
    if (iterations < 1) {
        OPENSSL_cleanse(out, length);
        return false;
    }
    uint64_t count = iterations;
    // 1 leaves out the checks of SP 800-132 (at least 1,000 iterations, 16
    // bytes of salt): the default provider's default, which the FIPS
    // provider does not share. Formats such as WinZip's use 8-byte salts.
    int noSp800Checks = 1;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(GDigest::NameOf(digest)),
                                         0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, Bytes(password), passwordLength),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, Bytes(salt), saltLength),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &count),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &noSp800Checks),
        OSSL_PARAM_construct_end()};
    return Derive("PBKDF2", params, out, length);
}

bool KDF2(GDigest::Kind digest, const void* secret, size_t secretLength, const void* info, size_t infoLength,
          uint8_t* out, size_t length) {
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(GDigest::NameOf(digest)),
                                         0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, Bytes(secret), secretLength),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, Bytes(info), infoLength),
        OSSL_PARAM_construct_end()};
    return Derive("X963KDF", params, out, length);
}

}  // namespace GKeyDerivation
