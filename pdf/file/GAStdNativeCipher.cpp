#include "pdf/file/GAStdNativeCipher.h"

#include "pdf/file/GAStdSecurityHandler.h"

void GAStdNativeCipher::DecryptString(GBuffer& bytes, int32_t number, int32_t generation) const {
    handler.DecryptString(bytes, number, generation);
}

void GAStdNativeCipher::EncryptString(GBuffer& bytes, int32_t number, int32_t generation) const {
    handler.EncryptString(bytes, number, generation);
}

GInStream* GAStdNativeCipher::EncryptStream(GInStream* source, int32_t number, int32_t generation) const {
    return handler.EncryptStream(source, number, generation);
}

GInStream* GAStdNativeCipher::DecryptStream(GInStream* source, int32_t number, int32_t generation) const {
    return handler.DecryptStream(source, number, generation);
}

bool GAStdNativeCipher::ChangesStreamLength() const { return handler.ChangesStreamLength(); }
