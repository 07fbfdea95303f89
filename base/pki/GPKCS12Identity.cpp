#include "base/pki/GPKCS12Identity.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GSecretBuffer.h"
#include "base/core/GString.h"
#include "base/crypto/GCryptoContext.h"
#include "base/io/GFileInStream.h"
#include "base/io/GLocalizedString.h"
#include "base/io/GPathName.h"
#include "base/io/GStreamUtils.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GOpenSSLPrivateKeyImp.h"
#include "base/pki/GOpenSSLSupport.h"
#include "base/pki/GOpenSSLX509CertificateImp.h"

namespace {

struct FreePKCS12 {
    void operator()(PKCS12* file) const { PKCS12_free(file); }
};

// The text of a loader message with the file's name for %1.
GString LoaderText(int32_t id, const GString& name) {
    GLocalizedString message(id);
    message.AddStringArgument(name);
    return message.GetText();
}

[[noreturn]] void Fail(int32_t id, const GString& name) {
    ERR_clear_error();
    throw GCustomException(GExceptionCode::kGeneral, LoaderText(id, name));
}

// The loader text, " : " and OpenSSL's text of the oldest queued error.
[[noreturn]] void FailWithLibraryText(int32_t id, const GString& name) {
    const GBuffer library = GCryptException::TakeLibraryError();
    GLocalizedString message(GCryptErrorCode::kWithLibraryText);
    message.AddStringArgument(LoaderText(id, name));
    message.AddStringArgument(GString(library));
    throw GCustomException(GExceptionCode::kGeneral, message.GetText());
}

}  // namespace

GPKCS12Identity::GPKCS12Identity(const GPathName& path, const GBuffer& password) {
    const GString& name = path.GetPathString();
    GSecretBuffer bytes;
    try {
        GFileInStream file(path);
        GStreamUtils::ReadAll(file, bytes.bytes);
    } catch (const GException&) {
        Fail(GCryptErrorCode::kKeyFileOpen, name);
    }
    Load(bytes.bytes, password, name);
}

GPKCS12Identity GPKCS12Identity::FromBytes(const GBuffer& bytes, const GBuffer& password,
                                           const GString& name) {
    GPKCS12Identity identity;
    identity.Load(bytes, password, name);
    return identity;
}

void GPKCS12Identity::Load(const GBuffer& bytes, const GBuffer& password, const GString& name) {
    ERR_clear_error();
    GOpenSSL::Library();
    GOpenSSL::KeyPtr ownedKey;
    GOpenSSL::X509Ptr ownedCertificate;
    {
        // OpenSSL 3.0 reads a key file only in the thread's default context
        // (a file read into one of PKCS12_init_ex's loses it).
        const GCryptoContext::ThreadScope scope;
        const auto* at = reinterpret_cast<const unsigned char*>(bytes.GetData());
        std::unique_ptr<PKCS12, FreePKCS12> file(d2i_PKCS12(nullptr, &at, bytes.GetLength()));
        if (!file) Fail(GCryptErrorCode::kKeyFileNotPKCS12, name);

        // OpenSSL reads the password up to its terminator.
        GSecretBuffer secret(password);
        secret.bytes.GetWritableData();
        EVP_PKEY* key = nullptr;
        X509* x509 = nullptr;
        if (PKCS12_parse(file.get(), secret.bytes.GetCString(), &key, &x509, nullptr) != 1)
            FailWithLibraryText(GCryptErrorCode::kKeyFileParse, name);
        ownedKey.reset(key);
        GOpenSSL::X509Ptr parsed(x509);
        if (!ownedKey) Fail(GCryptErrorCode::kKeyFileNoKey, name);
        if (!parsed) Fail(GCryptErrorCode::kKeyFileNoCertificate, name);
        // The certificate came with no context of its own, which would mean
        // the host's once the scope ends: it is read again into the library's.
        unsigned char* der = nullptr;
        const int length = i2d_X509(parsed.get(), &der);
        if (length > 0) ownedCertificate = GOpenSSL::ReadDER(der, length);
        OPENSSL_free(der);
        if (!ownedCertificate) FailWithLibraryText(GCryptErrorCode::kKeyFileParse, name);
    }
    privateKey = GPrivateKey(GRef<GPrivateKeyImp>(new GOpenSSLPrivateKeyImp(ownedKey.release())));
    this->certificate = GX509Certificate(
        GRef<GX509CertificateImp>(new GOpenSSLX509CertificateImp(ownedCertificate.release())));
}
