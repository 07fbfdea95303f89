/*
 * Supplies the steps over OpenSSL that the public-key sources share: the library's context,
 * certificates read into it, memory BIOs and secrets as UTF-8. Objects come back in owners that
 * free them. Failing to make one throws code 10000, whereas bytes that are no certificate give
 * null for the caller to judge.
 */
#include "base/pki/GOpenSSLSupport.h"

#include <openssl/buffer.h>

#include <cstring>

#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/crypto/GCryptoContext.h"
#include "base/io/GEncoding.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"

namespace GOpenSSL {

OSSL_LIB_CTX* Library() {
    try {
        return GCryptoContext::Get();
    } catch (const GException&) {
        throw GCryptException(GCryptErrorCode::kCryptFailure, GBuffer("no libcrypto context"));
    }
}

X509Ptr ReadDER(const unsigned char* der, long length) {
    // Made beforehand because d2i_X509 would otherwise create the certificate itself, without the
    // library's context.
    X509* certificate = X509_new_ex(Library(), nullptr);
    if (!certificate) GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    // A failed read frees the certificate and nulls it.
    d2i_X509(&certificate, &der, length);
    return X509Ptr(certificate);
}

BIOPtr ReadBIO(const GBuffer& bytes) {
    BIOPtr bio(BIO_new_mem_buf(bytes.GetData(), bytes.GetLength()));
    if (!bio) GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    return bio;
}

BIOPtr WriteBIO(bool secret) {
    BIOPtr bio(BIO_new(secret ? BIO_s_secmem() : BIO_s_mem()));
    if (!bio) GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    return bio;
}

GBuffer BytesOf(BIO* bio) {
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(bio, &memory);
    if (!memory || memory->length == 0) return GBuffer();
    return GBuffer(memory->data, static_cast<int>(memory->length));
}

GSecretBuffer SecretUTF8(const GString& text) {
    GSecretBuffer secret;
    if (!text.IsEmpty()) text.ConvertTo(secret.bytes, GEncoding::GetUTF8());
    return secret;
}

int PasswordCallback(char* out, int size, int, void* secret) {
    const auto* password = static_cast<const GSecretBuffer*>(secret);
    if (!password || size <= 0) return 0;
    const int n = password->bytes.GetLength();
    // A password that does not fit is refused, not cut: 1025 bytes for a buffer of 1024 give 0. No
    // terminator is written; the result tells the length.
    if (n > size) return 0;
    std::memcpy(out, password->bytes.GetData(), static_cast<size_t>(n));
    return n;
}

}  // namespace GOpenSSL
