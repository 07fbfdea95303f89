#include <gtest/gtest.h>

#include <memory>

#include "base/core/GException.h"
#include "base/crypto/GAESBlockCipher.h"
#include "base/crypto/GAESEnDeCrypt.h"
#include "base/crypto/GSecureRandom.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/StreamTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace streamtest;

namespace {

const std::string kKey16 = Hex("000102030405060708090a0b0c0d0e0f");

std::string Cipher(const std::string& data, const std::string& key, int32_t direction, int32_t mode,
                   const std::string& iv, bool padding, int32_t max = 4096) {
    GBuffer input = Bytes(data);
    GMemoryInStream source(input);
    GAESEnDeCrypt stream(source, Bytes(key), direction, mode, Bytes(iv), padding);
    return Drain(stream, max);
}

int32_t ErrorOf(const std::string& data, int32_t direction, const std::string& iv = "", bool padding = true,
                int32_t keyLength = 16, int32_t max = 4096) {
    try {
        Cipher(data, Pattern(keyLength, 3), direction, GAESEnDeCrypt::kCBC, iv, padding, max);
    } catch (const GException& e) {
        return e.GetCode();
    }
    return 0;
}

}  // namespace

// FIPS-197 appendix C: one block with keys of 128, 192 and 256 bits, through
// the block cipher and through the stream in ECB mode.
TEST(GAESBlockCipher, PassesTheFips197Vectors) {
    struct Vector {
        const char* key;
        const char* cipher;
    } vectors[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    const std::string plain = Hex("00112233445566778899aabbccddeeff");
    for (const auto& v : vectors) {
        const std::string key = Hex(v.key);
        GAESBlockCipher encrypt, decrypt;
        EXPECT_EQ(encrypt.KeySetupEncrypt(reinterpret_cast<const uint8_t*>(key.data()), int(key.size()) * 8),
                  int(key.size()) / 4 + 6);
        EXPECT_EQ(decrypt.KeySetupDecrypt(reinterpret_cast<const uint8_t*>(key.data()), int(key.size()) * 8),
                  int(key.size()) / 4 + 6);
        uint8_t block[16];
        encrypt.EncryptBlock(reinterpret_cast<const uint8_t*>(plain.data()), block);
        EXPECT_EQ(ToHex(std::string(reinterpret_cast<char*>(block), 16)), v.cipher);
        decrypt.DecryptBlock(block, block);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 16), plain);

        const std::string ecb = Cipher(plain, key, GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kECB, "", false);
        EXPECT_EQ(ToHex(ecb), v.cipher);
        EXPECT_EQ(Cipher(ecb, key, GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kECB, "", false), plain);
    }
    GAESBlockCipher unkeyed;
    EXPECT_EQ(unkeyed.KeySetupEncrypt(reinterpret_cast<const uint8_t*>(kKey16.data()), 100), 0);
    uint8_t block[16] = {};
    EXPECT_THROW(unkeyed.EncryptBlock(block, block), GException);
}

TEST(GAESEnDeCrypt, FramingLengthsAndRoundTrips) {
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 20u, 4096u, 100003u}) {
        const std::string plain = Pattern(n, 7);
        const std::string coded =
            Cipher(plain, kKey16, GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, "", true);
        EXPECT_EQ(coded.size(), n / 16 * 16 + 32) << n;
        for (int32_t max : {1, 5, 16, 4096}) {
            EXPECT_EQ(Cipher(coded, kKey16, GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC, "", true, max),
                      plain)
                << n;
        }
    }
    // Only the vector: nothing; no data at all: nothing, no error.
    EXPECT_EQ(Cipher(Pattern(16), kKey16, GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC, "", true), "");
    EXPECT_EQ(Cipher("", kKey16, GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC, "", true), "");
    // Without padding, whole blocks, a given vector in front of the data.
    const std::string iv = Pattern(16, 9);
    const std::string plain = Pattern(64, 10);
    const std::string coded = Cipher(plain, kKey16, GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, iv, false);
    EXPECT_EQ(coded.substr(0, 16), iv);
    EXPECT_EQ(coded.size(), 80u);
    EXPECT_EQ(Cipher(coded, kKey16, GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC, "", false), plain);
}

TEST(GAESEnDeCrypt, RejectsBadKeysVectorsAndPadding) {
    EXPECT_EQ(ErrorOf("x", GAESEnDeCrypt::kEncrypt, "", true, 20), 2463);
    EXPECT_EQ(ErrorOf("x", GAESEnDeCrypt::kEncrypt, Pattern(8), true), 2462);
    EXPECT_EQ(ErrorOf(Pattern(10), GAESEnDeCrypt::kDecrypt), 2452);
    EXPECT_EQ(ErrorOf(Pattern(36), GAESEnDeCrypt::kDecrypt), 2453);
    // A read of 16 bytes first delivers the whole block before the short one.
    {
        GBuffer input = Bytes(Pattern(36));
        GMemoryInStream source(input);
        GAESEnDeCrypt stream(source, Bytes(Pattern(16, 3)), GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC,
                             GBuffer(), true);
        GBuffer out;
        EXPECT_EQ(stream.Read(out, 16), 16);
        EXPECT_THROW(stream.Read(out, 16), GException);
    }
    // Last blocks ending in 17, in 3 bytes that are not all 3, and in 0 (a
    // pad byte of 0 is no padding at all): all rejected.
    const std::string key = Pattern(16, 3);
    const std::string iv = Pattern(16, 4);
    for (const std::string& tail :
         {std::string(1, 17), std::string("\x03\x02\x03", 3), std::string(1, '\0')}) {
        const std::string block = Pattern(16 - tail.size(), 5) + tail;
        const std::string coded = Cipher(block, key, GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, iv, false);
        try {
            Cipher(coded, key, GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC, "", true);
            ADD_FAILURE() << ToHex(tail);
        } catch (const GException& e) {
            EXPECT_EQ(e.GetCode(), 2452);
        }
    }
    // A partial block without padding.
    EXPECT_EQ(ErrorOf(Pattern(20), GAESEnDeCrypt::kEncrypt, "", false), 2462);
    EXPECT_EQ(ErrorOf(Pattern(36), GAESEnDeCrypt::kDecrypt, "", false), 2453);
}

TEST(GAESEnDeCrypt, VectorsAreFreshAndResetRepeats) {
    GBuffer input = Bytes(Pattern(100, 1));
    GMemoryInStream source(input);
    GAESEnDeCrypt first(source, Bytes(kKey16), GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, GBuffer(), true);
    GMemoryInStream source2(input);
    GAESEnDeCrypt second(source2, Bytes(kKey16), GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, GBuffer(),
                         true);
    GBuffer v1, v2;
    first.GetInitializationVector(v1);
    second.GetInitializationVector(v2);
    EXPECT_EQ(v1.GetLength(), 16);
    EXPECT_NE(Str(v1), Str(v2));
    const std::string coded = Drain(first, 7);
    first.Reset();
    EXPECT_EQ(Drain(first), coded);
    EXPECT_EQ(coded.substr(0, 16), Str(v1));
}

TEST(GAESEnDeCrypt, AFailingRandomSourceFailsTheStream) {
    GSecureRandom::SetFailingForTests(true);
    GBuffer input("data");
    EXPECT_THROW(GAESEnDeCrypt(std::make_unique<GMemoryInStream>(input), Bytes(kKey16),
                               GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, GBuffer(), true),
                 GException);
    GSecureRandom::SetFailingForTests(false);
    // A given vector needs no random bytes.
    EXPECT_NO_THROW(GAESEnDeCrypt(std::make_unique<GMemoryInStream>(input), Bytes(kKey16),
                                  GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, Bytes(Pattern(16)), true));
}

TEST(GAESEnDeCrypt, ChoppySourcesCloneAndReset) {
    const std::string plain = Pattern(50000, 12);
    const std::string iv = Pattern(16, 13);
    const std::string coded = Cipher(plain, kKey16, GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, iv, true);
    ChoppyInStream plainSource(plain, {1, 3, 16, 4097});
    GAESEnDeCrypt encoder(plainSource, Bytes(kKey16), GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, Bytes(iv),
                          true);
    EXPECT_EQ(Drain(encoder, 333), coded);

    ChoppyInStream source(coded, {5, 1, 31});
    GAESEnDeCrypt decoder(source, Bytes(kKey16), GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC, GBuffer(),
                          true);
    const std::string head = streamtest::ReadN(decoder, 12345);
    std::unique_ptr<GInStream> clone(decoder.Clone());
    EXPECT_EQ(head + Drain(*clone, 1000), plain);
    EXPECT_EQ(head + Drain(decoder), plain);
    decoder.Reset();
    EXPECT_EQ(Drain(decoder, 17), plain);
}

// CBC with PKCS#7 padding gives the bytes python's cryptography gives for
// the same key, vector and data, at every key size, and deciphers them.
TEST(GAESEnDeCrypt, MatchesPythonCryptography) {
    if (!tooltest::RequireTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string plain = Pattern(1000, 21);
    const std::string iv = Pattern(16, 22);
    for (int32_t keyLength : {16, 24, 32}) {
        const std::string key = Pattern(keyLength, 23);
        const std::string script =
            "import sys\n"
            "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
            "from cryptography.hazmat.primitives import padding\n"
            "k, v, p = (bytes.fromhex(a) for a in sys.argv[1:4])\n"
            "pad = padding.PKCS7(128).padder()\n"
            "e = Cipher(algorithms.AES(k), modes.CBC(v)).encryptor()\n"
            "print((v + e.update(pad.update(p) + pad.finalize()) + e.finalize()).hex())\n";
        std::string out;
        ASSERT_TRUE(tooltest::RunTool(
            "python3 -c '" + script + "' " + ToHex(key) + " " + ToHex(iv) + " " + ToHex(plain), out))
            << "python3 cryptography";
        while (!out.empty() && out.back() == '\n') out.pop_back();
        EXPECT_EQ(ToHex(Cipher(plain, key, GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, iv, true)), out);
        EXPECT_EQ(Cipher(Hex(out), key, GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC, "", true), plain);
    }
}
