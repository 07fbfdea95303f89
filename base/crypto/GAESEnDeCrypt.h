#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// Enciphers or deciphers its source with AES in CBC or ECB mode, with or
// without PKCS#7 padding, in the framing PDF uses for AES strings and
// streams: the 16-byte initialisation vector first, then the ciphertext.
//
// CBC deciphering takes the first 16 bytes of the data as the vector (1 to 15
// bytes throw GSimpleException 2452 at construction, none deliver nothing).
// CBC enciphering delivers the vector first; without one given, 16 bytes come
// from the secure random source (GSecureRandom), and its failure fails the
// construction. Padding is checked when deciphering: a pad byte of 0 or above
// 16, or pad bytes that differ, throw 2452; ciphertext that is not whole
// blocks throws 2453 when reading reaches the short block. Whole blocks are
// required without padding as well (2453 deciphering, 2462 enciphering).
// Other failures: a key that is not 16, 24 or 32 bytes 2463; a given
// enciphering vector that is not 16 bytes 2462.
//
// The blocks go through GAESCipher; the key copy and the cipher's state are
// cleared when freed. Short reads of the source are read on.
class GAESEnDeCrypt : public GInStream {
public:
    enum Direction : int32_t { kEncrypt = 0, kDecrypt = 1 };
    enum Mode : int32_t { kECB = 0, kCBC = 1 };

    GAESEnDeCrypt(GInStream& source, const GBuffer& key, int32_t direction, int32_t mode,
                  const GBuffer& initializationVector, bool padding);
    GAESEnDeCrypt(std::unique_ptr<GInStream> adopted, const GBuffer& key, int32_t direction, int32_t mode,
                  const GBuffer& initializationVector, bool padding);
    ~GAESEnDeCrypt() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    // Starts over from the source's start: an enciphering stream keeps its
    // vector (the same bytes again), a deciphering one reads it again.
    void Reset() override;

    // The vector in use: given or made when enciphering, read from the data
    // when deciphering in CBC mode; empty otherwise.
    void GetInitializationVector(GBuffer& out) const;

    // The module's counted start and stop: they start and stop the base library.
    static bool ModuleInit();
    static void ModuleTerm();

    // Blocks taken from the source at most per step.
    static constexpr int32_t kMaxBlocks = 65536;

private:
    struct Cipher;
    GAESEnDeCrypt(const GAESEnDeCrypt& other, std::unique_ptr<GInStream> sourceClone);
    void Init(const GBuffer& key, int32_t direction, int32_t mode, const GBuffer& initializationVector,
              bool padding);
    void SetUpChaining();
    // Processes the next blocks into out; false once the data has ended.
    bool Step(GBuffer& out, int32_t max);

    GMaybeOwned<GInStream> source;
    std::unique_ptr<Cipher> cipher;
    // Source bytes not yet processed: the look-ahead block while the source
    // has not ended (the last block must be known before it is processed).
    GBuffer input;
    GBuffer pending;
    GBuffer vector;
    bool final;
    bool done;
    bool padding;
    int32_t direction;
    int32_t mode;
};
