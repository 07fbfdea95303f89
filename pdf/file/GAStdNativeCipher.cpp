/*
 * Passes the string and stream ciphering of file-backed objects straight to the standard security
 * handler, together with the object number and generation its keys may depend on. Strings change
 * in place; a stream's ownership moves into the call. Only a reference is held, so the handler
 * must outlive the adapter.
 */
#include "pdf/file/GAStdNativeCipher.h"

#include "base/io/GInStream.h"
#include "pdf/file/GAStdSecurityHandler.h"

void GAStdNativeCipher::DecryptString(GBuffer& bytes, int32_t number, int32_t generation) const {
    handler.DecryptString(bytes, number, generation);
}

void GAStdNativeCipher::EncryptString(GBuffer& bytes, int32_t number, int32_t generation) const {
    handler.EncryptString(bytes, number, generation);
}

std::unique_ptr<GInStream> GAStdNativeCipher::EncryptStream(std::unique_ptr<GInStream> source, int32_t number,
                                                            int32_t generation) const {
    return handler.EncryptStream(std::move(source), number, generation);
}

std::unique_ptr<GInStream> GAStdNativeCipher::DecryptStream(std::unique_ptr<GInStream> source, int32_t number,
                                                            int32_t generation) const {
    return handler.DecryptStream(std::move(source), number, generation);
}

bool GAStdNativeCipher::ChangesStreamLength() const { return handler.ChangesStreamLength(); }
