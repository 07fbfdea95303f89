#include "base/crypto/GAESBlockCipher.h"

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"

int GAESBlockCipher::Setup(const uint8_t* key, int keyBits, bool encrypt) {
    rounds = 0;
    if (keyBits % 8 != 0 || !GAESCipher::IsKeyLength(keyBits / 8)) {
        cipher.Start(nullptr, 0, GAESCipher::Mode::kECB, encrypt, nullptr);  // unkeys it
        return 0;
    }
    if (!cipher.Start(key, keyBits / 8, GAESCipher::Mode::kECB, encrypt, nullptr))
        throw GSimpleException(GExceptionCode::kAESKeyLength);
    rounds = keyBits / 32 + 6;
    return rounds;
}

int GAESBlockCipher::KeySetupEncrypt(const uint8_t* key, int keyBits) { return Setup(key, keyBits, true); }

int GAESBlockCipher::KeySetupDecrypt(const uint8_t* key, int keyBits) { return Setup(key, keyBits, false); }

void GAESBlockCipher::Block(const uint8_t* in, uint8_t* out, bool encrypt) {
    if (cipher.IsEncrypting() != encrypt || !cipher.Run(in, out, GAESCipher::kBlock))
        throw GSimpleException(GExceptionCode::kAESKeyLength);
}

void GAESBlockCipher::EncryptBlock(const uint8_t* in, uint8_t* out) { Block(in, out, true); }

void GAESBlockCipher::DecryptBlock(const uint8_t* in, uint8_t* out) { Block(in, out, false); }
