/*
 * Generates RSA and DSA keys, reads keys from PEM and writes them back as PKCS#8 text, all through
 * OpenSSL. The two PEM constructors meet in Read, while the generating one picks GenerateRSA or
 * GenerateDSA; each of these ends with a raw EVP_PKEY handed to a GOpenSSLPrivateKeyImp, whose
 * destructor frees it. KeyOf leads back from a handle to the OpenSSL key. The error queue is
 * cleared before generating, reading or writing, so that a failure is not reported with the text
 * of an older one.
 */
#include "base/pki/GPrivateKey.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GOpenSSLPrivateKeyImp.h"
#include "base/pki/GOpenSSLSupport.h"

namespace {

using namespace GOpenSSL;

// The context must already be initialised for the step that parameters chooses: paramgen for true,
// keygen for false. The caller owns the returned key.
EVP_PKEY* Generate(EVP_PKEY_CTX* context, bool parameters) {
    EVP_PKEY* key = nullptr;
    const int done = parameters ? EVP_PKEY_paramgen(context, &key) : EVP_PKEY_keygen(context, &key);
    // key starts as null and EVP_PKEY_free accepts null, so this is right whether or not OpenSSL
    // had allocated a key before failing.
    if (done != 1) {
        EVP_PKEY_free(key);
        GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    }
    return key;
}

EVP_PKEY* GenerateRSA(int32_t bits) {
    KeyContextPtr context(EVP_PKEY_CTX_new_from_name(Library(), "RSA", nullptr));
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), bits) != 1)
        GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    // 65537 is OpenSSL's default public exponent.
    return Generate(context.get(), false);
}

// DSA takes two passes: bits sizes the domain parameters, and the key is then generated from a
// second context built on them. That context is given no size, since the size follows from the
// parameters.
EVP_PKEY* GenerateDSA(int32_t bits) {
    KeyContextPtr context(EVP_PKEY_CTX_new_from_name(Library(), "DSA", nullptr));
    if (!context || EVP_PKEY_paramgen_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_dsa_paramgen_bits(context.get(), bits) != 1)
        GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    KeyPtr parameters(Generate(context.get(), true));
    KeyContextPtr keyContext(EVP_PKEY_CTX_new_from_pkey(Library(), parameters.get(), nullptr));
    if (!keyContext || EVP_PKEY_keygen_init(keyContext.get()) != 1)
        GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    return Generate(keyContext.get(), false);
}

// Damaged PEM and a wrong password both show up as a null key, so they share one error code.
GRef<GPrivateKeyImp> Read(const GBuffer& pem, const GString& password) {
    ERR_clear_error();
    BIOPtr bio = ReadBIO(pem);
    GSecretBuffer secret = SecretUTF8(password);
    // The callback receives &secret as its user data, so secret has to outlive this call. Passing
    // a callback also replaces OpenSSL's default one, which would ask for the passphrase on the
    // terminal.
    EVP_PKEY* key =
        PEM_read_bio_PrivateKey_ex(bio.get(), nullptr, PasswordCallback, &secret, Library(), nullptr);
    if (!key) GCryptException::ThrowLibraryError(GCryptErrorCode::kUnsupportedKey);
    return GRef<GPrivateKeyImp>(new GOpenSSLPrivateKeyImp(key));
}

}  // namespace

GPrivateKeyImp::~GPrivateKeyImp() = default;

GPrivateKey::GPrivateKey(int32_t kind, int32_t bits) {
    // Checked first because the choice below treats whatever is not kRSA as DSA.
    if (kind != kRSA && kind != kDSA)
        throw GCryptException(GCryptErrorCode::kInvalidArgument, GBuffer("unknown key kind"));
    ERR_clear_error();
    EVP_PKEY* key = kind == kRSA ? GenerateRSA(bits) : GenerateDSA(bits);
    imp = GRef<GPrivateKeyImp>(new GOpenSSLPrivateKeyImp(key));
}

GPrivateKey::GPrivateKey(GInStream& pem, const GString& password) {
    // The PEM may hold the key unencrypted, hence a secret buffer even for the input.
    GSecretBuffer bytes;
    GStreamUtils::ReadAll(pem, bytes.bytes);
    imp = Read(bytes.bytes, password);
}

GPrivateKey::GPrivateKey(const GString& pem, const GString& password) {
    GSecretBuffer bytes = SecretUTF8(pem);
    imp = Read(bytes.bytes, password);
}

GString GPrivateKey::GetEncoded(const GString& password) const {
    if (!imp) throw GCryptException(GCryptErrorCode::kInvalidArgument, GBuffer("empty private key"));
    return imp->GetEncoded(password);
}

GOpenSSLPrivateKeyImp::~GOpenSSLPrivateKeyImp() { EVP_PKEY_free(key); }

GString GOpenSSLPrivateKeyImp::GetEncoded(const GString& password) const {
    ERR_clear_error();
    BIOPtr bio = WriteBIO(true);
    GSecretBuffer secret = SecretUTF8(password);
    // With an empty password the cipher stays null, and OpenSSL then writes the plain PKCS#8 form.
    // A null cipher is therefore a failure only when encrypt is set; going on with it would write
    // the key unencrypted.
    const bool encrypt = secret.bytes.GetLength() > 0;
    CipherPtr cipher(encrypt ? EVP_CIPHER_fetch(Library(), "AES-256-CBC", nullptr) : nullptr);
    if (encrypt && !cipher) GCryptException::ThrowLibraryError(GCryptErrorCode::kUnsupportedAlgorithm);
    const int written = PEM_write_bio_PKCS8PrivateKey(
        bio.get(), key, cipher.get(), encrypt ? const_cast<char*>(secret.bytes.GetData()) : nullptr,
        encrypt ? secret.bytes.GetLength() : 0, nullptr, nullptr);
    if (written != 1) GCryptException::ThrowLibraryError(GCryptErrorCode::kUnsupportedKey);
    return GString(BytesOf(bio.get()));
}

// An empty handle and a handle over another implementation fail with different codes. KeyOf adds
// no reference, so the handle must stay alive while the pointer is in use.
EVP_PKEY* GOpenSSLPrivateKeyImp::KeyOf(const GPrivateKey& key) {
    if (key.IsEmpty()) throw GCryptException(GCryptErrorCode::kInvalidArgument, GBuffer("empty private key"));
    auto* imp = dynamic_cast<GOpenSSLPrivateKeyImp*>(key.GetImp());
    if (!imp) throw GCryptException(GCryptErrorCode::kUnsupportedKey);
    return imp->GetKey();
}
