#include "pdf/filters/GAESBlockCipher.h"

#include <openssl/evp.h>

#include "base/core/GException.h"

GAESBlockCipher::GAESBlockCipher() : context(EVP_CIPHER_CTX_new()), rounds(0), direction(-1) {
    if (!context) throw GMemoryException();
}

GAESBlockCipher::~GAESBlockCipher() { EVP_CIPHER_CTX_free(context); }

int GAESBlockCipher::Setup(const uint8_t* key, int keyBits, int encrypt) {
    const EVP_CIPHER* cipher = keyBits == 128   ? EVP_aes_128_ecb()
                               : keyBits == 192 ? EVP_aes_192_ecb()
                               : keyBits == 256 ? EVP_aes_256_ecb()
                                                : nullptr;
    rounds = 0;
    direction = -1;
    if (!cipher) return 0;
    if (EVP_CipherInit_ex(context, cipher, nullptr, key, nullptr, encrypt) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
        throw GSimpleException(GExceptionCode::kAESKeyLength);
    }
    direction = encrypt;
    rounds = keyBits / 32 + 6;
    return rounds;
}

int GAESBlockCipher::KeySetupEncrypt(const uint8_t* key, int keyBits) { return Setup(key, keyBits, 1); }

int GAESBlockCipher::KeySetupDecrypt(const uint8_t* key, int keyBits) { return Setup(key, keyBits, 0); }

void GAESBlockCipher::Block(const uint8_t* in, uint8_t* out, int encrypt) {
    int written = 0;
    if (direction != encrypt || EVP_CipherUpdate(context, out, &written, in, 16) != 1 || written != 16) {
        throw GSimpleException(GExceptionCode::kAESKeyLength);
    }
}

void GAESBlockCipher::EncryptBlock(const uint8_t* in, uint8_t* out) { Block(in, out, 1); }

void GAESBlockCipher::DecryptBlock(const uint8_t* in, uint8_t* out) { Block(in, out, 0); }
