#include "core/fields/StringCipher.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GSecretBuffer.h"
#include "base/crypto/GAESCipher.h"
#include "base/crypto/GCryptoContext.h"
#include "base/crypto/GDigest.h"
#include "base/crypto/GKeyDerivation.h"
#include "base/crypto/GSecureRandom.h"
#include "base/filehandler/WholeFileWriter.h"
#include "core/fields/CipherStandIns.h"
#include "core/runtime/platform/BoundedFileRead.h"

namespace {

constexpr size_t kSaltSize = 16;
constexpr size_t kMasterSize = 48;
constexpr size_t kKeySize = 32;
constexpr size_t kIvSize = 16;
constexpr int kRsaBufferSize = 4096;

// Key material of size bytes, overwritten when it goes.
struct Secret : GSecretBuffer {
    explicit Secret(int32_t size) { bytes.SetLength(size); }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(bytes.GetWritableData()); }
    size_t size() const { return size_t(bytes.GetLength()); }
};

// The base library's libcrypto context; null when libcrypto could not make it.
OSSL_LIB_CTX* Library() {
    try {
        return GCryptoContext::Get();
    } catch (const GException&) {
        return nullptr;
    }
}

std::mutex& SecretsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<StringCipher::Secrets>& SecretsSlot() {
    static std::optional<StringCipher::Secrets> secrets;
    return secrets;
}

// False when the cipher refuses the data (wrong key or damaged text) or fails.
bool RunCipher(const QByteArray& passPhrase, int iterations, const QByteArray& data, bool encrypt,
               QByteArray& out) {
    if (iterations < 1) return false;
    uint8_t salt[kSaltSize] = {};
    QByteArray input;
    if (encrypt) {
        GSecureRandom::Fill(salt, kSaltSize);
        input = data;
    } else {
        const QByteArray decoded = QByteArray::fromBase64(data);
        const qsizetype saltBytes = std::min<qsizetype>(decoded.size(), kSaltSize);
        std::memcpy(salt, decoded.constData(), size_t(saltBytes));
        input = decoded.mid(saltBytes);
    }

    Secret master(kMasterSize);
    if (!GKeyDerivation::PBKDF2(GDigest::Kind::kSHA256, passPhrase.constData(), size_t(passPhrase.size()),
                                salt, kSaltSize, uint32_t(iterations), master.data(), master.size()))
        return false;
    Secret key(kKeySize);
    Secret iv(kIvSize);
    if (!GKeyDerivation::KDF2(GDigest::Kind::kSHA1, master.data(), master.size(), "KEY", 3, key.data(),
                              key.size()) ||
        !GKeyDerivation::KDF2(GDigest::Kind::kSHA1, master.data(), master.size(), "IV", 2, iv.data(),
                              iv.size()))
        return false;

    GSecretBuffer result;
    if (!GAESCipher::CBCMessage(key.data(), int32_t(key.size()), iv.data(), encrypt, input.constData(),
                                size_t(input.size()), result.bytes))
        return false;
    if (!encrypt) {
        out = QByteArray(result.bytes.GetData(), qsizetype(result.bytes.GetLength()));
        return true;
    }
    QByteArray sealed(reinterpret_cast<const char*>(salt), kSaltSize);
    sealed.append(result.bytes.GetData(), qsizetype(result.bytes.GetLength()));
    out = sealed.toBase64();
    return true;
}

QByteArray TransformWith(const QByteArray& passPhrase, int iterations, const QByteArray& data, bool encrypt,
                         bool* ok) {
    bool good = false;
    QByteArray result;
    if (!passPhrase.isEmpty()) {
        try {
            good = RunCipher(passPhrase, iterations, data, encrypt, result);
        } catch (...) {
            result.clear();
        }
    }
    if (!good) result.clear();
    if (ok) *ok = good;
    return result;
}

QString EncipherWith(const QByteArray& passPhrase, const QString& text, int iterations, bool* ok) {
    bool good = false;
    const QByteArray data = TransformWith(passPhrase, iterations, text.toUtf8(), true, &good);
    if (ok) *ok = good;
    return QString(QChar(StringCipher::kValuePrefix)) + QString::fromLatin1(data);
}

QString DecipherWith(const QByteArray& passPhrase, const QString& text, int iterations, bool* ok) {
    if (!text.startsWith(QChar(StringCipher::kValuePrefix))) {
        if (ok) *ok = false;
        return QString();
    }
    bool good = false;
    const QByteArray plain = TransformWith(passPhrase, iterations, text.mid(1).toUtf8(), false, &good);
    if (ok) *ok = good;
    return good ? QString::fromUtf8(plain) : QString(QLatin1String(""));
}

StringCipher::Secrets StandIns() {
    StringCipher::Secrets s;
    s.passPhrase = QByteArray(CipherStandIns::kPassPhrase);
    const auto seal = [&](const char* plain) {
        return EncipherWith(s.passPhrase, QString::fromLatin1(plain), StringCipher::kIterations, nullptr);
    };
    s.packagePassword = seal(CipherStandIns::kPackagePassword);
    s.manifestKey = seal(CipherStandIns::kManifestPassPhrase);
    s.publicKey0 = seal(CipherStandIns::kPublicKey0);
    s.publicKey1 = seal(CipherStandIns::kPublicKey1);
    s.privateKey1 = seal(CipherStandIns::kPrivateKey1);
    s.privateKeyPassPhrase1 = seal(CipherStandIns::kPrivateKeyPassPhrase1);
    s.privateKey2 = seal(CipherStandIns::kPrivateKey2);
    s.privateKeyPassPhrase2 = seal(CipherStandIns::kPrivateKeyPassPhrase2);
    return s;
}

// A secret held in the "#" form, in Latin-1 bytes, for this call only.
QByteArray OpenSecret(const StringCipher::Secrets& secrets, const QString& sealed) {
    return DecipherWith(secrets.passPhrase, sealed, StringCipher::kIterations, nullptr).toLatin1();
}

// The pass phrase of a private key, handed out by OpenSSL's PEM reader; an
// encrypted key never prompts on a terminal.
int PassPhraseCallback(char* buffer, int size, int, void* user) {
    const char* phrase = static_cast<const char*>(user);
    if (!phrase) return -1;
    const size_t length = std::strlen(phrase);
    if (size < 0 || length > size_t(size)) return -1;
    std::memcpy(buffer, phrase, length);
    return int(length);
}

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

}  // namespace

CipherKey::CipherKey(const QByteArray& passPhrase, int iterations)
    : mSet(true), mPassPhrase(passPhrase), mIterations(iterations) {}

StringCipher::Secrets StringCipher::GetSecrets() {
    std::lock_guard<std::mutex> lock(SecretsMutex());
    auto& slot = SecretsSlot();
    if (!slot) slot = StandIns();
    return *slot;
}

void StringCipher::SetSecrets(const Secrets& secrets) {
    std::lock_guard<std::mutex> lock(SecretsMutex());
    SecretsSlot() = secrets;
}

void StringCipher::ResetSecrets() {
    std::lock_guard<std::mutex> lock(SecretsMutex());
    SecretsSlot().reset();
}

QByteArray StringCipher::Transform(const CipherKey& key, const QByteArray& data, bool encrypt, bool* ok) {
    if (!key.isSet()) {
        if (ok) *ok = false;
        return QByteArray();
    }
    return TransformWith(key.passPhrase(), key.iterations(), data, encrypt, ok);
}

QByteArray StringCipher::EncryptBytes(const CipherKey& key, const QByteArray& data, bool* ok) {
    return Transform(key, data, true, ok);
}

QByteArray StringCipher::DecryptBytes(const CipherKey& key, const QByteArray& data, bool* ok) {
    return Transform(key, data, false, ok);
}

QString StringCipher::EncryptText(const CipherKey& key, const QString& text, bool* ok) {
    return QString::fromLatin1(Transform(key, text.toUtf8(), true, ok));
}

QString StringCipher::DecryptText(const CipherKey& key, const QString& text, bool* ok) {
    return QString::fromUtf8(Transform(key, text.toUtf8(), false, ok));
}

QByteArray StringCipher::EncryptWithPassPhrase(const QByteArray& data, const QByteArray& passPhrase,
                                               int iterations, bool* ok) {
    return EncryptBytes(CipherKey(passPhrase, iterations), data, ok);
}

QByteArray StringCipher::DecryptWithPassPhrase(const QByteArray& data, const QByteArray& passPhrase,
                                               int iterations, bool* ok) {
    return DecryptBytes(CipherKey(passPhrase, iterations), data, ok);
}

QString StringCipher::EncipherValue(const QString& text, int iterations, bool* ok) {
    return EncipherWith(GetSecrets().passPhrase, text, iterations, ok);
}

QString StringCipher::DecipherValue(const QString& text, int iterations, bool* ok) {
    if (!text.startsWith(QChar(kValuePrefix))) {
        if (ok) *ok = false;
        return QString();
    }
    return DecipherWith(GetSecrets().passPhrase, text, iterations, ok);
}

bool StringCipher::TransformFile(const QString& path, const QByteArray& passPhrase, bool encrypt,
                                 int iterations, bool* ok) {
    if (ok) *ok = false;
    QByteArray data;
    if (!BoundedFileRead::Read(path, FileBounds::kEnciphered, data).isEmpty()) return false;

    bool good = false;
    const QByteArray result = Transform(CipherKey(passPhrase, iterations), data, encrypt, &good);
    if (ok) *ok = good;
    if (!good) return false;

    // Put in the file's place only when whole.
    return Orvanta::WholeFileWriter::WriteFile(path, result);
}

bool StringCipher::EncryptFile(const QString& path, const QByteArray& passPhrase, int iterations, bool* ok) {
    return TransformFile(path, passPhrase, true, iterations, ok);
}

bool StringCipher::DecryptFile(const QString& path, const QByteArray& passPhrase, int iterations, bool* ok) {
    return TransformFile(path, passPhrase, false, iterations, ok);
}

QString StringCipher::PublicKeyEncipher(const QString& text, int keyIndex, bool* ok) {
    const QString prefix = QString::fromLatin1(kPublicKeyPrefix);
    if (ok) *ok = false;
    if (keyIndex != 0 && keyIndex != 1) return prefix;
    const Secrets secrets = GetSecrets();
    const QByteArray key = OpenSecret(secrets, keyIndex == 1 ? secrets.publicKey1 : secrets.publicKey0);
    const QByteArray data = text.toLatin1();
    std::vector<unsigned char> out(kRsaBufferSize, 0);
    const int written = RsaPublicEncrypt(reinterpret_cast<const unsigned char*>(data.constData()),
                                         int(data.size()), key.constData(), out.data(), int(out.size()));
    if (written < 0) return prefix;
    if (ok) *ok = true;
    return prefix +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out.data()), written).toBase64());
}

QString StringCipher::PrivateKeyDecipher(const QString& text, bool passUnmarked, bool* usedSecondKey) {
    const QString prefix = QString::fromLatin1(kPublicKeyPrefix);
    QString payload;
    if (text.startsWith(prefix))
        payload = text.mid(prefix.size());
    else if (passUnmarked)
        return text;
    else
        payload = text;

    QByteArray bytes = payload.toLatin1();
    bytes.replace(' ', '+');
    const QByteArray cipher = QByteArray::fromBase64(bytes);
    const Secrets secrets = GetSecrets();
    const QString* keys[2][2] = {{&secrets.privateKey1, &secrets.privateKeyPassPhrase1},
                                 {&secrets.privateKey2, &secrets.privateKeyPassPhrase2}};
    for (int index = 0; index < 2; ++index) {
        const QByteArray key = OpenSecret(secrets, *keys[index][0]);
        const QByteArray phrase = OpenSecret(secrets, *keys[index][1]);
        std::vector<unsigned char> out(kRsaBufferSize, 0);
        const int length =
            RsaPrivateDecrypt(reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()),
                              key.constData(), phrase.constData(), out.data(), int(out.size()));
        if (length < 0) continue;
        if (usedSecondKey) *usedSecondKey = index == 1;
        const char* start = reinterpret_cast<const char*>(out.data());
        return QString::fromUtf8(start, qsizetype(strnlen(start, size_t(length))));
    }
    return QString();
}

void StringCipher::KeyFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

StringCipher::RsaKey StringCipher::LoadRsaKey(const char* pem, bool isPublic, const char* passPhrase) {
    OSSL_LIB_CTX* library = Library();
    if (!pem || !library) return RsaKey();
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem, -1));
    if (!bio) return RsaKey();
    // The key belongs to the base library's libcrypto context, and so do
    // the operations made from it.
    RsaKey key(isPublic ? PEM_read_bio_PUBKEY_ex(bio.get(), nullptr, nullptr, nullptr, library, nullptr)
                        : PEM_read_bio_PrivateKey_ex(bio.get(), nullptr, PassPhraseCallback,
                                                     const_cast<char*>(passPhrase), library, nullptr));
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) key.reset();
    return key;
}

int StringCipher::RsaPublicEncrypt(const unsigned char* data, int length, const char* publicKeyPem,
                                   unsigned char* out, int outSize) {
    if (!data || length < 0 || !out || outSize <= 0) return -1;
    RsaKey key = LoadRsaKey(publicKeyPem, true, nullptr);
    if (!key) return -1;
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(
        EVP_PKEY_CTX_new_from_pkey(Library(), key.get(), nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return -1;
    size_t written = 0;
    if (EVP_PKEY_encrypt(context.get(), nullptr, &written, data, size_t(length)) <= 0 ||
        written > size_t(outSize))
        return -1;
    if (EVP_PKEY_encrypt(context.get(), out, &written, data, size_t(length)) <= 0) return -1;
    return int(written);
}

int StringCipher::RsaPrivateDecrypt(const unsigned char* data, int length, const char* privateKeyPem,
                                    const char* passPhrase, unsigned char* out, int outSize) {
    if (!data || length <= 0 || !out || outSize <= 0) return -1;
    RsaKey key = LoadRsaKey(privateKeyPem, false, passPhrase);
    if (!key) return -1;
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(
        EVP_PKEY_CTX_new_from_pkey(Library(), key.get(), nullptr));
    if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return -1;
#ifdef OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION
    // A wrong key must fail, so that the second key is tried.
    unsigned int implicitRejection = 0;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint(OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION, &implicitRejection),
        OSSL_PARAM_construct_end()};
    if (EVP_PKEY_CTX_set_params(context.get(), params) <= 0) return -1;
#endif
    size_t written = 0;
    if (EVP_PKEY_decrypt(context.get(), nullptr, &written, data, size_t(length)) <= 0) return -1;
    std::vector<unsigned char> buffer(written);
    if (EVP_PKEY_decrypt(context.get(), buffer.data(), &written, data, size_t(length)) <= 0) return -1;
    if (written > size_t(outSize)) return -1;
    std::memcpy(out, buffer.data(), written);
    return int(written);
}

void StringCipher::InitCryptoLibrary() { Library(); }
