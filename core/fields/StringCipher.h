#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "base/core/VandrelExport.h"

typedef struct evp_pkey_st EVP_PKEY;

// What one encryption or decryption runs with. A default key is unset and
// refused, as is an empty pass phrase.
class VANDREL_EXPORT CipherKey {
public:
    CipherKey() = default;
    CipherKey(const QByteArray& passPhrase, int iterations);

    bool isSet() const { return mSet; }
    const QByteArray& passPhrase() const { return mPassPhrase; }
    int iterations() const { return mIterations; }

private:
    bool mSet = false;
    QByteArray mPassPhrase;
    int mIterations = 0;
};

// Password-based encryption of short values and files (PBKDF2-SHA-256 over a
// random 16-byte salt, KDF2-SHA-1 for key and IV, AES-256-CBC with PKCS#7
// padding, Base64 of salt and ciphertext), the "#" form of values enciphered
// with the site's pass phrase, and RSA PKCS#1 v1.5 with the site's two key
// pairs in the "!@$" form. Nothing here throws or logs; failures come back
// as empty results with the ok flag false.
class VANDREL_EXPORT StringCipher {
public:
    // The site's secrets. The defaults are stand-ins drawn when the library
    // was built; a site that reads values or packages made by another
    // installation sets that installation's secrets before it starts work.
    // All but the pass phrase are held in the "#" form, enciphered with the
    // pass phrase, and deciphered only for the call that needs them.
    struct Secrets {
        QByteArray passPhrase;
        QString packagePassword;
        QString manifestKey;
        QString publicKey0;
        QString publicKey1;
        QString privateKey1;
        QString privateKeyPassPhrase1;
        QString privateKey2;
        QString privateKeyPassPhrase2;
    };
    static Secrets GetSecrets();
    static void SetSecrets(const Secrets& secrets);
    // Back to the build's stand-ins.
    static void ResetSecrets();

    static constexpr int kIterations = 4096;
    static constexpr char kValuePrefix = '#';
    static constexpr const char* kPublicKeyPrefix = "!@$";

    // Base64 text when encrypting, the plain bytes when decrypting.
    static QByteArray Transform(const CipherKey& key, const QByteArray& data, bool encrypt,
                                bool* ok = nullptr);
    static QByteArray EncryptBytes(const CipherKey& key, const QByteArray& data, bool* ok = nullptr);
    static QByteArray DecryptBytes(const CipherKey& key, const QByteArray& data, bool* ok = nullptr);
    static QString EncryptText(const CipherKey& key, const QString& text, bool* ok = nullptr);
    static QString DecryptText(const CipherKey& key, const QString& text, bool* ok = nullptr);
    static QByteArray EncryptWithPassPhrase(const QByteArray& data, const QByteArray& passPhrase,
                                            int iterations, bool* ok = nullptr);
    static QByteArray DecryptWithPassPhrase(const QByteArray& data, const QByteArray& passPhrase,
                                            int iterations, bool* ok = nullptr);

    // "#" and the enciphered UTF-8 bytes; "#" alone (ok false) on failure.
    static QString EncipherValue(const QString& text, int iterations, bool* ok = nullptr);
    // A null text for a text without the leading "#", an empty one (ok
    // false) when decryption fails.
    static QString DecipherValue(const QString& text, int iterations, bool* ok = nullptr);

    // The file is replaced only by a whole result: a failed cipher or write
    // leaves it as it was. ok tells whether the cipher succeeded.
    static bool TransformFile(const QString& path, const QByteArray& passPhrase, bool encrypt, int iterations,
                              bool* ok = nullptr);
    static bool EncryptFile(const QString& path, const QByteArray& passPhrase, int iterations,
                            bool* ok = nullptr);
    static bool DecryptFile(const QString& path, const QByteArray& passPhrase, int iterations,
                            bool* ok = nullptr);

    // "!@$" and the Base64 RSA ciphertext under public key 0 or 1; "!@$"
    // alone (ok false) when the key index is another or encryption fails.
    static QString PublicKeyEncipher(const QString& text, int keyIndex, bool* ok = nullptr);
    // Tries private key 1, then 2; a null text when both fail. A text
    // without "!@$" comes back unchanged when passUnmarked is set.
    static QString PrivateKeyDecipher(const QString& text, bool passUnmarked, bool* usedSecondKey = nullptr);

    // RSA with PKCS#1 v1.5 padding into out (outSize bytes): the bytes
    // written, or -1.
    static int RsaPublicEncrypt(const unsigned char* data, int length, const char* publicKeyPem,
                                unsigned char* out, int outSize);
    static int RsaPrivateDecrypt(const unsigned char* data, int length, const char* privateKeyPem,
                                 const char* passPhrase, unsigned char* out, int outSize);

    struct KeyFree {
        void operator()(EVP_PKEY* key) const;
    };
    using RsaKey = std::unique_ptr<EVP_PKEY, KeyFree>;
    // An RSA key from PEM text: SubjectPublicKeyInfo, or a private key under
    // the pass phrase; null when none is read or it is not RSA.
    static RsaKey LoadRsaKey(const char* pem, bool isPublic, const char* passPhrase);

    // Makes the base library's libcrypto context, once per process.
    static void InitCryptoLibrary();
};
