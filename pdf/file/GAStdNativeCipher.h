#pragma once

#include <cstdint>
#include <memory>

#include "pdf/objects/GANativeInterfaces.h"

class GAStdSecurityHandler;
class GInStream;

// A cipher for stream data too: what a file-backed stream asks of the
// cipher it is written with.
class GANativeStreamCipher : public GANativeCipher {
public:
    // The stream over source (taken over) enciphered or deciphered for the
    // object (number, generation); null when the method has none.
    virtual std::unique_ptr<GInStream> EncryptStream(std::unique_ptr<GInStream> source, int32_t number,
                                                     int32_t generation) const = 0;
    virtual std::unique_ptr<GInStream> DecryptStream(std::unique_ptr<GInStream> source, int32_t number,
                                                     int32_t generation) const = 0;
    // The enciphered length differs from the plain one (AES).
    virtual bool ChangesStreamLength() const = 0;
};

// The standard security handler as the cipher of file-backed objects; the
// handler is not owned.
class GAStdNativeCipher final : public GANativeStreamCipher {
public:
    explicit GAStdNativeCipher(const GAStdSecurityHandler& handler) : handler(handler) {}

    void DecryptString(GBuffer& bytes, int32_t number, int32_t generation) const override;
    void EncryptString(GBuffer& bytes, int32_t number, int32_t generation) const override;
    std::unique_ptr<GInStream> EncryptStream(std::unique_ptr<GInStream> source, int32_t number,
                                             int32_t generation) const override;
    std::unique_ptr<GInStream> DecryptStream(std::unique_ptr<GInStream> source, int32_t number,
                                             int32_t generation) const override;
    bool ChangesStreamLength() const override;
    const GAStdSecurityHandler& GetHandler() const { return handler; }

private:
    const GAStdSecurityHandler& handler;
};
