#include "base/crypto/GAESCipher.h"

#include <openssl/evp.h>

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GSecretBuffer.h"
#include "base/crypto/GCryptoContext.h"

namespace {

// The six ciphers, by key length and mode, fetched once from the library's
// context, as GDigest's algorithms are.
struct Ciphers {
    static constexpr const char* kNames[3][2] = {
        {"AES-128-ECB", "AES-128-CBC"}, {"AES-192-ECB", "AES-192-CBC"}, {"AES-256-ECB", "AES-256-CBC"}};
    EVP_CIPHER* cipher[3][2] = {};
    Ciphers() {
        OSSL_LIB_CTX* context = GCryptoContext::Get();
        for (int size = 0; size < 3; ++size)
            for (int cbc = 0; cbc < 2; ++cbc)
                cipher[size][cbc] = EVP_CIPHER_fetch(context, kNames[size][cbc], nullptr);
    }
    ~Ciphers() {
        for (auto& row : cipher)
            for (EVP_CIPHER* one : row) EVP_CIPHER_free(one);
    }
    Ciphers(const Ciphers&) = delete;
    Ciphers& operator=(const Ciphers&) = delete;
};

// Null for a key length that is none of AES's, or when libcrypto has no such
// cipher.
const EVP_CIPHER* CipherOf(int32_t keyLength, GAESCipher::Mode mode) {
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) return nullptr;
    static const Ciphers ciphers;
    return ciphers.cipher[(keyLength - 16) / 8][mode == GAESCipher::Mode::kCBC ? 1 : 0];
}

EVP_CIPHER_CTX* NewContext() {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) throw GMemoryException();
    return context;
}

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

GAESCipher::GAESCipher() : context(NewContext()) {}

GAESCipher::GAESCipher(const GAESCipher& other)
    : context(NewContext()), keyed(other.keyed), encrypting(other.encrypting) {
    if (other.keyed && EVP_CIPHER_CTX_copy(context, other.context) != 1) {
        EVP_CIPHER_CTX_free(context);
        throw GMemoryException();
    }
}

GAESCipher::~GAESCipher() { EVP_CIPHER_CTX_free(context); }

bool GAESCipher::Start(const uint8_t* key, int32_t keyLength, Mode mode, bool encrypt,
                       const uint8_t* vector) {
    keyed = false;
    const EVP_CIPHER* cipher = CipherOf(keyLength, mode);
    if (!cipher) return false;
    if (EVP_CipherInit_ex(context, cipher, nullptr, key, mode == Mode::kCBC ? vector : nullptr,
                          encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
        return false;
    }
    keyed = true;
    encrypting = encrypt;
    return true;
}

bool GAESCipher::Run(const void* in, void* out, size_t count) {
    if (!keyed || count % kBlock != 0) return false;
    // EVP counts in int: large runs go in pieces.
    constexpr size_t kPiece = size_t{1} << 30;
    const auto* from = static_cast<const unsigned char*>(in);
    auto* to = static_cast<unsigned char*>(out);
    for (size_t done = 0; done < count;) {
        const int piece = static_cast<int>(count - done < kPiece ? count - done : kPiece);
        int written = 0;
        if (EVP_CipherUpdate(context, to + done, &written, from + done, piece) != 1 || written != piece)
            return false;
        done += static_cast<size_t>(piece);
    }
    return true;
}

bool GAESCipher::CBCMessage(const uint8_t* key, int32_t keyLength, const uint8_t vector[kBlock], bool encrypt,
                            const void* in, size_t length, GBuffer& out) {
    GWipeBuffer(out);
    const EVP_CIPHER* cipher = CipherOf(keyLength, Mode::kCBC);
    // Room for a padding block, within what a buffer and EVP's int can hold.
    if (!cipher || length > static_cast<size_t>(GBuffer::kMaxLength - kBlock)) return false;
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> hold(NewContext());
    EVP_CIPHER_CTX* ctx = hold.get();
    if (EVP_CipherInit_ex(ctx, cipher, nullptr, key, vector, encrypt ? 1 : 0) != 1) return false;
    out.SetLength(static_cast<int32_t>(length) + kBlock);
    auto* to = reinterpret_cast<unsigned char*>(out.GetWritableData());
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx, to, &written, static_cast<const unsigned char*>(in),
                         static_cast<int>(length)) != 1 ||
        EVP_CipherFinal_ex(ctx, to + written, &last) != 1) {
        GWipeBuffer(out);
        return false;
    }
    out.SetLength(written + last);
    return true;
}
