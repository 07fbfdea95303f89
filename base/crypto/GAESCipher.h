#pragma once

#include <cstddef>
#include <cstdint>

class GBuffer;
struct evp_cipher_ctx_st;

// AES (FIPS-197) over libcrypto's EVP (constant time, AES-NI where the
// processor has it), in ECB or CBC mode on whole blocks, keyed for one
// direction with keys of 16, 24 or 32 bytes. CBC chaining carries from one
// Run to the next. The key schedule lives in the EVP context, which is
// cleared when freed; a copy continues from the same point.
class GAESCipher {
public:
    enum class Mode { kECB, kCBC };
    static constexpr int32_t kBlock = 16;

    GAESCipher();
    GAESCipher(const GAESCipher& other);
    GAESCipher& operator=(const GAESCipher&) = delete;
    ~GAESCipher();

    // Keys the cipher; vector is the 16-byte initialisation vector of CBC
    // (ignored for ECB). False, with the cipher unkeyed, for a key of another
    // length or a failure of libcrypto.
    bool Start(const uint8_t* key, int32_t keyLength, Mode mode, bool encrypt, const uint8_t* vector);
    bool IsKeyed() const { return keyed; }
    bool IsEncrypting() const { return encrypting; }
    // Runs count bytes, whole blocks, from in to out (which may be the
    // same); false when the cipher is unkeyed, count is no whole number of
    // blocks or libcrypto fails.
    bool Run(const void* in, void* out, size_t count);

    // One whole message in CBC mode with PKCS#7 padding: out is replaced by
    // the ciphertext or the plain text. False, with out emptied, for a bad
    // key length, ciphertext that is not whole blocks, wrong padding or a
    // failure of libcrypto.
    static bool CBCMessage(const uint8_t* key, int32_t keyLength, const uint8_t vector[kBlock], bool encrypt,
                           const void* in, size_t length, GBuffer& out);

    static bool IsKeyLength(int32_t length) { return length == 16 || length == 24 || length == 32; }

private:
    evp_cipher_ctx_st* context;
    bool keyed = false;
    bool encrypting = false;
};
